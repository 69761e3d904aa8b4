// The door under today's BBS packages: DOOR32.SYS with an inherited telnet
// socket and with a local call, UTF-8 callers (the UTF8 key and /U) seeing
// the same picture as code page 437 callers, the per-node log over two
// calls, and the inactivity time-out.
#include "tests/e2e/harness.h"

#include <memory>
#include <regex>

#include <gtest/gtest.h>

namespace e2e {
namespace {

// The demo's control file for DOOR32.SYS, with extra lines.
std::string door32_ctl (const std::string &extra = "")
{
  return "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\n"
         "BBSTYPE DOOR32\r\nBBSPATH \r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\n"
         + extra;
}

// A DOOR32.SYS for a caller: comm type, handle, minutes and node.
std::string door32_sys (int comm, int handle, int minutes = 60, int node = 1)
{
  return std::to_string (comm) + "\r\n" + std::to_string (handle)
         + "\r\n38400\r\nSynchronet BBS 3.19\r\n17\r\nJohn Smith\r\njsmith\r\n50\r\n"
         + std::to_string (minutes) + "\r\n1\r\n" + std::to_string (node) + "\r\n";
}

// The telnet a client sends on its own: window size, terminal type, echo.
const char negotiation_bytes[] =
    "\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0\xff\xfb\x18\xff\xfd\x01\xff\xfd\x03";
const std::string negotiation (negotiation_bytes, sizeof negotiation_bytes - 1);

bool at_prompt (const screen_t &s)
{
  return s.text_at (12, 23, 21) == "Your Bet (0=Quit): $ " && s.cursor_row == 12
         && s.cursor_col == 44;
}

class bbs_call : public testing::Test {
protected:
  temp_dir_t dir;
  std::unique_ptr<program_t> door;
  side_t side = caller;

  void start (const std::string &ctl, const std::string &drop, launch_t how)
  {
    dir.copy_demo ();
    dir.write ("ROLVAN1.CTL", ctl);
    dir.write ("DOOR32.SYS", drop);
    if (how.args.empty ())
      how.args = {"1"};
    door = std::make_unique<program_t> (dir, how);
  }

  // A telnet caller on an inherited socket: descriptor 5, named only in
  // DOOR32.SYS (ROLVAN_COM9 is set by the harness and never used).
  void start_socket (const std::string &ctl, std::vector<std::string> args = {})
  {
    launch_t how;
    how.line = line_t::socket;
    how.com = 9;
    how.socket_fd = 5;
    how.args = std::move (args);
    start (ctl, door32_sys (2, 5), how);
    side = caller;
  }

  // From the title to the machine's prompt on this side.
  void to_machine ()
  {
    ASSERT_TRUE (door->wait_for_text (console, "Press ENTER:")) << door->dump (console);
    door->type (side, "\r");
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection:")) << door->dump (console);
    door->type (side, "p");
    // A new player is greeted first; a known one goes straight to the machine.
    ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) {
      return at_prompt (s) || s.contains ("to last you until next monday.");
    })) << door->dump (console);
    if (!at_prompt (door->screen (console)))
      door->type (side, "\r");
    ASSERT_TRUE (door->wait_for (console, at_prompt)) << door->dump (console);
  }

  // Bets and waits for turn n + 1 on the console's panel.
  void bet (const std::string &typed, int n)
  {
    door->type (side, typed);
    std::string turn = "Turn " + std::to_string (n + 1) + " of ";
    ASSERT_TRUE (door->wait_for (console, [turn] (const screen_t &s) {
      return at_prompt (s) && s.text_at (5, 33, turn.size ()) == turn;
    })) << door->dump (console);
  }

  // Leaves the machine and quits from the menu; the program ends with 0.
  void quit ()
  {
    door->type (side, "0\r");
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection:")) << door->dump (console);
    door->type (side, "q");
    ASSERT_TRUE (door->wait_for_text (console, "View Top Scores for this week [Y/n]?")) << door->dump (console);
    door->type (side, "n");
    ASSERT_TRUE (door->wait_for_text (console, "View Weekly Top Winners [Y/n]?")) << door->dump (console);
    door->type (side, "n");
    ASSERT_TRUE (door->wait_for_text (console, "Press ENTER to return to")) << door->dump (console);
    door->type (side, "\r");
    EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
  }
};

