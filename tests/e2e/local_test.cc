// Local play from start to end on the sysop's console: the local logon, the
// system information, the main menu, the quit path, the status line and its
// time keys, the time limit, signals, and the exit codes of bad starts.
#include "tests/e2e/harness.h"

#include <csignal>
#include <memory>
#include <regex>

#include <gtest/gtest.h>

namespace e2e {
namespace {

// The demo door's control file without the sysop's names.
const char *no_sysop_ctl =
  "BBSNAME Rolvan Demo BBS\r\nBBSTYPE LOCAL\r\nBBSPATH \r\nTURNS 20\r\nMONEY 500000\r\n"
  "ANSBUL \r\nASCBUL \r\nCOLOR1\r\n";

// True when some screen the console showed had a row exactly like this.
bool shown_row (const program_t &p, const std::string &row)
{
  for (const auto &s : p.history (console))
    for (int r = 1; r <= s.rows; r++)
      if (s.row_text (r) == row)
        return true;
  return false;
}

class local_play : public testing::Test {
protected:
  temp_dir_t dir;
  std::unique_ptr<program_t> door;

  void start (std::vector<std::string> args, std::string faketime = "")
  {
    launch_t how;
    how.args = std::move (args);
    how.faketime = std::move (faketime);
    door = std::make_unique<program_t> (dir, how);
  }

  // Answers the local logon's name question.
  void logon (const std::string &answer)
  {
    ASSERT_TRUE (door->wait_for_text (console, "Local Logon")) << door->dump (console);
    ASSERT_TRUE (door->wait_for_text (console, ">")) << door->dump (console);
    door->type (console, answer + "\r");
  }

  // Starts /L in the demo directory and goes on to the main menu.
  void to_menu (const std::string &name = "mary ann smith")
  {
    dir.copy_demo ();
    start ({"/L"});
    ASSERT_NO_FATAL_FAILURE (logon (name));
    ASSERT_TRUE (door->wait_for_text (console, "Press ENTER: ")) << door->dump (console);
    door->key (console, key_t::enter);
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
  }

