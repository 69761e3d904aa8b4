// The sysop's side of a call, end to end: the hot keys on the console while a
// caller plays on the line (help, chat, system information, the shell, an
// unbound ALT key), and an ANSI screen drawn on the console as the caller's
// terminal draws it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

const std::string control_file = "SYSOPFIRST Dana\r\n"
                                 "SYSOPLAST Whitlock\r\n"
                                 "BBSNAME Rolvan Demo BBS\r\n"
                                 "BBSTYPE RBBS\r\n"
                                 "TURNS 20\r\n"
                                 "MONEY 500000\r\n"
                                 "COLOR1\r\n";

// A caller on COM1 at 2400 baud with an hour to play; level 1 in the file is
// ANSI colour (3) with COLOR1, level 2 ANSI music (4).
std::string dorinfo (int level)
{
  return "Rolvan Demo BBS\r\nDANA\r\nWHITLOCK\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\n"
         "MARY\r\nSMITH\r\nSpringfield\r\n" +
         std::to_string (level) + "\r\n10\r\n60\r\n";
}

// The minutes of the status line's time, -1 when it shows none.
int status_minutes (const screen_t &s)
{
  std::string t = s.text_at (25, 70, 8);
  std::size_t colon = t.find (':');
  if (colon == std::string::npos || colon == 0)
    return -1;
  return std::stoi (t.substr (0, colon));
}

const char *const menu_prompt = "Please enter your selection";

// Counts the places where text occurs in s.
int occurrences (const std::string &s, const std::string &text)
{
  int n = 0;
  for (std::size_t at = s.find (text); at != std::string::npos; at = s.find (text, at + 1))
    ++n;
  return n;
}

// The door on node 1 with a caller on a pseudo-terminal, at the main menu.
// Rows 1-24 of the console and the caller's screen agree: text, backgrounds,
// and the colour of every character that is not a blank.
void expect_same_picture (const screen_t &local, const screen_t &remote)
{
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ (local.row_text (row), remote.row_text (row)) << "row " << row;
    for (int col = 1; col <= 80; ++col) {
      const cell_t &l = local.cell (row, col), &r = remote.cell (row, col);
      EXPECT_EQ (l.bg, r.bg) << "background at row " << row << " column " << col;
      if (r.ch != ' ') {
        EXPECT_EQ (l.fg, r.fg) << "colour at row " << row << " column " << col;
      }
    }
  }
}

class sysop_e2e : public ::testing::Test {
 protected:
  void start (std::vector<std::pair<std::string, std::string>> env = {}, int level = 1)
  {
    dir.write ("ROLVAN1.CTL", control_file);
    dir.write ("DORINFO1.DEF", dorinfo (level));
    launch_t how;
    how.args = {"1"};
    how.line = line_t::pty;
    how.env = std::move (env);
    door = std::make_unique<program_t> (dir, how);
    ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
    door->type (caller, "\r");
    ASSERT_TRUE (door->wait_for_text (caller, menu_prompt)) << door->dump (caller);
    ASSERT_TRUE (door->wait_for_text (console, menu_prompt)) << door->dump (console);
  }

  // The caller's line still works: Q starts the quit questions.
  void caller_quits ()
  {
    door->type (caller, "Q");
    EXPECT_TRUE (door->wait_for_text (caller, "View Top Scores")) << door->dump (caller);
  }

  temp_dir_t dir;
  std::unique_ptr<program_t> door;
};

TEST_F (sysop_e2e, alt_h_shows_the_help_until_a_key)
{
  start ();
  door->alt (console, 'h');
  ASSERT_TRUE (door->wait_for_text (console, "- Any key to continue -")) << door->dump (console);
  screen_t s = door->screen (console);
  EXPECT_EQ (s.row_text (2), "\u2502 Portico Hot-Key Help Info \u2502");
  int first = s.find_row ("ALT-C:  Forced Chat");
  ASSERT_GT (first, 0) << door->dump (console);
  EXPECT_EQ (s.row_text (first - 2), "UP-ARR: Time limit + 2");
  EXPECT_EQ (s.row_text (first - 1), "DN-ARR: Time limit - 2");
  EXPECT_EQ (s.row_text (first + 1), "ALT-D:  Drop To Dos");
  EXPECT_EQ (s.row_text (first + 2), "ALT-H:  Help");
  EXPECT_EQ (s.row_text (first + 3), "ALT-I:  System Info");
  EXPECT_EQ (s.row_text (first + 4), "");
  EXPECT_EQ (s.row_text (20), "- Any key to continue -");
  EXPECT_EQ (s.cell (20, 1).fg, 10);
  EXPECT_EQ (s.cell (first, 1).fg, 11);
  EXPECT_EQ (s.cell (first, 9).fg, 7);
  EXPECT_TRUE (door->wait_for_text (caller, "Sysop using system, please stand-by...."))
      << door->dump (caller);
  EXPECT_FALSE (door->screen (caller).contains ("Portico"));

  door->type (console, " ");
  EXPECT_TRUE (door->wait_for (console, [] (const screen_t &now) {
    return now.contains (menu_prompt) && !now.contains ("Portico");
  })) << door->dump (console);
  caller_quits ();
}