TEST_F (bbs_call, door32_telnet_socket_plays_without_the_negotiation)
{
  start_socket (door32_ctl ());
  ASSERT_TRUE (door->wait_for_text (console, "Software....: DOOR32")) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "Drop file...: DOOR32.SYS"));
  EXPECT_TRUE (door->seen (console, "        User: JOHN SMITH"));
  EXPECT_TRUE (door->seen (console, "    Com Port: 1"));
  EXPECT_TRUE (door->seen (console, "       Local: FALSE"));
  ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER:")) << door->dump (caller);
  door->type (caller, negotiation);
  ASSERT_NO_FATAL_FAILURE (to_machine ());
  ASSERT_TRUE (door->wait_for (caller, at_prompt)) << door->dump (caller);
  // Negotiation in the middle of a bet: the bet is still 100, and nothing
  // of it is echoed.
  ASSERT_NO_FATAL_FAILURE (bet ("1" + negotiation + "00\r", 1));
  ASSERT_TRUE (door->wait_for (caller, at_prompt)) << door->dump (caller);
  std::string result = door->screen (caller).row_text (13);
  EXPECT_TRUE (std::regex_search (result, std::regex ("You lost: \\$ 100 |\\$ [0-9,]*00 ")))
      << door->dump (caller);
  EXPECT_EQ (door->caller_bytes ().find ("1."), std::string::npos);
  ASSERT_NO_FATAL_FAILURE (quit ());
  EXPECT_TRUE (door->seen (caller, "Normal Termination of"));
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
}

TEST_F (bbs_call, door32_local_call_plays_on_the_console)
{
  launch_t how;
  start (door32_ctl (), door32_sys (0, 0), how);
  side = console;
  ASSERT_TRUE (door->wait_for_text (console, "       Local: TRUE")) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (to_machine ());
  ASSERT_NO_FATAL_FAILURE (bet ("100\r", 1));
  ASSERT_NO_FATAL_FAILURE (quit ());
}

TEST_F (bbs_call, line_key_names_the_callers_line)
{
  // DOOR.SYS names COM 1; the control file's LINE puts COM 1 on the socket
  // (ROLVAN_COM1 is not set, so without LINE the door would try /dev/ttyS0).
  launch_t how;
  how.line = line_t::socket;
  how.com = 9;
  how.socket_fd = 5;
  std::string ctl = door32_ctl ("LINE fd:5\r\n");
  ctl.replace (ctl.find ("BBSTYPE DOOR32"), 14, "BBSTYPE DOORSYS");
  dir.copy_demo ();
  dir.write ("ROLVAN1.CTL", ctl);
  dir.write ("DOOR.SYS", "COM1:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\n"
                         "Mary Jones\r\nTown\r\n\r\n\r\n\r\n20\r\n1\r\n\r\n\r\n45\r\nGR\r\n");
  how.args = {"1"};
  door = std::make_unique<program_t> (dir, how);
  ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER:")) << door->dump (caller);
  EXPECT_TRUE (door->seen (console, "        User: MARY JONES"));
  side = caller;
  ASSERT_NO_FATAL_FAILURE (to_machine ());
  ASSERT_NO_FATAL_FAILURE (quit ());
}

TEST_F (bbs_call, invalid_socket_handle_ends_before_anything_is_sent)
{
  launch_t how;
  how.line = line_t::socket;
  how.com = 9;
  how.socket_fd = 5;
  start (door32_ctl (), door32_sys (2, 6), how);
  EXPECT_TRUE (door->wait_for_text (console, "ERROR: Invalid DOOR32.SYS comm handle"))
      << door->dump (console);
  EXPECT_EQ (door->wait_exit (), exit_t::code (0));
  EXPECT_EQ (door->caller_bytes (), "");
}

// Start-up failures with no console: each says on standard error what
// failed and, on one more line, which file and why; nothing reaches a caller.
struct start_failure_case {
  const char *name;
  const char *ctl;        // the control file; nullptr: none
  bool ctl_is_directory;  // ROLVAN1.CTL is a directory
  const char *drop;       // DOOR32.SYS; nullptr: none
  int code;
  std::vector<std::string> lines;  // in this order on standard error
};