  // Ends with the terminal as it was: modes, and the cursor shown.
  void expect_terminal_restored ()
  {
    EXPECT_TRUE (door->terminal_restored ());
    EXPECT_TRUE (door->screen (console).cursor_visible);
  }
};

struct logon_case {
  const char *name;
  const char *ctl;         // control file; nullptr: the demo's
  const char *prompt;      // the name question
  std::vector<std::string> answers;
  const char *user;        // as the system information shows it
};

const logon_case logon_cases[] = {
  {"typed name", nullptr, "Please enter your name below (or leave blank for Dana Whitlock):",
   {"mary ann smith"}, "        User: MARY ANNSMITH"},
  {"empty answer, sysop from the control file", nullptr, nullptr, {""}, "        User: DANA WHITLOCK"},
  {"empty answer, default sysop", no_sysop_ctl,
   "Please enter your name below (or leave blank for KELDO FARUN):", {""}, "        User: KELDO FARUN"},
  {"first name only: the last is asked", nullptr, nullptr, {"mary", "smith"}, "        User: MARY SMITH"},
};

TEST_F (local_play, logon_names_the_user_on_the_system_information)
{
  for (const auto &c : logon_cases) {
    SCOPED_TRACE (c.name);
    if (c.ctl) {
      dir.write ("ROLVAN1.CTL", c.ctl);
    } else {
      dir.copy_demo ();
    }
    start ({"/L"});
    ASSERT_TRUE (door->wait_for_text (console, "┌───────────────────────────────┐"));
    ASSERT_TRUE (door->wait_for_text (console, "│          Local Logon          │")) << door->dump (console);
    ASSERT_TRUE (door->wait_for_text (console, "└───────────────────────────────┘")) << door->dump (console);
    {
      screen_t s = door->screen (console);
      int top = s.find_row ("┌───────────────────────────────┐");
      EXPECT_EQ (s.row_text (top + 1), "│          Local Logon          │");
      EXPECT_EQ (s.row_text (top + 2), "└───────────────────────────────┘");
      EXPECT_EQ (s.row_text (top + 3), "");
    }
    if (c.prompt) {
      EXPECT_TRUE (door->wait_for_text (console, c.prompt)) << door->dump (console);
    }
    ASSERT_NO_FATAL_FAILURE (logon (c.answers[0]));
    if (c.answers.size () > 1) {
      ASSERT_TRUE (door->wait_for_text (console, "Please enter your last name:")) << door->dump (console);
      door->type (console, c.answers[1] + "\r");
    }
    EXPECT_TRUE (door->wait_for_seen (console, "│ Current System Information │")) << door->dump (console);
    EXPECT_TRUE (door->wait_for_seen (console, c.user)) << door->dump (console);
    EXPECT_TRUE (door->wait_for_seen (console, "       Local: TRUE"));
    EXPECT_TRUE (door->wait_for_seen (console, "Software....: Local"));
    door->signal (SIGTERM);
    EXPECT_EQ (door->wait_exit (), exit_t::code (0));
    door.reset ();
  }
}

struct info_case {
  const char *node_parameter;
  const char *ctl_name;
  const char *node;
};

// Local starts and the node they give.
const info_case info_cases[] = {
  {"/L", "ROLVAN1.CTL", "1"},
  {"7", "ROLVAN7.CTL", "7"},
};

TEST_F (local_play, system_information_after_the_local_logon)
{
  dir.copy_demo ();
  std::string ctl = *dir.read ("ROLVAN1.CTL");
  dir.remove ("ROLVAN1.CTL");
  for (const auto &c : info_cases) {
    SCOPED_TRACE (c.node_parameter);
    dir.write (c.ctl_name, ctl);
    start ({c.node_parameter});
    ASSERT_NO_FATAL_FAILURE (logon ("mary ann smith"));
    ASSERT_TRUE (door->wait_for_seen (console, "Drop Path...:")) << door->dump (console);
    const std::vector<std::string> want = {
      "┌────────────────────────────┐",
      "│ Current System Information │",
      "└────────────────────────────┘",
      "",
      "   Baud rate: 0",
      "       Local: TRUE",
      "    Graphics: 3",
      "   Time left: 120",
      "    Com Port: 0",
      "        User: MARY ANNSMITH",
      "Access level: 255",
      std::string (" Node number: ") + c.node,
      " Locked Baud: Not Locked",
      "",
      "Software....: Local",
      "Drop file...: n/a",
      "Drop Path...:",
    };
    // The screen as it stood when the last line had come, wherever it had scrolled to.
    bool found = false;
    for (const auto &s : door->history (console)) {
      int top = s.find_row ("│ Current System Information │") - 1;
      if (top < 1 || top + static_cast<int> (want.size ()) - 1 > s.rows || found)
        continue;
      if (s.row_text (top + want.size () - 1) != want.back ())
        continue;
      found = true;
      EXPECT_EQ (s.row_text (top - 1), "");
      for (size_t i = 0; i < want.size (); i++)
        EXPECT_EQ (s.row_text (top + i), want[i]) << "line " << i + 1 << " of the information";
    }
    EXPECT_TRUE (found) << door->dump (console);
    ASSERT_TRUE (door->wait_for_text (console, std::string ("Rolvan - Node ") + c.node)) << door->dump (console);
    door->signal (SIGTERM);
    EXPECT_EQ (door->wait_exit (), exit_t::code (0));
    dir.remove (c.ctl_name);
  }
}

struct row_case {
  int row;
  const char *runs;  // the row with its colours
};

// The main menu as the demo's control file gives it, row by row.
const row_case menu_rows[] = {
  {6, ""},
  {7, "                 {12}Welcome to the {13}R{11}olva{10}n {14}Slots {12}Main Menu"},
  {8, ""},
  {9, ""},
  {10, "                   {15}[{12}P{15}]{11}lay Slots."},
  {11, "                   {15}[{12}I{15}]{11}nstructions for playing Slots."},
  {12, "                   {15}[{12}O{15}]{11}DDs Chart for Slots."},
  {13, "                   {15}[{12}T{15}]{11}op Scores for Slots."},
  {14, "                   {15}[{12}W{15}]{11}eekly winners from the past for Slots."},
  {15, "                   {15}[{12}Q{15}]{11}uit Slots."},
  {16, ""},
  {17, "                   {13}You have {12}20 {13}turns left today and {14}${12}500,000"},
  {18, ""},
  {19, "                   {9}Please enter your selection:"},
  {20, ""},
};

TEST_F (local_play, main_menu_rows_and_colours)
{
  ASSERT_NO_FATAL_FAILURE (to_menu ());
  // The whole menu, once the display has caught up with it.
  door->wait_for (console, [] (const screen_t &now) {
    for (const auto &c : menu_rows)
      if (now.colour_runs (c.row) != c.runs)
        return false;
    return now.cursor_row == 19 && now.cursor_col == 49;
  });
  screen_t s = door->screen (console);
  for (int r = 1; r <= 5; r++)
    EXPECT_EQ (s.row_text (r), "") << "row " << r << "\n" << door->dump (console);
  for (const auto &c : menu_rows)
    EXPECT_EQ (s.colour_runs (c.row), c.runs) << "row " << c.row << "\n" << door->dump (console);
  EXPECT_EQ (s.cursor_row, 19);
  EXPECT_EQ (s.cursor_col, 49);
}

TEST_F (local_play, quit_path_returns_to_the_bbs)
{
  ASSERT_NO_FATAL_FAILURE (to_menu ());
  door->type (console, "q");
  ASSERT_TRUE (door->wait_for_text (console, "View Top Scores for this week [Y/n]?")) << door->dump (console);
  EXPECT_EQ (door->screen (console).row_text (1), "View Top Scores for this week [Y/n]?");
  EXPECT_EQ (door->screen (console).cell (1, 1).fg, 12);
  door->type (console, "n");
  ASSERT_TRUE (door->wait_for_text (console, "View Weekly Top Winners [Y/n]?")) << door->dump (console);
  door->type (console, "N");
  ASSERT_TRUE (door->wait_for_text (console, "Press ENTER to return to Rolvan Demo BBS")) << door->dump (console);
  EXPECT_TRUE (door->running ());
  EXPECT_TRUE (dir.exists ("rvinuse.flg"));
  door->key (console, key_t::enter);
  EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
  expect_terminal_restored ();
  // The farewell stays readable on the terminal after the end.
  EXPECT_TRUE (door->screen (console).contains ("Normal Termination of Rolvan, Back to Rolvan Demo BBS we go!"))
    << door->dump (console);
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
}

class local_signal : public local_play, public testing::WithParamInterface<int> {};

TEST_P (local_signal, ends_through_the_exit_procedures)
{
  ASSERT_NO_FATAL_FAILURE (to_menu ());
  door->signal (GetParam ());
  EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
  expect_terminal_restored ();
  // A signal ends local play as a lost carrier does: its message, then the
  // carrier farewell, one piece a line.
  EXPECT_TRUE (door->seen (console, "Carrier Dropped, returning to BBS.")) << door->dump (console);
  screen_t end = door->screen (console);
  int row = end.find_row ("User dropped carrier");
  ASSERT_NE (row, 0) << door->dump (console);
  ASSERT_LE (row, 20);
  const char *lines[] = {"User dropped carrier", "Rolvan", ", Back to", "Rolvan Demo BBS", " we go!"};
  for (int i = 0; i < 5; i++)
    EXPECT_EQ (end.row_text (row + i), lines[i]);
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
}

INSTANTIATE_TEST_SUITE_P (e2e, local_signal, testing::Values (SIGTERM, SIGHUP),
                          [] (const testing::TestParamInfo<int> &p) {
                            return std::string (p.param == SIGTERM ? "sigterm" : "sighup");
                          });

TEST_F (local_play, a_console_that_hangs_up_ends_local_play)
{
  ASSERT_NO_FATAL_FAILURE (to_menu ());
  EXPECT_TRUE (dir.exists ("rvinuse.flg"));
  door->close_console ();
  EXPECT_EQ (door->wait_exit (), exit_t::code (0));
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
}

// The console on terminals of other sizes: the status line on the last row
// and the row the game writes in view; a terminal too small shows its notice
// while the game runs and none after it.
TEST_F (local_play, console_on_terminals_of_other_sizes)
{
  struct {
    int rows, cols;
    bool notice;
  } cases[] = {{24, 80, false}, {30, 100, false}, {20, 80, true}};
  for (auto &c : cases) {
    SCOPED_TRACE (std::to_string (c.cols) + "x" + std::to_string (c.rows));
    dir.copy_demo ();
    dir.remove ("rvscore.dat");
    launch_t how;
    how.args = {"/L"};
    how.rows = c.rows;
    how.cols = c.cols;
    door = std::make_unique<program_t> (dir, how);
    ASSERT_NO_FATAL_FAILURE (logon ("mary smith"));
    if (c.notice) {
      EXPECT_TRUE (door->wait_for (console, [&c] (const screen_t &s) {
        return s.row_text (c.rows).find ("[terminal 80x20: top-left part") == 0;
      })) << door->dump (console);
      door->signal (SIGTERM);
    } else {
      ASSERT_TRUE (door->wait_for_text (console, "Press ENTER: ")) << door->dump (console);
      door->key (console, key_t::enter);
      ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
      door->type (console, "p");
      ASSERT_TRUE (door->wait_for_text (console, "to last you until next monday.")) << door->dump (console);
      door->key (console, key_t::enter);
      ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) {
        return s.contains ("Your Bet (0=Quit): $ ") && read_status (s).ok;
      })) << door->dump (console);
      EXPECT_EQ (read_status (door->screen (console)).name, "MARY SMITH");
      door->type (console, "0\r");
      ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
      EXPECT_TRUE (read_status (door->screen (console)).ok) << door->dump (console);
      door->type (console, "q");
      ASSERT_TRUE (door->wait_for_text (console, "View Top Scores for this week [Y/n]?")) << door->dump (console);
      door->type (console, "nn");
      ASSERT_TRUE (door->wait_for_text (console, "Press ENTER to return to")) << door->dump (console);
      door->key (console, key_t::enter);
    }
    EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
    EXPECT_FALSE (door->screen (console).contains ("[terminal")) << door->dump (console);
  }
}

