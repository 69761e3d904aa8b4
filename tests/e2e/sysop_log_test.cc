// What a sysop is told when a door cannot start or is set up wrong: the
// system log (read from a /dev/log of the test's own), standard error, the
// call log and the caller's line; the control file's warnings, node 100's
// control file, rolvan-door's refusal of a node above 99, and the in-use
// farewell in the call log.
#include "tests/e2e/harness.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/lock_holder.h"

namespace e2e {
namespace {

constexpr int user_err = 8 + 3;      // LOG_USER | LOG_ERR
constexpr int user_warning = 8 + 4;  // LOG_USER | LOG_WARNING

const char *const caller_told = "Rolvan cannot start now; the sysop will find why in the system log.";

// A DOOR.SYS call's control file, with extra lines.
std::string control_file (const std::string &extra = "")
{
  return "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\nBBSTYPE DOORSYS\r\n"
         "BBSPATH NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\n" + extra;
}

// DOOR.SYS for JOHN SMITH on COM1.
std::string door_sys ()
{
  const char *const lines[] = {
    "COM1:", "19200", "8", "1", "19200", "Y", "Y", "Y", "Y", "john smith", "Springfield, IL",
    "217 555-0134", "217 555-0199", "", "30", "12", "12-21-26", "2700", "45", "GR", "25", "N",
    "1,2,3", "1", "12-31-99", "1", "Y", "0", "0", "0", "999"};
  std::string text;
  for (const char *l : lines)
    text += std::string (l) + "\r\n";
  return text;
}

// One record of the system log: its priority and its text after the ident.
struct record_t {
  int priority = -1;
  std::string text;
  bool operator== (const record_t &) const = default;
};

// A door started with a system log of the test's own.
class sysop_log : public testing::Test {
protected:
  temp_dir_t dir;
  std::unique_ptr<test_support::system_log_socket> log;
  std::unique_ptr<program_t> door;

  void SetUp () override
  {
    if (!test_support::system_log_socket::available ())
      GTEST_SKIP () << "a /dev/log of the test's own needs root";
    log = std::make_unique<test_support::system_log_socket> (dir.path ());
  }

  void start (launch_t how)
  {
    how.system_log = log.get ();
    door = std::make_unique<program_t> (dir, how);
  }

  // A DOOR.SYS caller on a pseudo-terminal line, the console none.
  void start_call (const std::vector<std::string> &args = {"1"}, bool read_only = false)
  {
    dir.write ("node1/door.sys", door_sys ());
    launch_t how;
    how.args = args;
    how.line = line_t::pty;
    how.console = console_t::none;
    how.read_only_directory = read_only;
    start (how);
  }

