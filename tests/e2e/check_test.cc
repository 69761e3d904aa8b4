// rolvan --check and rolvan-door --check on door directories good and bad:
// one line per finding, exit 0 with no error and 1 with any, and nothing in
// the directory changed by the check.
#include "tests/e2e/harness.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/system_log_socket.h"

namespace e2e {
namespace {

struct check_run {
  exit_t end;
  std::string output;
};

// Runs rolvan --check with the arguments in the directory, no console, no line.
check_run run_check (const temp_dir_t &dir, std::vector<std::string> args,
                     const test_support::system_log_socket *log = nullptr, bool read_only = false)
{
  launch_t how;
  how.args = std::move (args);
  how.console = console_t::none;
  how.system_log = log;
  how.read_only_directory = read_only;
  program_t check (dir, how);
  check_run run;
  run.end = check.wait_exit ();
  run.output = check.output ();
  return run;
}

// Every file of the directory and its bytes.
std::map<std::string, std::string> contents (const temp_dir_t &dir)
{
  std::map<std::string, std::string> files;
  for (const std::string &name : dir.list ())
    files[name] = std::filesystem::is_regular_file (dir.path (name)) ? dir.read (name).value_or ("")
                                                                     : "(not a file)";
  return files;
}

// The control file of the demo with one line replaced (or added at the end).
std::string demo_control_with (const temp_dir_t &dir, const std::string &key, const std::string &line)
{
  std::string text = *dir.read ("ROLVAN1.CTL");
  std::size_t at = text.find ("\n" + key + " ");
  if (at == std::string::npos)
    return text + line + "\r\n";
  std::size_t end = text.find ('\n', at + 1);
  return text.substr (0, at + 1) + line + "\r" + text.substr (end);
}

TEST (door_check, a_good_door_directory_is_all_ok_and_left_as_it_was)
{
  temp_dir_t dir;
  dir.copy_demo ();
  dir.write ("rvscore.dat", std::string (2 * 63, 'x'));
  const auto before = contents (dir);
  check_run run = run_check (dir, {"--check", "1"});
  EXPECT_EQ (run.end, exit_t::code (0)) << run.output;
  EXPECT_NE (run.output.find ("ok: ROLVAN1.CTL: every key read\n"), std::string::npos) << run.output;
  EXPECT_NE (run.output.find ("ok: rvscore.dat: 2 records\n"), std::string::npos) << run.output;
  EXPECT_NE (run.output.find ("ok: rvinuse.flg: "), std::string::npos) << run.output;
  EXPECT_EQ (run.output.find ("error: "), std::string::npos) << run.output;
  EXPECT_EQ (contents (dir), before);
}

// Each fault of a door directory named on an error line, exit 1, and the
// directory unchanged.
TEST (door_check, each_fault_is_an_error_line_and_exit_1)
{
  struct fault_case {
    const char *what;
    void (*make) (const temp_dir_t &dir);
    const char *line;
  };
  const fault_case cases[] = {
    {"a number that is none",
     [] (const temp_dir_t &d) { d.write ("ROLVAN1.CTL", demo_control_with (d, "TURNS", "TURNS twenty")); },
     "error: ROLVAN1.CTL:"},
    {"an unknown key",
     [] (const temp_dir_t &d) { d.write ("ROLVAN1.CTL", demo_control_with (d, "INACTIVTY", "INACTIVTY 60")); },
     ": INACTIVTY 60: unknown key, ignored\n"},
    {"a short rvscore.dat",
     [] (const temp_dir_t &d) { d.write ("rvscore.dat", std::string (100, 'x')); },
     "error: rvscore.dat: 100 bytes, not whole records of 63\n"},
    {"a torn rvhof.dat",
     [] (const temp_dir_t &d) { d.write ("rvhof.dat", std::string (64, 'x')); },
     "error: rvhof.dat: 64 bytes, not whole records of 63\n"},
    {"two control files differing in case",
     [] (const temp_dir_t &d) { d.write ("ROLVAN1.ctl", *d.read ("ROLVAN1.CTL")); },
     " differ only in case"},
    {"no control file",
     [] (const temp_dir_t &d) { d.remove ("ROLVAN1.CTL"); },
     "error: ROLVAN1.CTL: No such file or directory\n"},
    {"MULTINODE on another node only",
     [] (const temp_dir_t &d) { d.write ("ROLVAN2.CTL", *d.read ("ROLVAN1.CTL") + "MULTINODE\r\n"); },
     "error: ROLVAN2.CTL: MULTINODE set, while ROLVAN1.CTL does not"},
    {"a bulletin the program may not write (a directory)",
     [] (const temp_dir_t &d) {
       d.write ("ROLVAN1.CTL", demo_control_with (d, "JSONBUL", "JSONBUL standings"));
       d.write ("standings/x", "");
     },
     "error: standings: "},
  };
  for (const fault_case &c : cases) {
    SCOPED_TRACE (c.what);
    temp_dir_t dir;
    dir.copy_demo ();
    c.make (dir);
    const auto before = contents (dir);
    check_run run = run_check (dir, {"--check", "1"});
    EXPECT_EQ (run.end, exit_t::code (1)) << run.output;
    EXPECT_NE (run.output.find (c.line), std::string::npos) << run.output;
    EXPECT_EQ (contents (dir), before);
  }
}

// A directory the BBS's user may not write: every file a call writes named.
TEST (door_check, an_unwritable_directory_names_each_file)
{
  if (!test_support::system_log_socket::available ())
    GTEST_SKIP () << "a read-only directory of the test's own needs root";
  temp_dir_t dir;
  dir.copy_demo ();
  test_support::system_log_socket log (dir.path ());
  check_run run = run_check (dir, {"--check", "1"}, &log, true);
  EXPECT_EQ (run.end, exit_t::code (1)) << run.output;
  for (const char *name : {"rvinuse.flg", "rvdata.lck", "rvscore.dat", "rvhof.dat"})
    EXPECT_NE (run.output.find (std::string ("error: ") + name + ": "), std::string::npos)
        << name << "\n" << run.output;
}

TEST (door_check, rolvan_door_checks_in_the_door_directory)
{
  temp_dir_t dir;
  dir.copy_demo ();
  temp_dir_t elsewhere;
  launch_t how;
  how.program = door_script_program ();
  how.args = {"--check", dir.path (), "1"};
  how.console = console_t::none;
  how.env = {{"ROLVAN", door_program ()}};
  program_t check (elsewhere, how);
  EXPECT_EQ (check.wait_exit (), exit_t::code (0)) << check.output ();
  EXPECT_NE (check.output ().find ("ok: ROLVAN1.CTL: every key read\n"), std::string::npos)
      << check.output ();

  dir.write ("rvscore.dat", "short");
  program_t bad (elsewhere, how);
  EXPECT_EQ (bad.wait_exit (), exit_t::code (1)) << bad.output ();
}

// With a drop file given, it is read as a call reads it; a missing one is an error.
TEST (door_check, the_drop_file_given_is_read)
{
  temp_dir_t dir;
  dir.copy_demo ();
  dir.write ("ROLVAN1.CTL", demo_control_with (dir, "BBSTYPE", "BBSTYPE DOOR32"));
  temp_dir_t drop;
  drop.write ("DOOR32.SYS", *dir.read ("samples/DOOR32.SYS"));
  temp_dir_t empty;
  launch_t how;
  how.program = door_script_program ();
  how.console = console_t::none;
  how.env = {{"ROLVAN", door_program ()}};
  how.args = {"--check", dir.path (), "1", drop.path ()};
  program_t good (dir, how);
  EXPECT_EQ (good.wait_exit (), exit_t::code (0)) << good.output ();
  EXPECT_NE (good.output ().find ("ok: DOOR32.SYS: read"), std::string::npos) << good.output ();

  how.args = {"--check", dir.path (), "1", empty.path ()};
  program_t missing (dir, how);
  EXPECT_EQ (missing.wait_exit (), exit_t::code (1)) << missing.output ();
  EXPECT_NE (missing.output ().find ("error: DOOR32.SYS: "), std::string::npos) << missing.output ();
}

// A serial call (DOOR32.SYS) under the internal driver: the caller's line
// its setting names, looked at as the door would be started; a port beyond
// the driver as a call decides it.
TEST (door_check, the_callers_line_is_looked_at)
{
  struct line_case {
    const char *port;
    const char *setting;
    int code;
    const char *line;
  };
  const line_case cases[] = {
    {"1", "/nonexistent", 1, "error: ROLVAN_COM1=/nonexistent: No such file or directory\n"},
    {"1", "ROLVAN1.CTL", 1, "error: ROLVAN_COM1=ROLVAN1.CTL: not a character device\n"},
    {"1", "/dev/null", 0, "ok: COM1: /dev/null\n"},
    {"1", "fd:99", 1,
     "error: ROLVAN_COM1=fd:99: descriptor 99 is not open (the BBS must pass it to the door)\n"},
    {"1", "fd:x", 1, "error: ROLVAN_COM1=fd:x: not a descriptor number\n"},
    {"1", "listen:0", 0, "ok: COM1: the first caller on loopback port 0, speaking telnet\n"},
    {"5", "/dev/null", 1,
     "error: COM5 is beyond the internal driver: INTERNAL in ROLVAN1.CTL reaches COM1-COM4 only (remove it for FOSSIL)\n"},
  };
  temp_dir_t dir;
  dir.copy_demo ();
  dir.write ("ROLVAN1.CTL", demo_control_with (dir, "BBSTYPE", "BBSTYPE DOOR32") + "INTERNAL\r\n");
  for (const line_case &c : cases) {
    SCOPED_TRACE (c.setting);
    temp_dir_t drop;
    drop.write ("DOOR32.SYS", "1\r\n" + std::string (c.port)
                                  + "\r\n38400\r\nRolvan Demo BBS\r\n1\r\nJane Doe\r\njdoe\r\n50\r\n60\r\n1\r\n1\r\n");
    launch_t how;
    how.program = door_script_program ();
    how.console = console_t::none;
    how.env = {{"ROLVAN", door_program ()}, {"ROLVAN_COM" + std::string (c.port), c.setting}};
    how.args = {"--check", dir.path (), "1", drop.path ()};
    program_t check (dir, how);
    EXPECT_EQ (check.wait_exit (), exit_t::code (c.code)) << check.output ();
    EXPECT_NE (check.output ().find (c.line), std::string::npos) << check.output ();
  }
}

// With LEAGUE: each address, the mailer's directories and league/, what the
// league lacks, and a warning (exit 0 all the same) for a control file with
// a secret that others may read; the secret itself is never printed.
TEST (door_check, the_league_keys_are_looked_at)
{
  struct league_case {
    const char *what;
    std::string lines;        // beyond the member's own
    bool remove_inbound;
    const char *league_file;  // what league/ is instead of a directory (nullptr: missing)
    std::filesystem::perms mode;
    int code;
    std::vector<std::string> want;
    std::vector<std::string> not_want;
  };
  const std::string member = "LEAGUE Rolvan League\r\nLEAGUEADDR 21:1/101\r\n"
                             "LEAGUEKEY 21:1/100 hub-secret-word\r\n";
  const std::string hub = "LEAGUEHUB 21:1/100\r\n";
  using std::filesystem::perms;
  const perms own_only = perms::owner_read | perms::owner_write;
  const league_case cases[] = {
    {"a good member", member + hub, false, nullptr, own_only, 0,
     {"ok: LEAGUEADDR 21:1/101: an address\n", "ok: LEAGUEHUB 21:1/100: an address\n",
      "ok: LEAGUEKEY 21:1/100: an address and a secret\n", "ok: LEAGUEOUT /", "ok: LEAGUEIN /",
      "ok: league: the league's files, may be written\n"},
     {"warning: ", "error: "}},
    {"a good hub", member + "LEAGUEHUB 21:1/101\r\nLEAGUEMEMBER 21:1/100\r\n", false, nullptr, own_only, 0,
     {"ok: LEAGUEMEMBER 21:1/100: an address\n"}, {"warning: ", "error: "}},
    {"a control file others may read", member + hub, false, nullptr, own_only | perms::others_read, 0,
     {"warning: ROLVAN1.CTL: holds a LEAGUEKEY and is readable by others"}, {"error: "}},
    {"a bad address", member + "LEAGUEHUB 21:1\r\n", false, nullptr, own_only, 1,
     {": LEAGUEHUB 21:1: not an address zone:net/node\n", "error: ROLVAN1.CTL: LEAGUEHUB is missing\n"}, {}},
    {"a bad key's address", member + hub + "LEAGUEKEY 21:1/x other-secret-word\r\n", false, nullptr, own_only, 1,
     {": LEAGUEKEY (secret not shown): not an address zone:net/node\n"}, {"warning: "}},
    {"a refused key's line others may read",
     "LEAGUE Rolvan League\r\nLEAGUEADDR 21:1/101\r\n" + hub + "LEAGUEKEY 21:1/x other-secret-word\r\n", false,
     nullptr, own_only | perms::others_read, 1,
     {"warning: ROLVAN1.CTL: holds a LEAGUEKEY and is readable by others",
      "error: ROLVAN1.CTL: no LEAGUEKEY for the hub 21:1/100\n"}, {}},
    {"a missing LEAGUEIN", member + hub, true, nullptr, own_only, 1,
     {"error: LEAGUEIN /", "No such file or directory\n"}, {"ok: LEAGUEIN"}},
    {"league/ a file", member + hub, false, "league", own_only, 1,
     {"error: league: not a directory (the league's files)\n"}, {}},
  };
  for (const league_case &c : cases) {
    SCOPED_TRACE (c.what);
    temp_dir_t dir;
    dir.copy_demo ();
    temp_dir_t mailer;
    mailer.write ("outbound/x", "");
    mailer.write ("inbound/x", "");
    if (c.remove_inbound)
      std::filesystem::remove_all (mailer.path ("inbound"));
    if (c.league_file)
      dir.write ("league", c.league_file);
    dir.write ("ROLVAN1.CTL", *dir.read ("ROLVAN1.CTL") + c.lines + "LEAGUEOUT " + mailer.path ("outbound")
                                  + "\r\nLEAGUEIN " + mailer.path ("inbound") + "\r\n");
    std::filesystem::permissions (dir.path ("ROLVAN1.CTL"), c.mode);
    const auto before = contents (dir);
    check_run run = run_check (dir, {"--check", "1"});
    EXPECT_EQ (run.end, exit_t::code (c.code)) << run.output;
    for (const std::string &line : c.want)
      EXPECT_NE (run.output.find (line), std::string::npos) << line << "\n" << run.output;
    for (const std::string &line : c.not_want)
      EXPECT_EQ (run.output.find (line), std::string::npos) << line << "\n" << run.output;
    EXPECT_EQ (run.output.find ("secret-word"), std::string::npos) << run.output;
    EXPECT_EQ (contents (dir), before);
  }
}

}  // namespace
}  // namespace e2e
