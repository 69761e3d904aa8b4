// Names that lead to something other than a file where the door reads or
// writes one: /dev/zero, a pipe nobody writes or reads, a file far too long,
// as the drop file, the control file and the log, and a data file linked out
// of the door's directory. Each start ends within seconds with its message,
// or plays on without the log.
#include "tests/e2e/harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/files.h"

namespace e2e {
namespace {

// Each setting ends in CR LF, the last one too, so a caller can append a further line to the
// result, as the log test does with LOGFILE. The default fits the DOOR.SYS text below.
std::string control (const std::string &bbs_type = "DOORSYS")
{
  return "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\nBBSTYPE " + bbs_type
         + "\r\nTURNS 20\r\nMONEY 500000\r\n";
}

const char *const door_sys =
    "COM1:\r\n2400\r\n8\r\n1\r\n2400\r\nY\r\nY\r\nY\r\nY\r\nMary Smith\r\nSpringfield\r\n"
    "555\r\n555\r\npw\r\n50\r\n1\r\n01-01-26\r\n3600\r\n60\r\nGR\r\n";

// What stands at a name.
enum class kind_t { dev_zero, fifo, too_long };
const char *name_of (kind_t k)
{
  return k == kind_t::dev_zero ? "/dev/zero" : k == kind_t::fifo ? "a pipe" : "a file over 64 KB";
}

// The ASSERT macros return from this function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to end the test when planting fails.
void plant (const temp_dir_t &dir, const std::string &name, kind_t k)
{
  // symlink and mkfifo fail with EEXIST on a name already taken, and the tests have often written
  // a good file there first.
  dir.remove (name);
  switch (k) {
  case kind_t::dev_zero: ASSERT_EQ (symlink ("/dev/zero", dir.path (name).c_str ()), 0); break;
  case kind_t::fifo: ASSERT_EQ (mkfifo (dir.path (name).c_str (), 0644), 0); break;
  // 65537 bytes, one more than 64 KB. This is a regular file, so it tests the length limit and not
  // the kind of file.
  case kind_t::too_long: dir.write (name, std::string (64 * 1024 + 1, ';')); break;
  }
}

struct start_case {
  const char *bbs_type;
  const char *file;     // the name planted
  kind_t kind;
  int code;             // the exit code
  const char *message;  // on the console
};

const start_case start_cases[] = {
  {"DOORSYS", "DOOR.SYS", kind_t::dev_zero, 0, "ERROR: Cannot load DOOR.SYS"},
  {"DOORSYS", "DOOR.SYS", kind_t::fifo, 0, "ERROR: Cannot load DOOR.SYS"},
  {"DOORSYS", "DOOR.SYS", kind_t::too_long, 0, "ERROR: Cannot load DOOR.SYS"},
  {"PCB14", "PCBoard.Sys", kind_t::dev_zero, 0, "ERROR: ... Unable to open pcboard.sys file..."},
  {"PCB14", "PCBoard.Sys", kind_t::fifo, 0, "ERROR: ... Unable to open pcboard.sys file..."},
  {"DOORSYS", "ROLVAN1.CTL", kind_t::dev_zero, 5, "Runtime error 5"},
  {"DOORSYS", "ROLVAN1.CTL", kind_t::fifo, 5, "Runtime error 5"},
  {"DOORSYS", "ROLVAN1.CTL", kind_t::too_long, 5, "Runtime error 5"},
};

TEST (non_regular_files, drop_and_control_files_that_are_no_files_end_with_their_messages)
{
  for (const auto &c : start_cases) {
    SCOPED_TRACE (std::string (c.file) + " as " + name_of (c.kind));
    temp_dir_t dir;
    dir.write ("ROLVAN1.CTL", control (c.bbs_type));
    dir.write ("DOOR.SYS", door_sys);
    // Planting comes after both good files are written, so just the one named in the case is
    // spoilt. A PCB14 case leaves DOOR.SYS in place and plants the name that its BBSTYPE reads.
    ASSERT_NO_FATAL_FAILURE (plant (dir, c.file, c.kind));
    launch_t how;
    how.args = {"1"};
    how.line = line_t::pty;
    program_t door (dir, how);
    // A door that blocked opening the pipe, or read /dev/zero without end, would not exit in time
    // and would fail here.
    EXPECT_EQ (door.wait_exit (5), exit_t::code (c.code)) << door.dump (console);
    EXPECT_TRUE (door.seen (console, c.message)) << door.dump (console);
    // The message belongs on the sysop's console; the caller's line must stay silent.
    EXPECT_EQ (door.caller_bytes (), "");
    EXPECT_FALSE (dir.exists ("rvinuse.flg"));
  }
}

TEST (non_regular_files, a_log_that_is_no_file_is_not_used)
{
  for (kind_t k : {kind_t::dev_zero, kind_t::fifo}) {
    SCOPED_TRACE (name_of (k));
    temp_dir_t dir;
    dir.copy_demo ();
    dir.write ("ROLVAN1.CTL", control () + "LOGFILE node1.log\r\n");
    dir.write ("DOOR.SYS", door_sys);
    ASSERT_NO_FATAL_FAILURE (plant (dir, "node1.log", k));
    launch_t how;
    how.args = {"1"};
    how.line = line_t::pty;
    how.console = console_t::named;
    program_t door (dir, how);
    ASSERT_TRUE (door.wait_for_text (caller, "Press ENTER")) << door.dump (caller);
    EXPECT_TRUE (door.wait_for_output ("LOGFILE node1.log: node1.log is ")) << door.output ();
    EXPECT_TRUE (door.wait_for_output (": not written; no call log is kept")) << door.output ();
    door.hang_up ();
    EXPECT_EQ (door.wait_exit (), exit_t::code (0)) << door.dump (console);
    struct stat st;
    ASSERT_EQ (lstat (dir.path ("node1.log").c_str (), &st), 0);
    EXPECT_EQ (k == kind_t::fifo, S_ISFIFO (st.st_mode));
  }
}

// A new player's first visit to the machine: one spin of 1000, then 0 to
// leave it, which saves him.
void play_a_spin (program_t &door)
{
  ASSERT_TRUE (door.wait_for_text (caller, "Press ENTER")) << door.dump (caller);
  door.type (caller, "\r");
  ASSERT_TRUE (door.wait_for_text (caller, "Please enter your selection")) << door.dump (caller);
  door.type (caller, "p");
  ASSERT_TRUE (door.wait_for_text (caller, "to last you until next monday.")) << door.dump (caller);
  door.type (caller, "\r");
  ASSERT_TRUE (door.wait_for_text (caller, "Your Bet (0=Quit)")) << door.dump (caller);
  door.type (caller, "1000\r");
  ASSERT_TRUE (door.wait_for_text (caller, "Turn 2 of")) << door.dump (caller);
  door.type (caller, "0\r");
}

// rvscore.dat planted as a link out of the door's directory: to nothing, the
// first load's new file is refused; to a player file elsewhere, it is read
// and the save after a spin is refused. Either way the game stops with
// run-time error 5 naming the file, and nothing out there is written.
TEST (non_regular_files, a_data_file_linked_out_of_the_directory_is_never_written)
{
  // Two entries as a new rvscore.dat begins: the all-time and last week's tops.
  const std::string golden = test_support::read_file (std::string (ROLVAN_SOURCE_DIR)
                                                      + "/tests/e2e/golden/rvscore.dat");
  ASSERT_GE (golden.size (), 2 * 63u);
  const std::string fresh = golden.substr (63, 63) + golden.substr (63, 63);
  for (bool target_there : {false, true}) {
    SCOPED_TRACE (target_there ? "to a player file" : "to nothing");
    temp_dir_t dir, outside;
    dir.copy_demo ();
    dir.write ("ROLVAN1.CTL", control ());
    dir.write ("DOOR.SYS", door_sys);
    if (target_there)
      outside.write ("rvscore.dat", fresh);
    ASSERT_EQ (symlink (outside.path ("rvscore.dat").c_str (), dir.path ("rvscore.dat").c_str ()), 0);
    launch_t how;
    how.args = {"1"};
    how.line = line_t::pty;
    program_t door (dir, how);
    if (target_there) {
      ASSERT_NO_FATAL_FAILURE (play_a_spin (door));
    }
    EXPECT_EQ (door.wait_exit (), exit_t::code (5)) << door.dump (console);
    EXPECT_TRUE (door.seen (console, "Runtime error 5")) << door.dump (console);
    EXPECT_TRUE (door.seen (console, "rvscore.dat is a symbolic link out of this directory: not written"))
        << door.dump (console);
    EXPECT_EQ (outside.read ("rvscore.dat"), target_there ? std::optional<std::string> (fresh) : std::nullopt);
    EXPECT_EQ (outside.list ().size (), target_there ? 1u : 0u);
    struct stat st;
    ASSERT_EQ (lstat (dir.path ("rvscore.dat").c_str (), &st), 0);
    EXPECT_TRUE (S_ISLNK (st.st_mode));
  }
}

// The bulletins (the web page and JSON too) planted as a link out of the
// door's directory and as a pipe: each save names them on standard error and
// in the call log, writes none, and the caller plays on and leaves as usual.
TEST (non_regular_files, a_bulletin_that_leaves_the_directory_is_named_and_the_game_goes_on)
{
  temp_dir_t dir, outside;
  dir.copy_demo ();
  dir.write ("ROLVAN1.CTL",
             control () + "ANSBUL slotbul.ans\r\nASCBUL slotbul.asc\r\nHTMLBUL slotbul.htm\r\n"
                          "JSONBUL slotbul.json\r\nLOGFILE node1.log\r\n");
  dir.write ("DOOR.SYS", door_sys);
  outside.write ("bulletin", "someone else's");
  ASSERT_EQ (symlink (outside.path ("bulletin").c_str (), dir.path ("slotbul.ans").c_str ()), 0);
  ASSERT_EQ (mkfifo (dir.path ("slotbul.asc").c_str (), 0644), 0);
  outside.write ("page", "someone else's page");
  ASSERT_EQ (symlink (outside.path ("page").c_str (), dir.path ("slotbul.htm").c_str ()), 0);
  ASSERT_EQ (mkfifo (dir.path ("slotbul.json").c_str (), 0644), 0);
  launch_t how;
  how.args = {"1"};
  how.line = line_t::pty;
  how.console = console_t::named;
  program_t door (dir, how);
  ASSERT_NO_FATAL_FAILURE (play_a_spin (door));
  ASSERT_TRUE (door.wait_for_text (caller, "turns left today")) << door.dump (caller);
  const char *const named[] = {"slotbul.ans is a symbolic link out of this directory: not written",
                               "slotbul.asc is not a regular file: not written",
                               "slotbul.htm is a symbolic link out of this directory: not written",
                               "slotbul.json is not a regular file: not written"};
  for (const char *words : named)
    EXPECT_TRUE (door.wait_for_output (words)) << door.output ();
  door.type (caller, "q");
  ASSERT_TRUE (door.wait_for_text (caller, "View Top Scores for this week [Y/n]?")) << door.dump (caller);
  door.type (caller, "n");
  ASSERT_TRUE (door.wait_for_text (caller, "View Weekly Top Winners [Y/n]?")) << door.dump (caller);
  door.type (caller, "n");
  ASSERT_TRUE (door.wait_for_text (caller, "Press ENTER to return to Rolvan Demo BBS")) << door.dump (caller);
  door.type (caller, "\r");
  EXPECT_EQ (door.wait_exit (), exit_t::code (0)) << door.dump (console);
  const std::string log = dir.read ("node1.log").value_or ("");
  for (const char *words : named)
    EXPECT_NE (log.find (std::string ("ERROR: ") + words), std::string::npos) << log;
  EXPECT_EQ (outside.read ("bulletin"), "someone else's");
  EXPECT_EQ (outside.read ("page"), "someone else's page");
  EXPECT_EQ (outside.list (), (std::vector<std::string> {"bulletin", "page"}));
  struct stat st;
  ASSERT_EQ (lstat (dir.path ("slotbul.asc").c_str (), &st), 0);
  EXPECT_TRUE (S_ISFIFO (st.st_mode));
  ASSERT_EQ (lstat (dir.path ("slotbul.json").c_str (), &st), 0);
  EXPECT_TRUE (S_ISFIFO (st.st_mode));
  EXPECT_EQ (dir.read ("rvscore.dat").value_or ("").size (), 3 * 63u);
}

}  // namespace
}  // namespace e2e
