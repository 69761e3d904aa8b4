// Terminal input: raw keys from both sides, ANSI cursor keys, the local
// sysop keys (and that a caller cannot reach them), the line editor with its
// field and stacked answers, and the call's watchdogs in the key wait.
#include "door/input.h"

#include <csignal>

#include "door/output.h"
#include "platform/clock.h"
#include "platform/console_model.h"
#include "tests/door/door_test_support.h"

namespace {

using door_test::door_fixture;
using door_test::print_screen_at_exit;

// The tests feed bytes through fake_port.incoming as the caller and kbd_push_for_test as the
// sysop's keyboard, and read what went to the caller from fake_port.sent.
class input_test : public door_fixture {
 protected:
  void SetUp () override
  {
    // The base set-up comes first, so that the two settings below stand whatever it puts into
    // door_state.
    door_fixture::SetUp ();
    door_state.status_on = false;
    door_state.colour = true;
  }
  // Reads n keys with door_read_key.
  static std::string read_keys (int n)
  {
    // door_read_key waits until it has a key, so n must not be more than the input yields.
    std::string keys;
    for (int i = 0; i < n; ++i)
      keys.push_back (static_cast<char> (door_read_key ()));
    return keys;
  }
  // Reads one answer with door_read_line.
  static std::string read_line (int max_len = 13, bool coloured = false)
  {
    // Starts with a text so that an answer of "" shows that door_read_line replaces what was
    // there.
    std::string text = "old";
    door_read_line (text, max_len, coloured);
    return text;
  }
};

// Arrows come back as control codes: up 0x05, down 0x18, right 0x04, left 0x13, whatever
// parameters they carry, so ESC [ 2 A is one up key. Other sequences are swallowed whole, and the
// q behind them shows that no byte leaked out as a key. An ESC before a plain letter is a key, and
// so is the letter.
TEST_F (input_test, caller_escape_sequences)
{
  struct sequence_case {
    std::string incoming;
    std::string keys;
  };
  const sequence_case cases[] = {
    { "\x1b[A", "\x05" },
    { "\x1b[B\x1b[C\x1b[D", "\x18\x04\x13" },
    { "\x1bx", "\x1bx" },
    { "\x1b[2A", "\x05" },
    { "\x1b[Zq", "q" },
    { "\x1b[5~q", "q" },
    { "\x1b[15~q", "q" },
    { "\x1b[1;5Aq", "\x05q" },
    { "\x1b[24;80Rq", "q" },
    // Function keys, Home, End and the rest, with and without Shift, Alt
    // or Ctrl, are read whole and go; the arrows in application mode too.
    { "\x1bOPq", "q" },
    { "\x1bOQ\x1bOR\x1bOSq", "q" },
    { "\x1bOA\x1bOB\x1bOC\x1bOD", "\x05\x18\x04\x13" },
    { "\x1bOHq", "q" },
    { "\x1bO5Pq", "q" },
    { "\x1b[1;5Pq", "q" },
    { "\x1b[1;2Qq", "q" },
    { "\x1b[24;2~q", "q" },
    { "\x1b[1;3Hq", "q" },
    { "\x1b[3;5~q", "q" },
    { "\x1b[[Aq", "q" },
    { "\x1b[[Eq", "q" },
    { "\x01q", "q" },
    { "\x0eq", "q" },
    { "\x1b\x0e", std::string ("\x1b\x0e") },
    { "\x1b\x01q", "\x1bq" },
    { std::string ("\0q", 2), "q" },
  };
  for (const sequence_case &c : cases) {
    SCOPED_TRACE (c.keys);
    fake_port.incoming = c.incoming;
    EXPECT_EQ (read_keys (static_cast<int> (c.keys.size ())), c.keys);
    // Reading the expected number of keys is not enough; nothing may be left on the line or held
    // back in pending_key either.
    EXPECT_EQ (fake_port.incoming, "");
    EXPECT_EQ (door_state.pending_key, 0);
  }
}

TEST_F (input_test, a_lone_escape_is_returned)
{
  fake_port.incoming = "\x1b";
  EXPECT_EQ (door_read_key (), 27);
  EXPECT_EQ (door_state.pending_key, 0);
}

// The same keys however the caller's bytes are split: a byte belongs to an
// ESC's sequence when it comes within the ESC wait (20 ms), or had come
// before the byte ahead of it was taken; later, it is a key of its own.
TEST_F (input_test, caller_keys_split_and_delayed)
{
  // One value on each side of the 20 ms wait.
  constexpr int soon = 5, late = 100;  // ms after the bytes before came
  struct split_case {
    const char *name;
    std::vector<fake_arrival> arrivals;
    std::string keys;
  };
  // The late rows fix where a sequence breaks up. After a lone ESC the late "[A" is three keys in
  // all, after ESC [ a late A still makes an arrow, and after ESC [ 1 the sequence is dropped and
  // the late A is a letter.
  const split_case cases[] = {
    { "a lone ESC", { { 0, "\x1b" } }, "\x1b" },
    { "ESC, x late", { { 0, "\x1b" }, { late, "x" } }, "\x1bx" },
    { "ESC, [A late", { { 0, "\x1b" }, { late, "[A" } }, "\x1b[A" },
    { "ESC [ A at once", { { 0, "\x1b[A" } }, "\x05" },
    { "ESC [ A byte by byte", { { 0, "\x1b" }, { soon, "[" }, { soon, "A" } }, "\x05" },
    { "ESC [, A late", { { 0, "\x1b[" }, { late, "A" } }, "\x05" },
    { "ESC [ 1 A at once", { { 0, "\x1b[1A" } }, "\x05" },
    { "ESC [ 1 A byte by byte",
      { { 0, "\x1b" }, { soon, "[" }, { soon, "1" }, { soon, "A" } }, "\x05" },
    { "ESC [ 1, A late", { { 0, "\x1b[1" }, { late, "A" } }, "A" },
    { "ESC, x soon", { { 0, "\x1b" }, { soon, "x" } }, "\x1bx" },
    { "ESC O, P late", { { 0, "\x1bO" }, { late, "Pq" } }, "q" },
    { "digits typed ahead, CR among them", { { 0, "12\r34" } }, "12\r34" },
    { "digits one by one, CR among them",
      { { 0, "1" }, { soon, "2" }, { soon, "\r" }, { soon, "3" } }, "12\r3" },
  };
  for (const split_case &c : cases) {
    SCOPED_TRACE (c.name);
    fake_port.later.assign (c.arrivals.begin (), c.arrivals.end ());
    EXPECT_EQ (read_keys (static_cast<int> (c.keys.size ())), c.keys);
    EXPECT_EQ (fake_port.incoming, "");
    EXPECT_TRUE (fake_port.later.empty ());
    EXPECT_EQ (door_state.pending_key, 0);
  }
}

// Both keys are waiting before the first read. The caller's comes first, the local one stays for
// the next read, and last_key_remote tells the side of the key just returned.
TEST_F (input_test, keys_from_both_sides_none_lost)
{
  fake_port.incoming = "a";
  kbd_push_for_test ("b");
  EXPECT_EQ (door_wait_key (), 'a');
  EXPECT_TRUE (door_state.last_key_remote);
  EXPECT_EQ (door_wait_key (), 'b');
  EXPECT_FALSE (door_state.last_key_remote);
}

TEST_F (input_test, local_mode_reads_the_keyboard_only)
{
  door_state.local_mode = true;
  // With no carrier a remote session would end at this read; in local mode the line is not looked
  // at, and the caller's z stays where it is.
  fake_port.carrier = false;
  fake_port.incoming = "z";
  kbd_push_for_test ("q");
  EXPECT_EQ (door_read_key (), 'q');
  EXPECT_EQ (fake_port.incoming, "z");
}

TEST_F (input_test, key_waiting_looks_without_taking)
{
  struct waiting_case {
    bool local_mode;
    const char *line, *keyboard;
    bool waiting;
  };
  const waiting_case cases[] = {
    { false, "", "", false },
    { false, "a", "", true },
    { false, "", "b", true },
    { true, "a", "", false },
    { true, "", "b", true },
  };
  for (const waiting_case &c : cases) {
    SCOPED_TRACE (std::string (c.line) + "/" + c.keyboard);
    door_state.local_mode = c.local_mode;
    fake_port.incoming = c.line;
    kbd_push_for_test (c.keyboard);
    EXPECT_EQ (door_key_waiting (), c.waiting);
    // Asked twice, because a first call that took the key would make the second one answer false.
    EXPECT_EQ (door_key_waiting (), c.waiting);
    // The line is overwritten for each row, but pushed keys add up, so the keyboard is emptied by
    // hand.
    while (kbd_key_pressed ())
      kbd_read_key ();
  }
}

// A local extended key is a NUL followed by a scan code, and most rows get the scan code back as
// the key. Up (H) and down (P) are used up instead and move time_adjust by 2 each: three ups make
// 6, one down makes -2, and the read goes on to the z. The explicit lengths are needed because the
// strings begin with a NUL.
TEST_F (input_test, local_extended_keys)
{
  struct extended_case {
    std::string typed;
    uint8_t key;
    int16_t time_adjust;
  };
  const extended_case cases[] = {
    { std::string ("\0K", 2), 75, 0 },
    { std::string ("\0;", 2), 59, 0 },
    { std::string ("\0H\0H\0Hz", 7), 'z', 6 },
    { std::string ("\0Pz", 3), 'z', -2 },
    { std::string ("\0-", 2), 45, 0 },  // ALT-X is bound to nothing
  };
  for (const extended_case &c : cases) {
    SCOPED_TRACE (int (c.key));
    door_state.time_adjust = 0;
    kbd_push_for_test (c.typed);
    EXPECT_EQ (door_read_key (), c.key);
    EXPECT_EQ (door_state.time_adjust, c.time_adjust);
  }
}

int sysop_calls = 0;
void sysop_procedure () { ++sysop_calls; }

TEST_F (input_test, only_the_local_keyboard_runs_sysop_keys)
{
  // The table is indexed by letter from A, so X is entry 23. Its scan code is 45, the character
  // '-' pushed below.
  door_state.alt_keys['X' - 'A'] = { sysop_procedure, "Test" };
  sysop_calls = 0;
  kbd_push_for_test (std::string ("\0-z", 3));
  EXPECT_EQ (door_read_key (), 'z');
  EXPECT_EQ (sysop_calls, 1);

  // The same codes from the caller are two ordinary keys; the up arrow's
  // scan code changes no time.
  fake_port.incoming = std::string ("\0-\0H", 4);
  EXPECT_EQ (read_keys (2), "-H");
  EXPECT_EQ (sysop_calls, 1);
  EXPECT_EQ (door_state.time_adjust, 0);
}

// Backspace, Tab and CR pass through, and DEL turns into Backspace. Other control codes and the
// byte 0xe1 become dots, and so does the up arrow, which arrives as 0x05. The literal is split
// before the a because a is a hex digit and would join the escape.
TEST_F (input_test, edit_keys_show_control_characters_as_dots)
{
  fake_port.incoming = "\x02\x08\x09\x0d\x7f\xe1" "a\x1b[A";
  std::string keys;
  for (int i = 0; i < 8; ++i)
    keys.push_back (static_cast<char> (door_read_edit_key ()));
  // DEL is the Backspace key of most terminals.
  EXPECT_EQ (keys, ".\x08\x09\x0d\x08.a.");
}

// With TERMINAL UTF8 or AUTO the arrows are no keys of a line; with CP437
// they stand in it as dots, as every control character does.
TEST_F (input_test, arrows_in_a_line_by_the_terminal_setting)
{
  struct arrow_case {
    uint8_t terminal;
    const char *line;
  };
  const arrow_case cases[] = {
    { terminal_cp437, "5.00\r" },
    { terminal_utf8, "500\r" },
    { terminal_auto, "500\r" },
  };
  for (const arrow_case &c : cases) {
    SCOPED_TRACE (c.line);
    door_state.terminal = c.terminal;
    fake_port.incoming = "5\x1b[D00\r";
    std::string keys;
    while (keys.size () < std::string (c.line).size ())
      keys.push_back (static_cast<char> (door_read_edit_key ()));
    EXPECT_EQ (keys, c.line);
    EXPECT_EQ (fake_port.incoming, "");
  }
  // A key that is no arrow is a key of the line as it was.
  door_state.terminal = terminal_utf8;
  // The 0x05 typed here is the same code an up arrow gives, but it did not come from an arrow
  // sequence, so it is shown as a dot and not dropped.
  fake_port.incoming = "\x1bx\x05";
  std::string keys;
  for (int i = 0; i < 3; ++i)
    keys.push_back (static_cast<char> (door_read_edit_key ()));
  EXPECT_EQ (keys, ".x.");
}

// An LF or NUL directly after a CR belongs to it. An LF anywhere else is a control character and
// gives a dot: in CR CR LF LF only the first LF is absorbed.
TEST_F (input_test, enter_as_cr_lf_or_cr_nul_is_one_key)
{
  struct enter_case {
    std::string incoming;
    std::string keys;
  };
  const enter_case cases[] = {
    { "a\r\nb", "a\rb" },
    { std::string ("a\r\0b", 4), "a\rb" },
    { "\r\r\n\n", "\r\r." },
    { "\nb", ".b" },
    { "a\n\r", "a.\r" },
  };
  for (const enter_case &c : cases) {
    SCOPED_TRACE (c.keys);
    fake_port.incoming = c.incoming;
    std::string keys;
    while (keys.size () < c.keys.size ())
      keys.push_back (static_cast<char> (door_read_edit_key ()));
    EXPECT_EQ (keys, c.keys);
    EXPECT_FALSE (door_key_waiting ());
  }
}

// The memory of the last CR outlives the read: an LF that arrives afterwards does not count as a
// waiting key, while any other byte such as x does.
TEST_F (input_test, the_rest_of_an_enter_arriving_later_is_no_key)
{
  fake_port.incoming = "\r";
  EXPECT_EQ (door_read_key (), '\r');
  fake_port.incoming = "\n";
  EXPECT_FALSE (door_key_waiting ());
  fake_port.incoming = "x";
  EXPECT_TRUE (door_key_waiting ());
  EXPECT_EQ (door_read_key (), 'x');
}

TEST_F (input_test, read_line_edits_and_echoes)
{
  struct line_case {
    std::string typed;
    int max_len;
    std::string answer;
  };
  // Keys beyond max_len are dropped, so abcdef with 3 gives abc. Backspaces past the start do
  // nothing, and an arrow stands in the answer as a dot.
  const line_case cases[] = {
    { "hello\r", 13, "hello" },
    { "a\x02" "b\r", 13, "a.b" },
    { "ab\b\bc\r", 13, "c" },
    { "\b\bx\r", 13, "x" },
    { "abcdef\r", 3, "abc" },
    { "ab\x1b[Dc\r", 13, "ab.c" },
    { "19\x7f" "0\r", 13, "10" },
    { "100\r\n", 13, "100" },
    { "\r", 13, "" },
  };
  for (const line_case &c : cases) {
    SCOPED_TRACE (c.answer);
    fake_port.incoming = c.typed;
    EXPECT_EQ (read_line (c.max_len), c.answer);
  }
}

TEST_F (input_test, backspace_on_an_empty_answer_shows_nothing)
{
  fake_port.incoming = "\b\r";
  EXPECT_EQ (read_line (), "");
  EXPECT_EQ (fake_port.sent, "\r\n");
}

TEST_F (input_test, echo_of_an_edited_answer)
{
  fake_port.incoming = "ab\bc\r";
  read_line (13);
  // Rubbing out is backspace, space, backspace: step back, blank the cell, step back again.
  EXPECT_EQ (fake_port.sent, "ab\b \bc\r\n");
  EXPECT_EQ (door_test::screen_row (1), "ac");
}

// A semicolon ends an answer and leaves the rest in stacked_input for later reads. The second read
// needs no new bytes; it echoes def in bright white and then goes back to colour 3, which is ANSI
// 36.
TEST_F (input_test, stacked_answers)
{
  door_state.fore_colour = 3;
  fake_port.incoming = "abc;def;ghi\r";
  EXPECT_EQ (read_line (), "abc");
  fake_port.sent.clear ();
  EXPECT_EQ (read_line (), "def");
  EXPECT_EQ (fake_port.sent, "\x1b[1;37mdef\x1b[0;36m");
  EXPECT_EQ (read_line (), "ghi");
  EXPECT_EQ (door_state.stacked_input, "");
  fake_port.incoming = "jk\r";
  EXPECT_EQ (read_line (), "jk");
}

TEST_F (input_test, stacked_answers_are_cut_to_the_length)
{
  door_state.stacked_input = "abcdef;x";
  EXPECT_EQ (read_line (3), "abc");
  EXPECT_EQ (door_state.stacked_input, "x");
}

// The F1 key's scan code is 59, the code of a semicolon, so it separates stacked answers just as a
// typed one does; the left arrow's 75 is a K.
TEST_F (input_test, local_function_keys_type_their_scan_codes)
{
  kbd_push_for_test (std::string ("x\0;y\0K\r", 7));
  EXPECT_EQ (read_line (), "x");
  EXPECT_EQ (read_line (), "yK");
}

TEST_F (input_test, coloured_field)
{
  door_state.fore_colour = 7;
  door_state.back_colour = 0;
  fake_port.incoming = "ab\r";
  EXPECT_EQ (read_line (4, true), "ab");
  // The field is painted first: four blanks on blue and four backspaces to its start. After Enter
  // it is drawn again in bright white on black, with two blanks to cover the unused cells, before
  // the old colours return.
  EXPECT_EQ (fake_port.sent,
             "\x1b[0;37m\x1b[44m    \b\b\b\bab"
             "\x1b[1;37m\x1b[40m\b\bab  \x1b[0;37m\r\n");
  EXPECT_EQ (crt_attr_at (1, 1), 0x0f);
  // Column 3 is one of the padding cells; it must have lost the blue as well.
  EXPECT_EQ (crt_attr_at (3, 1), 0x0f);
}

TEST_F (input_test, coloured_field_needs_colour)
{
  door_state.colour = false;
  fake_port.incoming = "ab\r";
  EXPECT_EQ (read_line (4, true), "ab");
  EXPECT_EQ (fake_port.sent, "ab\r\n");
}

// A key is already waiting, yet the lost carrier wins. EXPECT_EXIT matches only what the child
// writes to stderr, so the exit procedure prints the screen there.
TEST_F (input_test, carrier_loss_ends_the_program)
{
  fake_port.carrier = false;
  fake_port.incoming = "q";
  EXPECT_EXIT (
      {
        set_exit_proc (print_screen_at_exit);
        door_read_key ();
      },
      ::testing::ExitedWithCode (0),
      "Carrier Dropped, returning to BBS\\..*carrier_lost=1");
}

TEST_F (input_test, the_carrier_message_stays_off_the_line)
{
  fake_port.carrier = false;
  EXPECT_EXIT (
      {
        set_exit_proc ([] { std::fprintf (stderr, "sent=[%s]\n", fake_port.sent.c_str ()); });
        door_read_key ();
      },
      ::testing::ExitedWithCode (0), "sent=\\[\\]");
}

TEST_F (input_test, the_time_limit_ends_a_wait_without_the_status_line)
{
  door_state.time_check_on = true;
  // A limit of 0 that starts now has run out at the first check, so the test does not have to
  // wait.
  door_state.time_limit = 0;
  door_state.start_ticks_ms = ticks_ms ();
  EXPECT_EXIT (
      {
        set_exit_proc (print_screen_at_exit);
        door_read_key ();
      },
      ::testing::ExitedWithCode (0), "\\(\\*\\*\\* Time limit exceeded \\*\\*\\*\\)");
}

// console_model_start has to come before the raise; without the handler SIGTERM would kill the
// child, and the check for exit code 0 would fail. The q that is pushed must not be returned: the
// signal counts first, even though local mode ignores the carrier.
TEST_F (input_test, a_stop_signal_in_local_play_ends_it_as_a_hang_up)
{
  door_state.local_mode = true;
  EXPECT_EXIT (
      {
        set_exit_proc (print_screen_at_exit);
        console_model_start ();  // as the program starts: the stop signals are caught
        std::raise (SIGTERM);
        kbd_push_for_test ("q");
        door_read_key ();
      },
      ::testing::ExitedWithCode (0),
      "Carrier Dropped, returning to BBS\\..*carrier_lost=1");
}

}  // namespace
