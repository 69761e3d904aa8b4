// The sysop's procedures: the hot-key help, chat with its word wrap, and the
// drop to DOS around the caller's port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "door/alt_keys.h"
#include "door/door_state.h"
#include "comms/port.h"
#include "door/sysop_keys.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "tests/support/fake_port.h"

namespace {

// Row y of the local screen, without trailing blanks.
std::string screen_row (int y)
{
  std::string s;
  for (int x = 1; x <= crt_columns; ++x)
    s.push_back (static_cast<char> (crt_char_at (x, y)));
  return s.substr (0, s.find_last_not_of (' ') + 1);
}

std::string box_row (int left, int fill, int right, std::size_t width)
{
  return std::string (1, static_cast<char> (left)) + std::string (width, static_cast<char> (fill)) +
         static_cast<char> (right);
}

class sysop_keys_test : public ::testing::Test {
 protected:
  void SetUp () override
  {
    // Whatever the console, a shell started here ends at once.
    setenv ("COMSPEC", "/bin/true", 1);
    setenv ("SHELL", "/bin/true", 1);
    delay_set_real (false);
    door_state_reset ();
    fake_port.reset ();
    door_state.colour = true;
    door_state.status_on = false;
    door_state.com_port = 2;
    port_open (2);
    fake_port.speed = 1234;
    crt_set_mode (crt_mode_co80);
    crt_window (1, 1, crt_columns, 24);
    crt_text_attr (0x07);
    crt_clr_scr ();
    door_setup_alt_keys ();
    fake_port.sent.clear ();
  }
};

TEST_F (sysop_keys_test, help_screen)
{
  door_hotkey_help_draw ();
  const std::string title = "Portico Hot-Key Help Info";
  const std::vector<std::string> expected = {
      box_row (218, 196, 191, title.size () + 2),
      "\xb3 " + title + " \xb3",
      box_row (192, 196, 217, title.size () + 2),
      "",
      "UP-ARR: Time limit + 2",
      "DN-ARR: Time limit - 2",
      "ALT-C:  Forced Chat",
      "ALT-D:  Drop To Dos",
      "ALT-H:  Help",
      "ALT-I:  System Info",
      "",
  };
  for (std::size_t i = 0; i < expected.size (); ++i)
    EXPECT_EQ (screen_row (static_cast<int> (i) + 1), expected[i]) << "row " << i + 1;
  EXPECT_EQ (screen_row (20), "- Any key to continue -");
  EXPECT_EQ (crt_attr_at (1, 1), 0x0e);
  EXPECT_EQ (crt_attr_at (1, 5), 0x0b);
  EXPECT_EQ (crt_attr_at (9, 5), 0x07);
  EXPECT_EQ (crt_attr_at (1, 7), 0x0b);
  EXPECT_EQ (crt_attr_at (9, 7), 0x07);
  EXPECT_EQ (crt_attr_at (1, 20), 0x0a);
}

// The help lists exactly the named letters, in order.
TEST_F (sysop_keys_test, help_lists_named_letters_in_order)
{
  door_state.alt_keys[25].name = "Zed";
  door_state.alt_keys[0].name = "Aye";
  door_hotkey_help_draw ();
  EXPECT_EQ (screen_row (7), "ALT-A:  Aye");
  EXPECT_EQ (screen_row (8), "ALT-C:  Forced Chat");
  EXPECT_EQ (screen_row (12), "ALT-Z:  Zed");
}

// The caller is told; a local key (an extended one too) ends the help; the
// screen, cursor and local colour fields come back.
TEST_F (sysop_keys_test, help_restores_screen)
{
  crt_goto_xy (1, 3);
  crt_write ("HELLO");
  crt_goto_xy (1, 10);
  door_state.local_fore = 3;
  door_state.local_back = 1;
  fake_port.incoming = "z";
  kbd_push_for_test (std::string ("\0\x2d", 2));
  door_hotkey_help ();
  EXPECT_EQ (fake_port.sent, "\r\nSysop using system, please stand-by....\r\n");
  EXPECT_EQ (screen_row (3), "HELLO");
  EXPECT_EQ (screen_row (11), "Sysop using system, please stand-by....");
  EXPECT_EQ (screen_row (1), "");
  EXPECT_EQ (crt_where_x (), 1);
  EXPECT_EQ (crt_where_y (), 12);
  EXPECT_EQ (door_state.local_fore, 3);
  EXPECT_EQ (door_state.local_back, 1);
  EXPECT_FALSE (kbd_key_pressed ());
  EXPECT_EQ (fake_port.incoming, "z"); // the caller's line is not read
}

struct chat_case {
  const char *name;
  std::string keys;              // ESC is added
  std::vector<std::string> rows; // from the first row of typing on
};

const chat_case chat_cases[] = {
    {"plain", "hello", {"hello\x1b"}},
    {"word_moves_whole",
     std::string (70, 'a') + " " + std::string (10, 'b'),
     {std::string (70, 'a'), std::string (10, 'b') + "\x1b"}},
    {"long_run_breaks", std::string (76, 'x'), {std::string (75, 'x'), "x\x1b"}},
    {"moved_word_then_breaks",
     "hello " + std::string (150, 'b'),
     {"hello", std::string (75, 'b'), std::string (75, 'b'), "\x1b"}},
    {"backspace_erases", "ab\bc", {"ac\x1b"}},
    {"backspace_shortens_moved_word",
     std::string (70, 'a') + " bbbb\b\bcccc",
     {std::string (70, 'a'), "bbcccc\x1b"}},
    {"enter_starts_line", "ab\rcd", {"ab", "cd\x1b"}},
    {"enter_forgets_wrap",
     std::string (70, 'a') + " \r" + std::string (76, 'c'),
     {std::string (70, 'a'), std::string (75, 'c'), "c\x1b"}},
};

class chat_test : public sysop_keys_test, public ::testing::WithParamInterface<chat_case> {};

TEST_P (chat_test, caller_types)
{
  const chat_case &c = GetParam ();
  fake_port.incoming = c.keys + "\x1b";
  door_chat ();
  EXPECT_EQ (screen_row (2), "Chat mode enabled. ESC exits.");
  for (std::size_t i = 0; i < c.rows.size (); ++i)
    EXPECT_EQ (screen_row (static_cast<int> (i) + 3), c.rows[i]) << "row " << i + 3;
  EXPECT_EQ (screen_row (static_cast<int> (c.rows.size ()) + 3), "");
}

INSTANTIATE_TEST_SUITE_P (table, chat_test, ::testing::ValuesIn (chat_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

// The sysop types in light blue, the caller in yellow; normal colour after.
TEST_F (sysop_keys_test, chat_colours)
{
  fake_port.incoming = "ab\x1b";
  door_chat ();
  EXPECT_EQ (crt_attr_at (1, 2), 0x0c);
  EXPECT_EQ (crt_attr_at (1, 3), 0x0e);
  EXPECT_EQ (fake_port.sent, "\r\n\x1b[1;31mChat mode enabled. ESC exits.\r\n\x1b[1;34m"
                             "\x1b[1;33mab\x1b\x1b[0;37m");

  crt_clr_scr ();
  kbd_push_for_test ("xy\x1b");
  door_chat ();
  EXPECT_EQ (screen_row (2), "Chat mode enabled. ESC exits.");
  EXPECT_EQ (screen_row (3), "xy\x1b");
  EXPECT_EQ (crt_attr_at (1, 3), 0x09);
}

TEST_F (sysop_keys_test, drop_to_dos_reopens_port_without_speed)
{
  crt_goto_xy (1, 5);
  crt_write ("HELLO");
  door_drop_to_dos_key ();
  EXPECT_EQ (fake_port.sent, "\r\nSysop dropping to Dos, please stand-by....\r\n");
  EXPECT_EQ (fake_port.open_port, 2);
  EXPECT_EQ (fake_port.speed, 1234);
  EXPECT_EQ (screen_row (5), "HELLO");
  EXPECT_EQ (screen_row (6), "Sysop dropping to Dos, please stand-by....");
  EXPECT_EQ (crt_where_x (), 1);
  EXPECT_EQ (crt_where_y (), 7);
}

TEST_F (sysop_keys_test, drop_to_dos_local_leaves_port)
{
  door_state.local_mode = true;
  fake_port.reset ();
  door_drop_to_dos ();
  EXPECT_EQ (fake_port.open_port, 0);
  EXPECT_EQ (fake_port.sent, "");
}

} // namespace
