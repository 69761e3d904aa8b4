// Terminal output: what the caller's line receives and what the local screen
// shows, colour and cursor sequences, the page pause and the text stream.
#include "door/output.h"

#include "door/input.h"
#include "tests/door/door_test_support.h"

namespace {

using door_test::door_fixture;
using door_test::screen_row;

class output_test : public door_fixture {
 protected:
  void SetUp () override
  {
    door_fixture::SetUp ();
    door_state.colour = true;
    door_state.status_on = false;
  }
};

TEST_F (output_test, colour_and_cursor_sequences)
{
  struct sequence_case {
    void (*op) (int);
    int n;
    const char *sent;
    uint8_t local_attr;
  };
  const sequence_case cases[] = {
    { door_set_foreground, 4, "\x1b[0;31m", 0x04 },
    { door_set_foreground, 14, "\x1b[1;33m", 0x0e },
    { door_set_foreground, 0, "\x1b[0;30m", 0x00 },
    { door_set_foreground, 1, "\x1b[0;34m", 0x01 },
    { door_set_foreground, 6, "\x1b[0;33m", 0x06 },
    { door_set_foreground, 8, "\x1b[1;30m", 0x08 },
    { door_set_foreground, 9, "\x1b[1;34m", 0x09 },
    { door_set_foreground, 15, "\x1b[1;37m", 0x0f },
    { door_set_background, 9, "\x1b[44m", 0x17 },
    { door_set_background, 4, "\x1b[41m", 0x47 },
    { door_set_background, 6, "\x1b[43m", 0x67 },
    { door_set_background, 0, "\x1b[40m", 0x07 },
  };
  for (const sequence_case &c : cases) {
    SCOPED_TRACE (c.sent + 1);
    fake_port.sent.clear ();
    crt_text_attr (0x07);
    c.op (c.n);
    EXPECT_EQ (fake_port.sent, c.sent);
    EXPECT_EQ (crt_get_text_attr (), c.local_attr);
  }
  EXPECT_EQ (door_state.fore_colour, 15);
  EXPECT_EQ (door_state.back_colour, 0);

  fake_port.sent.clear ();
  door_goto_xy (10, 5);
  EXPECT_EQ (fake_port.sent, "\x1b[5;10f");
  EXPECT_EQ (crt_where_x (), 10);
  EXPECT_EQ (crt_where_y (), 5);
}

// A reset sent to a UTF8 or AUTO caller carries the background in force;
// code page 437 callers get the design's reset, and a bright colour resets
// nothing.
TEST_F (output_test, resets_carry_the_background_but_for_code_page_437)
{
  struct terminal_case {
    uint8_t terminal;
    int back, fore;
    const char *sent;
  };
  const terminal_case cases[] = {
    { terminal_cp437, 1, 3, "\x1b[44m\x1b[0;36m" },
    { terminal_utf8, 1, 3, "\x1b[44m\x1b[0;36;44m" },
    { terminal_auto, 1, 3, "\x1b[44m\x1b[0;36;44m" },
    { terminal_utf8, 0, 4, "\x1b[40m\x1b[0;31;40m" },
    { terminal_auto, 12, 0, "\x1b[41m\x1b[0;30;41m" },
    { terminal_utf8, 6, 14, "\x1b[43m\x1b[1;33m" },
  };
  for (const terminal_case &c : cases) {
    SCOPED_TRACE (c.sent + 1);
    door_state.terminal = c.terminal;
    fake_port.sent.clear ();
    door_set_background (c.back);
    door_set_foreground (c.fore);
    EXPECT_EQ (fake_port.sent, c.sent);
  }
}

// The clean line at a call's end goes to UTF8 and AUTO callers with colour
// who are still there.
TEST_F (output_test, the_line_left_clean_for_utf8_and_auto_callers)
{
  struct end_case {
    const char *name;
    uint8_t terminal;
    bool colour, carrier_lost, local;
    const char *sent;
  };
  const end_case cases[] = {
    { "UTF8", terminal_utf8, true, false, false, "\x1b[0m\r\n" },
    { "AUTO", terminal_auto, true, false, false, "\x1b[0m\r\n" },
    { "CP437", terminal_cp437, true, false, false, "" },
    { "no colour", terminal_utf8, false, false, false, "" },
    { "carrier lost", terminal_auto, true, true, false, "" },
    { "local call", terminal_utf8, true, false, true, "" },
  };
  for (const end_case &c : cases) {
    SCOPED_TRACE (c.name);
    door_state.terminal = c.terminal;
    door_state.colour = c.colour;
    door_state.end_reason = c.carrier_lost ? call_end::carrier : call_end::none;
    door_state.local_mode = c.local;
    fake_port.sent.clear ();
    door_leave_line_clean ();
    EXPECT_EQ (fake_port.sent, c.sent);
  }
}

// A shown file's resets get the design's black for UTF8 and AUTO callers;
// sequences that set a background last, or reset nothing, stay as they are.
TEST_F (output_test, a_shown_file_s_resets_get_black_for_utf8_and_auto)
{
  struct file_case {
    uint8_t terminal;
    const char *text, *sent;
  };
  const file_case cases[] = {
    { terminal_utf8, "a\x1b[0;31mb", "a\x1b[0;31;40mb" },
    { terminal_auto, "\x1b[0m\x1b[m", "\x1b[0;40m\x1b[0;40m" },
    { terminal_utf8, "\x1b[44;0;1m", "\x1b[44;0;1;40m" },
    { terminal_utf8, "\x1b[0;44m\x1b[1;33m\x1b[2J\x1b[5;1H", "\x1b[0;44m\x1b[1;33m\x1b[2J\x1b[5;1H" },
    { terminal_utf8, "\x1b[;32m\x1b[49m", "\x1b[;32;40m\x1b[49;40m" },
    { terminal_utf8, "\x1b[38;5;0m\x1b[48;2;0;0;0m", "\x1b[38;5;0m\x1b[48;2;0;0;0m" },
    { terminal_utf8, "end\x1b[0", "end\x1b[0" },
    { terminal_utf8, "\x1b", "\x1b" },
    { terminal_cp437, "\x1b[0;31m\x1b[0m", "\x1b[0;31m\x1b[0m" },
  };
  for (const file_case &c : cases) {
    SCOPED_TRACE (c.text);
    door_state.terminal = c.terminal;
    EXPECT_EQ (door_resets_with_background (c.text), c.sent);
  }
}

TEST_F (output_test, mono_keeps_the_local_colours_but_sends_them)
{
  door_state.local_colour = false;
  door_set_foreground (12);
  door_set_background (3);
  EXPECT_EQ (fake_port.sent, "\x1b[1;31m\x1b[46m");
  EXPECT_EQ (crt_get_text_attr (), 0x07);
  EXPECT_EQ (door_state.local_fore, 12);
  EXPECT_EQ (door_state.local_back, 3);
}

TEST_F (output_test, without_colour_only_cursor_and_clear_are_sent)
{
  door_state.colour = false;
  door_state.fore_colour = 7;
  door_set_foreground (12);
  door_set_background (3);
  EXPECT_EQ (fake_port.sent, "");
  EXPECT_EQ (crt_get_text_attr (), 0x07);
  EXPECT_EQ (door_state.fore_colour, 7);
  EXPECT_EQ (door_state.local_fore, 7);
  door_goto_xy (1, 2);
  door_clear_screen ();
  EXPECT_EQ (fake_port.sent, "\x1b[2;1f\x0c");
}

TEST_F (output_test, local_mode_sends_nothing_at_all)
{
  door_state.local_mode = true;
  door_write ("text");
  door_writeln ("line");
  door_set_foreground (4);
  door_set_background (2);
  door_goto_xy (3, 3);
  door_clear_screen ();
  door_send_text ("");
  door_text_stream.open ();
  door_text_stream << "stream";
  EXPECT_EQ (fake_port.sent, "");
  EXPECT_EQ (crt_get_text_attr (), 0x24);
}

TEST_F (output_test, write_and_writeln_on_both_sides)
{
  door_write ("");
  EXPECT_EQ (fake_port.sent, "");
  door_write ("abc");
  door_writeln ("de");
  door_writeln ("");
  door_write ("f");
  EXPECT_EQ (fake_port.sent, "abcde\r\n\r\nf");
  EXPECT_EQ (screen_row (1), "abcde");
  EXPECT_EQ (screen_row (2), "");
  EXPECT_EQ (screen_row (3), "f");
  EXPECT_EQ (door_state.line_count, 3);
}

TEST_F (output_test, quiet_removes_bells_from_the_local_copy_only)
{
  door_state.quiet = true;
  door_write ("a\ab");
  EXPECT_EQ (fake_port.sent, "a\ab");
  EXPECT_EQ (screen_row (1), "ab");
  door_state.quiet = false;
  door_writeln ("\ac");
  EXPECT_EQ (screen_row (1), "abc");
}

TEST_F (output_test, clear_screen_sends_form_feed_and_resets_the_count)
{
  crt_goto_xy (1, 25);
  crt_write ("status");
  crt_window (1, 1, crt_columns, 24);
  crt_goto_xy (4, 23);
  door_writeln ("x");
  door_clear_screen ();
  EXPECT_EQ (fake_port.sent.back (), '\x0c');
  EXPECT_EQ (door_state.line_count, 1);
  EXPECT_EQ (screen_row (23), "");
  EXPECT_EQ (screen_row (25), "status");
  EXPECT_EQ (crt_where_x (), 1);
  EXPECT_EQ (crt_where_y (), 1);
}

TEST_F (output_test, more_pause_after_23_lines)
{
  crt_window (1, 1, crt_columns, 24);
  fake_port.incoming = "x";
  for (int i = 1; i <= 22; ++i)
    door_writeln ("line");
  EXPECT_EQ (fake_port.sent.find ("<More>"), std::string::npos);
  EXPECT_EQ (door_state.line_count, 23);
  door_writeln ("line 23");
  EXPECT_TRUE (fake_port.sent.ends_with ("line 23\r\n<More>\b\b\b\b\b\b"));
  EXPECT_EQ (fake_port.incoming, "");
  EXPECT_EQ (door_state.line_count, 1);
  EXPECT_EQ (screen_row (24), "");  // the word is erased locally
  door_writeln ("line 24");
  EXPECT_TRUE (fake_port.sent.ends_with ("\b\b\b\b\b\bline 24\r\n"));
}

TEST_F (output_test, more_off_never_pauses_but_still_counts)
{
  door_state.more_on = false;
  for (int i = 1; i <= 30; ++i)
    door_writeln ("line");
  EXPECT_EQ (fake_port.sent.find ("<More>"), std::string::npos);
  EXPECT_EQ (door_state.line_count, 30 - 23 + 1);
}

TEST_F (output_test, a_key_read_restarts_the_page)
{
  for (int i = 1; i <= 20; ++i)
    door_writeln ("line");
  fake_port.incoming = "k";
  EXPECT_EQ (door_read_key (), 'k');
  for (int i = 1; i <= 22; ++i)
    door_writeln ("line");
  EXPECT_EQ (fake_port.sent.find ("<More>"), std::string::npos);
}

TEST_F (output_test, local_ansi_draws_the_local_copy)
{
  door_state.local_ansi = true;
  door_write ("\x1b[2;3HX");
  EXPECT_EQ (fake_port.sent, "\x1b[2;3HX");
  EXPECT_EQ (crt_char_at (3, 2), 'X');
  EXPECT_EQ (screen_row (1), "");
}

TEST_F (output_test, local_write_reaches_the_screen_only)
{
  door_local_write ("ab");
  door_local_writeln ("c");
  door_local_write ("d");
  EXPECT_EQ (fake_port.sent, "");
  EXPECT_EQ (screen_row (1), "abc");
  EXPECT_EQ (screen_row (2), "d");
}

TEST_F (output_test, text_stream_passes_text_to_door_write)
{
  door_text_stream_t stream;
  stream << "early ";
  EXPECT_EQ (fake_port.sent, "");
  stream.open ();
  stream << "and late";
  EXPECT_EQ (fake_port.sent, "early and late");
  EXPECT_EQ (screen_row (1), "early and late");
  EXPECT_EQ (door_state.line_count, 1);
}

}  // namespace