const start_failure_case start_failures[] = {
  {"missing control file", nullptr, false, "0\r\n0\r\n", 2,
   {"Runtime error 2", "ROLVAN1.CTL: No such file or directory"}},
  {"unreadable control file", nullptr, true, "0\r\n0\r\n", 5,
   {"Runtime error 5", "ROLVAN1.CTL: Is a directory"}},
  {"missing drop file", "", false, nullptr, 0,
   {"ERROR: Cannot load DOOR32.SYS", "DOOR32.SYS: No such file or directory"}},
  {"bad handle", "", false, "2\r\n6\r\n", 0,
   {"ERROR: Invalid DOOR32.SYS comm handle", "DOOR32.SYS: comm handle 6 is not an open socket"}},
  // COM9's default device, /dev/ttyS8, is missing on an ordinary machine.
  {"a COM port handle without its line", "", false, "1\r\n9\r\n", 0,
   {"ERROR: COM9 has no line", "ROLVAN_COM9 is not set, and its default /dev/ttyS8: No such file or directory"}},
  {"a bad BBS type", "BBSTYPE NONE\r\n", false, "0\r\n0\r\n", 0,
   {"ERROR: Invalid parameter", "ROLVAN1.CTL:10: BBSTYPE NONE: not a BBS type"}},
};

TEST_F (bbs_call, start_up_failures_name_the_file_on_standard_error)
{
  for (const start_failure_case &c : start_failures) {
    SCOPED_TRACE (c.name);
    temp_dir_t here;
    here.copy_demo ();
    here.remove ("ROLVAN1.CTL");
    if (c.ctl != nullptr)
      here.write ("ROLVAN1.CTL", door32_ctl (c.ctl));
    if (c.ctl_is_directory)
      here.write ("ROLVAN1.CTL/x", "");
    if (c.drop != nullptr)
      here.write ("DOOR32.SYS", c.drop);
    launch_t how;
    how.args = {"1"};
    how.console = console_t::none;
    program_t run (here, how);
    EXPECT_EQ (run.wait_exit (20), exit_t::code (c.code));
    std::string out = run.output ();
    std::size_t at = 0;
    for (const std::string &line : c.lines) {
      at = out.find (line, at);
      EXPECT_NE (at, std::string::npos) << line << " in:\n" << out;
    }
    EXPECT_FALSE (here.exists ("rvinuse.flg"));
  }
}

// A drop file missing where rolvan-door points the door (a directory, or a
// drop file's name that is not there): the file is named in the path's own
// form, a slash before the file's name.
TEST_F (bbs_call, a_missing_drop_file_is_named_as_a_linux_path)
{
  const struct {
    const char *bbs_type, *drop, *named;
  } cases[] = {
    {"DOOR32", "empty", "empty/DOOR32.SYS: No such file or directory"},
    {"WWIV", "chain.txt", "chain.txt/chain.txt: No such file or directory"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.drop);
    temp_dir_t bbs;
    bbs.write ("door/ROLVAN1.CTL", door32_ctl (std::string ("BBSTYPE ") + c.bbs_type + "\r\n"));
    bbs.write ("empty/.keep", "");
    launch_t how;
    how.program = door_script_program ();
    how.args = {bbs.path ("door"), "1", bbs.path (c.drop)};
    how.console = console_t::none;
    program_t run (bbs, how);
    EXPECT_EQ (run.wait_exit (20), exit_t::code (0));
    const std::string out = run.output ();
    EXPECT_NE (out.find (bbs.path (c.named)), std::string::npos) << out;
    EXPECT_EQ (out.find ("\\"), std::string::npos) << out;
  }
}

// The picture rows of a screen, as Unicode text.
std::vector<std::string> picture (const screen_t &s)
{
  std::vector<std::string> rows;
  for (int r = 1; r <= 22; r++)
    rows.push_back (s.text_at (r, 1, 80));
  return rows;
}

// What a UTF-8 terminal shows of the bytes the caller received, once it
// shows the machine's prompt.
bool utf8_screen (const program_t &p, screen_t &out)
{
  for (int i = 0; i < 500; i++) {
    terminal_t t (25, 80, false);
    t.feed (p.caller_bytes ());
    out = t.screen ();
    if (at_prompt (out))
      return true;
    // The bytes may still be on their way.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
  }
  return false;
}