  // The records received so far, ident "rolvan" with the process's number.
  std::vector<record_t> records ()
  {
    std::vector<record_t> out;
    for (const std::string &raw : log->take_records ()) {
      record_t r;
      std::size_t close = raw.find ('>');
      std::size_t ident = raw.find (" rolvan[");
      std::size_t text = raw.find ("]: ", ident);
      if (raw.rfind ("<", 0) == 0 && close != std::string::npos)
        r.priority = std::stoi (raw.substr (1, close - 1));
      r.text = ident == std::string::npos || text == std::string::npos ? "(no ident) " + raw
                                                                        : raw.substr (text + 3);
      out.push_back (r);
    }
    return out;
  }
};

// True when the records hold this one.
bool holds (const std::vector<record_t> &records, const record_t &r)
{
  return std::find (records.begin (), records.end (), r) != records.end ();
}

std::string listed (const std::vector<record_t> &records)
{
  std::string text;
  for (const record_t &r : records)
    text += "<" + std::to_string (r.priority) + "> " + r.text + "\n";
  return text.empty () ? "(no record)\n" : text;
}

// The stops before the game: each in the system log as an error naming the
// file or setting, on standard error, and told to the caller in one plain
// line when his line is known.
TEST_F (sysop_log, missing_control_file_on_a_stdio_call)
{
  launch_t how;
  how.args = {"3"};
  how.line = line_t::stdio;
  how.console = console_t::none;
  start (how);
  ASSERT_TRUE (door->wait_for_seen (caller, caller_told)) << door->dump (caller);
  EXPECT_EQ (door->wait_exit (), exit_t::code (2));
  std::vector<record_t> got = records ();
  EXPECT_TRUE (holds (got, {user_err, "node 3: ROLVAN3.CTL: No such file or directory"})) << listed (got);
  EXPECT_TRUE (holds (got, {user_err, "node 3: Runtime error 2"})) << listed (got);
  EXPECT_NE (door->output ().find ("ROLVAN3.CTL: No such file or directory"), std::string::npos)
      << door->output ();
}

TEST_F (sysop_log, unwritable_door_directory)
{
  dir.write ("ROLVAN1.CTL", control_file ());
  start_call ({"1"}, true);
  ASSERT_TRUE (door->wait_for_seen (caller, caller_told)) << door->dump (caller);
  EXPECT_EQ (door->wait_exit (), exit_t::code (5));
  std::vector<record_t> got = records ();
  EXPECT_TRUE (holds (got, {user_err, "node 1: Runtime error 5"})) << listed (got);
  EXPECT_TRUE (holds (got, {user_err, "node 1: rvinuse.flg: cannot be opened, locked or written"}))
      << listed (got);
}

TEST_F (sysop_log, bad_node_without_a_console)
{
  launch_t how;
  how.args = {"0"};
  how.console = console_t::none;
  start (how);
  EXPECT_EQ (door->wait_exit (), exit_t::code (4));
  EXPECT_NE (door->output ().find ("Parameters were forgotten, either enter the valid *.CTL"), std::string::npos)
      << door->output ();
  std::vector<record_t> got = records ();
  EXPECT_TRUE (holds (got, {user_err, "node 0: Parameters were forgotten, either enter the valid *.CTL"}))
      << listed (got);
  EXPECT_TRUE (holds (got, {user_err, "node 0: filename or \"/L\" for local play.  See documentation for more info."}))
      << listed (got);
}

// A configuration error's stop: the lines in the system log, the caller told.
TEST_F (sysop_log, configuration_error_stop)
{
  dir.write ("ROLVAN1.CTL", control_file ("STATUS MAYBE\r\n"));
  launch_t how;
  how.args = {"1"};
  how.line = line_t::stdio;
  how.console = console_t::none;
  start (how);
  ASSERT_TRUE (door->wait_for_seen (caller, caller_told, 15)) << door->dump (caller);
  EXPECT_EQ (door->wait_exit (15), exit_t::code (0));
  std::vector<record_t> got = records ();
  EXPECT_TRUE (holds (got, {user_err, "node 1: ERROR: Invalid parameter"})) << listed (got);
}

// A call that goes well sends nothing to the system log and tells the
// caller nothing more.
TEST_F (sysop_log, a_good_call_sends_nothing)
{
  dir.write ("ROLVAN1.CTL", control_file ());
  start_call ();
  ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
  door->type (caller, "\r");
  ASSERT_TRUE (door->wait_for_text (caller, "Please enter your selection")) << door->dump (caller);
  door->hang_up ();
  EXPECT_EQ (door->wait_exit (), exit_t::code (0));
  EXPECT_FALSE (door->seen (caller, caller_told));
  std::vector<record_t> got = records ();
  EXPECT_TRUE (got.empty ()) << listed (got);
}

// How many of the records are this one.
long count_of (const std::vector<record_t> &records, const record_t &r)
{
  return std::count (records.begin (), records.end (), r);
}

// Mistakes in the control file that the readers take as designed: one
// warning each, naming the file as the disk spells it and the line, on
// standard error, in the call log and in the system log; the call goes on.
TEST_F (sysop_log, control_file_mistakes_are_warned_of_once)
{
  dir.write ("rolvan1.ctl", "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\n"
                            "BBSTYPE DOORSYS\r\nBBSPATH NODE1\\\r\nLOGFILE node1.log\r\nTURNS twenty\r\n"
                            "MONEY 500,000\r\nINACTIVTY 60\r\nMULTINODES\r\nMAXTIME sixty\r\n");
  start_call ();
  ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
  door->hang_up ();
  EXPECT_EQ (door->wait_exit (), exit_t::code (0));
  const std::string warnings[] = {
    "rolvan1.ctl:7: TURNS twenty: not a number, read as 0",
    "rolvan1.ctl:8: MONEY 500,000: not a number, read as 0",
    "rolvan1.ctl:9: INACTIVTY 60: unknown key, ignored",
    "rolvan1.ctl:10: MULTINODES: unknown key, ignored",
    "rolvan1.ctl:11: MAXTIME sixty: not a number, read as 0",
  };
  std::vector<record_t> got = records ();
  std::string log = dir.read ("node1.log").value_or ("");
  for (const std::string &w : warnings) {
    EXPECT_EQ (count_of (got, {user_warning, "node 1: " + w}), 1) << w << "\n" << listed (got);
    EXPECT_NE (door->output ().find (w + "\n"), std::string::npos) << w << "\n" << door->output ();
    EXPECT_NE (log.find ("  Warning: " + w + "\r\n"), std::string::npos) << w << "\n" << log;
  }
  EXPECT_EQ (got.size (), std::size (warnings)) << listed (got);
}

TEST_F (sysop_log, a_log_file_that_does_not_open_is_warned_of)
{
  dir.write ("ROLVAN1.CTL", control_file ("LOGFILE logs/node1.log\r\n"));
  start_call ();
  ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
  door->hang_up ();
  EXPECT_EQ (door->wait_exit (), exit_t::code (0));
  const std::string w = "ROLVAN1.CTL:10: LOGFILE logs/node1.log: No such file or directory";
  std::vector<record_t> got = records ();
  EXPECT_TRUE (holds (got, {user_warning, "node 1: " + w})) << listed (got);
  EXPECT_NE (door->output ().find (w), std::string::npos) << door->output ();
}

// The stop for a value no row has: a line naming the file, the line and the key.
TEST_F (sysop_log, a_bad_bbstype_names_its_line)
{
  dir.write ("ROLVAN1.CTL", control_file ("BBSTYPE NONE\r\n"));
  start_call ();
  EXPECT_EQ (door->wait_exit (15), exit_t::code (0));
  std::vector<record_t> got = records ();
  EXPECT_TRUE (holds (got, {user_err, "node 1: ERROR: Invalid parameter"})) << listed (got);
  EXPECT_TRUE (holds (got, {user_err, "node 1: ROLVAN1.CTL:10: BBSTYPE NONE: not a BBS type"})) << listed (got);
  EXPECT_NE (door->output ().find ("ROLVAN1.CTL:10: BBSTYPE NONE: not a BBS type"), std::string::npos)
      << door->output ();
}

// Node 100 reads ROLVAN10.CTL, as designed, and says so.
TEST_F (sysop_log, node_100_names_its_control_file)
{
  dir.write ("ROLVAN10.CTL", control_file ());
  start_call ({"100"});
  ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
  door->hang_up ();
  EXPECT_EQ (door->wait_exit (), exit_t::code (0));
  const std::string w = "node 100: the control file is ROLVAN10.CTL (two characters of the node)";
  std::vector<record_t> got = records ();
  EXPECT_EQ (count_of (got, {user_warning, w}), 1) << listed (got);
  EXPECT_NE (door->output ().find (w), std::string::npos) << door->output ();
}

// rolvan-door refuses a node whose control file the door would not name.
TEST (door_script, refuses_a_node_above_99)
{
  temp_dir_t dir;
  dir.copy_demo ();
  for (const char *node : {"100", "0100", "250"}) {
    launch_t how;
    how.program = door_script_program ();
    how.args = {dir.path (), node, dir.path ()};
    how.console = console_t::none;
    program_t script (dir, how);
    EXPECT_EQ (script.wait_exit (), exit_t::code (2)) << node;
    EXPECT_NE (script.output ().find (std::string ("rolvan-door: node ") + node + ": the node is 1 to 99"),
               std::string::npos)
        << script.output ();
  }
}

// The in-use farewell is in the call log, with the player and the node
// that hold the game.
TEST (in_use_log, the_farewell_names_the_holder)
{
  temp_dir_t dir;
  dir.copy_demo ();
  dir.write ("ROLVAN1.CTL", control_file ("LOGFILE node1.log\r\n"));
  dir.write ("node1/door.sys", door_sys ());
  lock_holder node3 (dir.path ("rvinuse.flg"), "MARY SMITH 3\r\n");
  ASSERT_TRUE (node3.held ());
  launch_t how;
  how.args = {"1"};
  how.line = line_t::pty;
  how.console = console_t::none;
  program_t door (dir, how);
  ASSERT_TRUE (door.wait_for_seen (caller, "is being used by MARY SMITH on node  3.")) << door.dump (caller);
  EXPECT_EQ (door.wait_exit (), exit_t::code (0));
  std::string log = dir.read ("node1.log").value_or ("");
  EXPECT_NE (log.find ("  Refused: in use by MARY SMITH on node 3\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace e2e