TEST_F (sysop_e2e, alt_c_chats_with_the_caller)
{
  start ();
  door->alt (console, 'c');
  ASSERT_TRUE (door->wait_for_text (caller, "Chat mode enabled. ESC exits."))
      << door->dump (caller);
  ASSERT_TRUE (door->wait_for_text (console, "Chat mode enabled. ESC exits."))
      << door->dump (console);

  door->type (caller, "hello!");
  ASSERT_TRUE (door->wait_for_text (console, "hello!")) << door->dump (console);
  door->type (console, " sysop");
  for (side_t side : {console, caller}) {
    ASSERT_TRUE (door->wait_for_text (side, "hello! sysop")) << door->dump (side);
    screen_t s = door->screen (side);
    int row = s.find_row ("hello! sysop");
    EXPECT_EQ (s.cell (row, 1).fg, 14) << "caller's typing, side " << side;
    EXPECT_EQ (s.cell (row, 8).fg, 9) << "sysop's typing, side " << side;
  }

  // A word typed past column 75 moves whole to the next line.
  const std::string as (70, 'a'), bs (10, 'b');
  door->type (caller, "\r" + as + " " + bs);
  for (side_t side : {console, caller})
    EXPECT_TRUE (door->wait_for (side, [&] (const screen_t &s) {
      int row = s.find_row (as);
      return row > 0 && s.row_text (row) == as && s.row_text (row + 1) == bs;
    })) << door->dump (side);

  door->key (console, key_t::escape);
  EXPECT_TRUE (door->wait_for_bytes ("\x1b\x1b[0;37m")) << door->dump (caller);
  caller_quits ();
}

TEST_F (sysop_e2e, alt_i_shows_the_system_information)
{
  start ();
  door->alt (console, 'i');
  EXPECT_TRUE (door->wait_for (console, [] (const screen_t &s) {
    return s.contains ("Current System Information") && s.contains ("User: MARY SMITH") &&
           s.contains ("Drop file...: DORINFO1.DEF");
  })) << door->dump (console);
  EXPECT_FALSE (door->screen (caller).contains ("Current System Information"));
  caller_quits ();
}

// An unbound ALT key reaches the game as its scan code, one key: the menu
// takes it as an unknown choice and is drawn once more.
TEST_F (sysop_e2e, unbound_alt_key_reaches_the_game)
{
  start ();
  int menus = occurrences (door->caller_bytes (), menu_prompt);
  door->alt (console, 'x');
  EXPECT_TRUE (door->wait_for_bytes (std::string (menu_prompt) + ": \x0c")) << door->dump (caller);
  caller_quits ();
  EXPECT_EQ (occurrences (door->caller_bytes (), menu_prompt), menus + 1);
}

// The up and down arrows give the caller two minutes more or less each.
TEST_F (sysop_e2e, arrows_change_the_time_left)
{
  start ();
  int before = -1;
  ASSERT_TRUE (door->wait_for (console, [&] (const screen_t &s) {
    before = status_minutes (s);
    return before > 0;
  })) << door->dump (console);
  for (int i = 0; i < 3; ++i)
    door->key (console, key_t::up);
  // The clock may pass a minute meanwhile.
  int after = -1;
  EXPECT_TRUE (door->wait_for (console, [&] (const screen_t &s) {
    after = status_minutes (s);
    return after >= before + 5;
  })) << door->dump (console);
  EXPECT_LE (after, before + 6);
  door->key (console, key_t::down);
  door->key (console, key_t::down);
  EXPECT_TRUE (door->wait_for (console, [&] (const screen_t &s) {
    int now = status_minutes (s);
    return now >= after - 5 && now <= after - 4;
  })) << door->dump (console);
  caller_quits ();
}

struct shell_case {
  const char *name;
  const char *variable; // the environment variable naming the script
};

class shell_e2e : public sysop_e2e, public ::testing::WithParamInterface<shell_case> {};