TEST_F (bbs_call, utf8_caller_sees_the_code_page_437_picture)
{
  start_socket (door32_ctl ());
  ASSERT_NO_FATAL_FAILURE (to_machine ());
  ASSERT_TRUE (door->wait_for (caller, at_prompt)) << door->dump (caller);
  const std::vector<std::string> cp437 = picture (door->screen (caller));
  ASSERT_NO_FATAL_FAILURE (quit ());
  std::string all;
  for (auto &r : cp437)
    all += r;
  // The picture has its box lines, blocks and triple bars.
  for (const char *glyph : {"═", "║", "█", "▓", "≡"})
    EXPECT_NE (all.find (glyph), std::string::npos) << glyph;

  struct {
    const char *name;
    std::string ctl;
    std::vector<std::string> args;
  } cases[] = {
    {"UTF8 key", door32_ctl ("UTF8\r\n"), {}},
    {"/U option", door32_ctl (), {"1", "/u"}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (c.name);
    dir.remove ("rvscore.dat");
    start_socket (c.ctl, c.args);
    ASSERT_NO_FATAL_FAILURE (to_machine ());
    screen_t s;
    ASSERT_TRUE (utf8_screen (*door, s)) << s.text ();
    EXPECT_EQ (picture (s), cp437) << s.text ();
    EXPECT_EQ (door->caller_bytes ().find ('\x0c'), std::string::npos);
    ASSERT_NO_FATAL_FAILURE (quit ());
  }
}

TEST_F (bbs_call, log_holds_each_call_and_grows)
{
  launch_t how;
  // The log's directory is there before the first call writes its first line.
  dir.write ("logs/keep", "");
  for (int call = 1; call <= 2; call++) {
    SCOPED_TRACE (call);
    start (door32_ctl ("LOGFILE logs/node1.log\r\n"), door32_sys (0, 0, 60, 1), how);
    side = console;
    ASSERT_NO_FATAL_FAILURE (to_machine ());
    ASSERT_NO_FATAL_FAILURE (bet ("100\r", 1));
    ASSERT_NO_FATAL_FAILURE (bet ("200\r", 2));
    ASSERT_NO_FATAL_FAILURE (quit ());
  }
  std::optional<std::string> log = dir.read ("logs/node1.log");
  ASSERT_TRUE (log.has_value ());
  const std::string stamp = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  ";
  const std::string one_call =
      stamp + "Start: JOHN SMITH, node 1, DOOR32 \\(DOOR32\\.SYS\\), local, graphics 3, "
              "60 minutes, level 50\r\n"
      + stamp + "Play: 2 bets, money \\d+ before, \\d+ after\r\n"
      + stamp + "End: normal end, exit code 0\r\n";
  EXPECT_TRUE (std::regex_match (*log, std::regex (one_call + one_call))) << *log;
}

// The log names the node the door runs as (its first parameter), not the
// one the drop file gives.
TEST_F (bbs_call, log_names_the_doors_own_node)
{
  dir.copy_demo ();
  dir.write ("ROLVAN2.CTL", door32_ctl ("LOGFILE node2.log\r\n"));
  dir.write ("DOOR32.SYS", door32_sys (0, 0, 0, 1));
  launch_t how;
  how.args = {"2"};
  door = std::make_unique<program_t> (dir, how);
  EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
  std::optional<std::string> log = dir.read ("node2.log");
  ASSERT_TRUE (log.has_value ());
  EXPECT_NE (log->find ("Start: JOHN SMITH, node 2, DOOR32"), std::string::npos) << *log;
}

TEST_F (bbs_call, inactivity_warns_then_ends_with_the_player_saved)
{
  launch_t how;
  how.faketime = "+0 x60";
  start (door32_ctl ("INACTIVITY 60\r\nLOGFILE node1.log\r\n"), door32_sys (0, 0, 120), how);
  side = console;
  ASSERT_NO_FATAL_FAILURE (to_machine ());
  ASSERT_NO_FATAL_FAILURE (bet ("100\r", 1));
  EXPECT_TRUE (door->wait_for_seen (console, "(*** Are you still there? Press a key within 30 seconds ***)", 20))
      << door->dump (console);
  EXPECT_TRUE (door->wait_for_seen (console, "(*** No key for 60 seconds, returning to BBS ***)", 20))
      << door->dump (console);
  EXPECT_EQ (door->wait_exit (20), exit_t::code (0)) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "Normal Termination of"));
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
  std::optional<std::string> score = dir.read ("rvscore.dat");
  ASSERT_TRUE (score.has_value ());
  EXPECT_NE (score->find ("JOHN SMITH"), std::string::npos);
  std::optional<std::string> log = dir.read ("node1.log");
  ASSERT_TRUE (log.has_value ());
  EXPECT_NE (log->find ("Play (unfinished): 1 bet, money 500000 before"), std::string::npos) << *log;
  EXPECT_NE (log->find ("End: inactivity time-out, exit code 0"), std::string::npos) << *log;
}