// A terminal ncurses cannot drive gives one line and no console; local play
// then ends.
TEST_F (local_play, a_console_terminal_that_cannot_show_the_screen)
{
  struct {
    const char *term, *message;
  } cases[] = {
    {"dumb", "rolvan: console /dev/tty: terminal type dumb cannot place the cursor"},
    {"no-such-terminal", "rolvan: console /dev/tty: unknown terminal type no-such-terminal"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (c.term);
    dir.copy_demo ();
    launch_t how;
    how.args = {"/L"};
    how.env = {{"TERM", c.term}};
    door = std::make_unique<program_t> (dir, how);
    EXPECT_TRUE (door->wait_for_seen (console, c.message)) << door->dump (console);
    door->wait_exit ();
    EXPECT_FALSE (door->running ());
    EXPECT_FALSE (door->seen (console, "Local Logon")) << door->dump (console);
  }
}

struct bad_start_case {
  const char *name;
  std::vector<std::string> args;
};

// First parameters that name no node.
const bad_start_case bad_nodes[] = {
  {"none", {}}, {"question mark", {"?"}}, {"slash question mark", {"/?"}}, {"zero", {"0"}},
  {"negative", {"-1"}}, {"letters", {"abc"}},
};

TEST_F (local_play, a_missing_node_parameter_gives_exit_code_4)
{
  dir.copy_demo ();
  for (const auto &c : bad_nodes) {
    SCOPED_TRACE (c.name);
    start (c.args);
    EXPECT_EQ (door->wait_exit (), exit_t::code (4)) << door->dump (console);
    EXPECT_TRUE (door->seen (console, " Parameters were forgotten, either enter the valid *.CTL"))
      << door->dump (console);
    EXPECT_TRUE (door->seen (console, " filename or \"/L\" for local play.  See documentation for more info."));
    // Nothing of the game has started, so no farewell.
    EXPECT_FALSE (door->seen (console, "Local Logon"));
    EXPECT_FALSE (door->seen (console, "Back to"));
    expect_terminal_restored ();
    door.reset ();
  }
}

TEST_F (local_play, only_two_characters_name_the_node)
{
  // "100" is node 10: its control file is ROLVAN10.CTL.
  dir.copy_demo ();
  start ({"100"});
  EXPECT_EQ (door->wait_exit (), exit_t::code (2)) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "Runtime error 2"));
  dir.write ("ROLVAN10.CTL", *dir.read ("ROLVAN1.CTL"));
  dir.remove ("ROLVAN1.CTL");
  start ({"100"});
  EXPECT_TRUE (door->wait_for_text (console, "Local Logon")) << door->dump (console);
  door->signal (SIGTERM);
  EXPECT_EQ (door->wait_exit (), exit_t::code (0));
}