// ALT-D runs the command interpreter on the sysop's terminal with an empty
// command line; the game and the caller's line carry on afterwards.
TEST_P (shell_e2e, alt_d_runs_the_shell_and_comes_back)
{
  dir.write ("sysop-shell",
             "#!/bin/sh\n{ echo \"args=$#\"; [ -t 0 ] && echo terminal; } > shell-ran.txt\n");
  ASSERT_EQ (chmod (dir.path ("sysop-shell").c_str (), 0755), 0);
  start ({{GetParam ().variable, dir.path ("sysop-shell")}});
  door->alt (console, 'd');
  EXPECT_TRUE (door->wait_for_text (caller, "Sysop dropping to Dos, please stand-by...."))
      << door->dump (caller);
  EXPECT_TRUE (door->wait_for (console, [&] (const screen_t &s) {
    return dir.exists ("shell-ran.txt") && s.contains (menu_prompt);
  })) << door->dump (console);
  EXPECT_EQ (dir.read ("shell-ran.txt").value_or (""), "args=0\nterminal\n");
  caller_quits ();
}

const shell_case shell_cases[] = {
    {"comspec", "COMSPEC"},
    {"shell", "SHELL"},
};

INSTANTIATE_TEST_SUITE_P (variable, shell_e2e, ::testing::ValuesIn (shell_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

// The instructions as an ANSI screen: the caller receives the bytes as they
// are, and the console shows the same picture.
TEST_F (sysop_e2e, ansi_screen_drawn_on_the_console_as_for_the_caller)
{
  const std::string esc = "\x1b";
  const std::string art =
      esc + "[2J" + esc + "[1;1H" + esc + "[0;1;33;44m ROLVAN ART " + esc + "[0m\r\n" + esc +
      "[0;31mred " + esc + "[1mlight red" + esc + "[0m\r\n" + esc + "[5;10H" + esc +
      "[0;32mgreen at 5,10" + esc + "[7;1H" + esc + "[0;36mcyan" + esc + "[3Cafter three" + esc +
      "[2Dxx" + esc + "[9;1H" + esc + "[1;37;41mwhite on red" + esc + "[K" + esc + "[0m" + esc +
      "[11;5HFIVE" + esc + "[13;1Hmoved" + esc + "[2A" + esc + "[1Bunder" + esc + "[15;1H" + esc +
      "[0;1;34mbright blue " + esc + "[0;44mon blue" + esc + "[0m" + esc + "[17;1H" + esc +
      "[1;33m\xc9\xcd\xcd\xbb" + esc + "[0m" + esc + "[18;3fvia f" + esc + "[1;80H" + esc + "[5C" +
      esc + "[3Dback" + esc + "[20;1H";
  dir.write ("SLOTSH.ANS", art);
  start ();
  door->type (caller, "I");
  for (side_t side : {caller, console})
    ASSERT_TRUE (door->wait_for (side, [] (const screen_t &s) {
      return s.contains ("ROLVAN ART") && s.contains ("Press ENTER");
    })) << door->dump (side);
  EXPECT_NE (door->caller_bytes ().find (art), std::string::npos);

  screen_t remote = door->screen (caller);
  EXPECT_EQ (remote.row_text (5), "         green at 5,10");
  expect_same_picture (door->screen (console), remote);
  door->type (caller, "\r");
  caller_quits ();
}

// The demo's own ANSI instructions: drawn on the console as the caller sees them.
TEST_F (sysop_e2e, demo_ansi_instructions_drawn_on_the_console_as_for_the_caller)
{
  std::ifstream f (std::string (ROLVAN_SOURCE_DIR) + "/demo/slotsh.ANS", std::ios::binary);
  ASSERT_TRUE (f) << "demo/slotsh.ANS";
  std::string art ((std::istreambuf_iterator<char> (f)), std::istreambuf_iterator<char> ());
  dir.write ("slotsh.ANS", art);
  start ();
  door->type (caller, "I");
  for (side_t side : {caller, console})
    ASSERT_TRUE (door->wait_for (side, [] (const screen_t &s) {
      return s.contains ("how to play") && s.contains ("Press ENTER");
    })) << door->dump (side);
  EXPECT_NE (door->caller_bytes ().find (art), std::string::npos);

  expect_same_picture (door->screen (console), door->screen (caller));
  door->type (caller, "\r");
  caller_quits ();
}

// A music file for a caller with ANSI music: the tune plays locally and
// draws nothing there, whatever letters its notes are; the caller receives
// the bytes as they are.
TEST_F (sysop_e2e, music_file_plays_without_drawing)
{
  const std::string music = "\x1b[2J\x1b[1;1HTUNE:\x1b[MT240L16CDEFGAB>C\x0e"
                            "END\r\n";
  dir.write ("SLOTSH.MUS", music);
  start ({}, 2);
  door->type (caller, "I");
  ASSERT_TRUE (door->wait_for_text (console, "Press ENTER")) << door->dump (console);
  EXPECT_EQ (door->screen (console).row_text (1), "TUNE:END");
  EXPECT_TRUE (door->wait_for_bytes (music)) << door->dump (caller);
  door->type (caller, "\r");
  caller_quits ();
}

} // namespace
} // namespace e2e