// A DORINFO<n>.DEF of a local caller.
std::string dorinfo_def (const std::string &first, const std::string &last)
{
  return "Rolvan Demo BBS\r\nDANA\r\nWHITLOCK\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\n" + first + "\r\n"
         + last + "\r\nSpringfield\r\n1\r\n10\r\n60\r\n";
}

TEST_F (bbs_call, launch_script_reads_the_named_node_drop_file)
{
  // As the BBS recipes start it: the door directory, the node, and the drop
  // file's directory (with or without its slash) or the drop file itself.
  // The directory is read as named, beside one whose name differs in case
  // only, and the node reaches the door for DORINFO<n>.DEF and the screens.
  struct launch_case {
    const char *node, *drop, *user, *drop_file;
  };
  const launch_case cases[] = {
    {"2", "bbs/node2/", "JOHN SMITH", "DOOR32.SYS"},
    {"2", "bbs/node2", "JOHN SMITH", "DOOR32.SYS"},
    {"2", "bbs/node2/DOOR32.SYS", "JOHN SMITH", "DOOR32.SYS"},
    {"2", "bbs/NODE2", "MARY JONES", "DOOR32.SYS"},
    {"2", "bbs/rbbs", "BOB TWO", "DORINFO2.DEF"},
    {"3", "bbs/rbbs/", "CAROL THREE", "DORINFO3.DEF"},
  };
  for (const launch_case &c : cases) {
    SCOPED_TRACE (std::string ("node ") + c.node + ", " + c.drop);
    temp_dir_t bbs;
    const std::string node = c.node;
    bbs.write ("door/ROLVAN" + node + ".CTL",
               std::string (c.drop_file) == "DOOR32.SYS"
                   ? door32_ctl ()
                   : "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSTYPE RBBS\r\nTURNS 20\r\nMONEY 500000\r\n");
    bbs.write ("bbs/node2/DOOR32.SYS", door32_sys (0, 0, 60, 2));
    bbs.write ("bbs/NODE2/DOOR32.SYS",
               "0\r\n0\r\n38400\r\nSynchronet BBS 3.19\r\n18\r\nMary Jones\r\nmjones\r\n50\r\n60\r\n1\r\n2\r\n");
    bbs.write ("bbs/rbbs/DORINFO1.DEF", dorinfo_def ("ANN", "ONE"));
    bbs.write ("bbs/rbbs/DORINFO2.DEF", dorinfo_def ("BOB", "TWO"));
    bbs.write ("bbs/rbbs/DORINFO3.DEF", dorinfo_def ("CAROL", "THREE"));
    launch_t how;
    how.program = door_script_program ();  // runs the door beside it
    how.args = {bbs.path ("door"), node, bbs.path (c.drop)};
    program_t p (bbs, how);
    ASSERT_TRUE (p.wait_for_text (console, "Press ENTER:")) << p.dump (console);
    EXPECT_TRUE (p.seen (console, " Node number: " + node)) << p.dump (console);
    EXPECT_TRUE (p.seen (console, std::string ("        User: ") + c.user)) << p.dump (console);
    EXPECT_TRUE (p.seen (console, std::string ("Drop file...: ") + c.drop_file)) << p.dump (console);
    p.type (console, "\r");
    ASSERT_TRUE (p.wait_for_text (console, "Please enter your selection:")) << p.dump (console);
    EXPECT_TRUE (p.wait_for (console, [&] (const screen_t &s) {
      return read_status (s).door == "Rolvan - Node " + node;
    })) << p.dump (console);
    p.type (console, "q");
    ASSERT_TRUE (p.wait_for_text (console, "View Top Scores for this week [Y/n]?")) << p.dump (console);
    p.type (console, "nn\r");
    EXPECT_EQ (p.wait_exit (), exit_t::code (0)) << p.dump (console);
  }
}

}  // namespace
}  // namespace e2e