TEST_F (local_play, a_missing_control_file_is_runtime_error_2)
{
  start ({"/L"});
  EXPECT_EQ (door->wait_exit (), exit_t::code (2)) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "Runtime error 2")) << door->dump (console);
  EXPECT_TRUE (door->screen (console).contains ("Runtime error 2"));
  EXPECT_FALSE (door->seen (console, "Back to"));
  expect_terminal_restored ();
}

TEST_F (local_play, an_unknown_bbs_type_is_an_invalid_parameter)
{
  dir.write ("ROLVAN1.CTL", "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSTYPE NONE\r\nTURNS 20\r\nMONEY 500000\r\n");
  start ({"/L"});
  EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "ERROR: Invalid parameter")) << door->dump (console);
  EXPECT_TRUE (door->screen (console).contains ("ERROR: Invalid parameter"));
  EXPECT_GE (door->bells (console), 1);
  EXPECT_FALSE (door->seen (console, "Local Logon"));
  expect_terminal_restored ();
}


TEST_F (local_play, status_line_shows_the_caller_and_the_time_left)
{
  ASSERT_NO_FATAL_FAILURE (to_menu ());
  ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) { return read_status (s).ok; }))
    << door->dump (console);
  screen_t s = door->screen (console);
  status_t st = read_status (s);
  EXPECT_EQ (st.name, "MARY ANNSMITH");
  EXPECT_EQ (st.door, "Rolvan - Node 1");
  EXPECT_EQ (s.text_at (25, 33, 15), "Rolvan - Node 1");
  std::string time = std::to_string (st.minutes) + ":" + std::to_string (st.seconds);
  EXPECT_EQ (s.text_at (25, 70, time.size ()), time);
  // Local play has two hours; the display counts the current minute down from :60.
  EXPECT_EQ (st.minutes, 119);
  EXPECT_GE (st.seconds, 1);
  EXPECT_LE (st.seconds, 60);
  EXPECT_EQ (s.cell (25, 1).fg, 0);
  EXPECT_EQ (s.cell (25, 1).bg, 7);
  EXPECT_EQ (s.cell (25, 80).bg, 7);
  // The seconds count down.
  EXPECT_TRUE (door->wait_for (console, [&] (const screen_t &now) {
    status_t later = read_status (now);
    return later.ok && (later.seconds != st.seconds || later.minutes != st.minutes);
  })) << door->dump (console);
}

