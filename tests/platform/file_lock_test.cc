// Lock files against holders in other processes: held, killed, replaced,
// and names that are no regular file.
#include "platform/file_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos_file.h"
#include "tests/support/files.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs dos_lock_file on files in a temporary directory that stands in for drive C:, with the
// competing lock held by a forked child or a lock_holder. Each test names a file twice: as a DOS
// name given to take, and as a host path through path and contents, so the lock's own answers are
// checked against what is on the disk. A take ends in taken, held, not_a_file or failed. After
// taken, remove deletes the file while release leaves it in place.
class file_lock_test : public ::testing::Test {
 protected:
  // The last argument overwrites a value inherited from the environment, so C: names resolve
  // inside this test's directory, which the fixture has already built by now.
  void SetUp () override { setenv ("ROLVAN_DRIVE_C", dir.path ().c_str (), 1); }

  std::string path (const std::string &name) const { return dir.path (name); }
  std::string contents (const std::string &name) const { return test_support::read_file (path (name)); }

  test_support::temp_dir dir {"lock", test_support::temp_dir::cwd::stay};
};

TEST_F (file_lock_test, a_lock_is_taken_held_against_others_and_removed)
{
  dos_lock_file mine;
  ASSERT_EQ (mine.take ("C:NODE.LCK", "MINE 1\r\n"), lock_result::taken);
  EXPECT_TRUE (mine.held ());

  // Another process finds it held and reads who holds it. (Reading the file
  // here first would give the lock up: closing any descriptor of a file ends
  // the process's locks on it.)
  pid_t child = fork ();
  if (child == 0) {
    dos_lock_file other;
    // Record locks do not pass through fork, so the child competes as a stranger although it has a
    // copy of mine. The test needs its own dos_lock_file here, since the copied one already counts
    // as held.
    bool ok = other.take ("C:NODE.LCK", "OTHER 2\r\n") == lock_result::held
              && other.holder_text () == "MINE 1\r\n" && !other.held ();
    // _exit skips destructors and exit handlers, so the child does not run the fixture's cleanup
    // on the directory its parent still uses.
    _exit (ok ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ (waitpid (child, &status, 0), child);
  EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
  EXPECT_EQ (contents ("NODE.LCK"), "MINE 1\r\n");

  EXPECT_EQ (mine.remove (), 0);
  EXPECT_FALSE (mine.held ());
  EXPECT_FALSE (std::filesystem::exists (path ("NODE.LCK")));
}

TEST_F (file_lock_test, a_file_whose_holder_is_gone_is_taken_over)
{
  struct {
    const char *what;
    bool killed;
  } cases[] = {{"holder killed", true}, {"holder ended", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    // One object serves both takes of a case: a take that ended in held leaves it fit to try
    // again.
    dos_lock_file mine;
    {
      // This text has 28 bytes and the taker's has 8. A takeover that wrote over it without
      // cutting the file would leave 20 old bytes behind, which the contents check below would
      // show.
      lock_holder holder (path ("NODE.LCK"), "A LONGER TEXT THAN MINE 17\r\n");
      ASSERT_TRUE (holder.held ());
      ASSERT_EQ (mine.take ("C:NODE.LCK", "MINE 1\r\n"), lock_result::held);
      EXPECT_EQ (mine.holder_text (), "A LONGER TEXT THAN MINE 17\r\n");
      if (c.killed)
        holder.kill ();
    }
    // The lower-case name must find the existing NODE.LCK; contents then reads the upper-case
    // name, so a second file beside it would not pass.
    ASSERT_EQ (mine.take ("C:node.lck", "MINE 1\r\n"), lock_result::taken);
    EXPECT_EQ (contents ("NODE.LCK"), "MINE 1\r\n");
    EXPECT_EQ (mine.remove (), 0);
  }
}

TEST_F (file_lock_test, a_taker_that_waits_gets_the_file_when_its_holder_lets_go)
{
  lock_holder holder (path ("DATA.LCK"), "HOLDER 3\r\n");
  ASSERT_TRUE (holder.held ());
  dos_lock_file mine;
  // Not told to wait, or its time up: the holder's text. A wait longer than
  // the taker's rounds of retrying still ends in the holder's text.
  for (int wait_ms : {0, 50, 3000}) {
    EXPECT_EQ (mine.take ("C:DATA.LCK", "MINE 1\r\n", wait_ms), lock_result::held) << wait_ms;
    EXPECT_EQ (mine.holder_text (), "HOLDER 3\r\n");
  }

  // The holder lets go while the taker waits.
  std::promise<void> waiting;
  // The future of std::async waits for its thread when destroyed, so a take that missed the
  // release would hold the test for up to its 60 seconds.
  std::future<lock_result> taken = std::async (std::launch::async, [&] {
    // Set just before take, so let_go may come before or during the wait. Both orders must end in
    // taken.
    waiting.set_value ();
    return mine.take ("C:DATA.LCK", "MINE 1\r\n", 60000);
  });
  waiting.get_future ().wait ();
  holder.let_go ();
  EXPECT_EQ (taken.get (), lock_result::taken);
  EXPECT_EQ (contents ("DATA.LCK"), "MINE 1\r\n");
  mine.release ();
  EXPECT_EQ (contents ("DATA.LCK"), "MINE 1\r\n");
}

TEST_F (file_lock_test, a_file_made_anew_by_someone_else_is_not_removed)
{
  dos_lock_file mine;
  ASSERT_EQ (mine.take ("C:NODE.LCK", "MINE 1\r\n"), lock_result::taken);
  // Deleted by hand, and another node made its own.
  ASSERT_EQ (unlink (path ("NODE.LCK").c_str ()), 0);
  // The name now leads to a different file from the one mine has locked. The remove below must
  // tell them apart, keep the new file and still return 0.
  test_support::write_file (path ("NODE.LCK"), "OTHER 2\r\n");
  EXPECT_EQ (mine.remove (), 0);
  EXPECT_EQ (contents ("NODE.LCK"), "OTHER 2\r\n");
}

TEST_F (file_lock_test, names_that_are_no_regular_file_are_neither_followed_nor_read)
{
  test_support::write_file (path ("target"), "TARGET 5\r\n");
  ASSERT_EQ (std::filesystem::create_directory (path ("sub")), true);
  // A take that opened these blindly could hang: /dev/zero has no end, and opening a pipe for
  // reading waits for a writer. SUB needs no make because the directory exists already.
  struct {
    const char *name;
    // Returns void because the ASSERT macros return from the function they stand in; a failure
    // leaves the lambda, not the test.
    void (*make) (const std::string &at);
  } cases[] = {
      {"LINK.LCK", [] (const std::string &at) { ASSERT_EQ (symlink ("target", at.c_str ()), 0); }},
      {"DANGLING.LCK", [] (const std::string &at) { ASSERT_EQ (symlink ("gone/x", at.c_str ()), 0); }},
      {"DEVICE.LCK", [] (const std::string &at) { ASSERT_EQ (symlink ("/dev/zero", at.c_str ()), 0); }},
      {"PIPE.LCK", [] (const std::string &at) { ASSERT_EQ (mkfifo (at.c_str (), 0644), 0); }},
      {"SUB", [] (const std::string &) {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.name);
    c.make (path (c.name));
    dos_lock_file lock;
    EXPECT_EQ (lock.take (std::string ("C:") + c.name, "MINE 1\r\n"), lock_result::not_a_file);
    EXPECT_FALSE (lock.held ());
    EXPECT_EQ (lock.holder_text (), "");
  }
  // Following LINK.LCK would have changed this text, and following DANGLING.LCK would need a
  // directory that must still be absent.
  EXPECT_EQ (contents ("target"), "TARGET 5\r\n");
  EXPECT_FALSE (std::filesystem::exists (path ("gone")));

  dos_lock_file lock;
  // A missing directory is failed, not not_a_file, and the detail repeats the DOS name as the
  // caller gave it, not the host path.
  EXPECT_EQ (lock.take ("C:NODIR\\NODE.LCK", "MINE 1\r\n"), lock_result::failed);
  EXPECT_EQ (lock.error (), 3);
  EXPECT_EQ (dos_failure_detail (), "C:NODIR\\NODE.LCK: No such file or directory");
}

}  // namespace