TEST_F (local_play, arrow_keys_change_the_time_by_two_minutes)
{
  ASSERT_NO_FATAL_FAILURE (to_menu ());
  ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) { return read_status (s).ok; }));
  int minutes = read_status (door->screen (console)).minutes;
  auto shows = [&] (int m) {
    return door->wait_for (console, [m] (const screen_t &s) { return read_status (s).minutes == m; });
  };
  door->key (console, key_t::up);
  EXPECT_TRUE (shows (minutes + 2)) << door->dump (console);
  door->key (console, key_t::up);
  EXPECT_TRUE (shows (minutes + 4)) << door->dump (console);
  door->key (console, key_t::down);
  door->key (console, key_t::down);
  door->key (console, key_t::down);
  EXPECT_TRUE (shows (minutes - 2)) << door->dump (console);
  // The arrows change the time and nothing else: the menu stays.
  EXPECT_TRUE (door->screen (console).contains ("Please enter your selection: "));
  EXPECT_TRUE (door->running ());
}

TEST_F (local_play, time_limit_ends_the_game)
{
  dir.copy_demo ();
  dir.write ("ROLVAN1.CTL", *dir.read ("ROLVAN1.CTL") + "MAXTIME 1\r\n");
  // One minute passes in one second.
  start ({"/L"}, "+0 x60");
  ASSERT_NO_FATAL_FAILURE (logon (""));
  EXPECT_TRUE (door->wait_for_seen (console, "Drop file...: n/a")) << door->dump (console);
  EXPECT_TRUE (shown_row (*door, "   Time left: 1")) << door->dump (console);
  EXPECT_EQ (door->wait_exit (20), exit_t::code (0)) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "(*** Time limit exceeded ***)")) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "Normal Termination of Rolvan, Back to Rolvan Demo BBS we go!"));
  expect_terminal_restored ();
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
}

}  // namespace
}  // namespace e2e
