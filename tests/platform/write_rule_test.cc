// The one rule for every file the programs write or make, through the DOS
// layer's rewrite, append and check: a symbolic link is followed only to a
// regular file in its own directory (the link stays, its target is written);
// any other link, a device, a pipe, a socket or a directory is refused in
// words of its own, and what stood there is left as it was.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/append_file.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

const char *const link_out = " is a symbolic link out of this directory: not written";
const char *const not_regular = " is not a regular file: not written";

class write_rule_test : public ::testing::Test {
 protected:
  void SetUp () override
  {
    setenv ("ROLVAN_DRIVE_C", dir.path ().c_str (), 1);
    test_support::write_file (outside.path ("target"), "outside");
    test_support::write_file (dir.path ("beside"), "beside");
    std::filesystem::create_directory (dir.path ("data"));
    test_support::write_file (dir.path ("data/score.dat"), "below");
  }

  // What stands at a name of the directory: its type and, for a file (or
  // what a link leads to), its bytes.
  std::string state (const std::string &at) const
  {
    struct stat st;
    if (lstat (at.c_str (), &st) != 0)
      return "nothing";
    if (S_ISLNK (st.st_mode))
      return "link to " + std::filesystem::read_symlink (at).string ();
    if (S_ISREG (st.st_mode))
      return "file " + test_support::read_file (at);
    return "mode " + std::to_string (st.st_mode & S_IFMT);
  }
  // The state of every name the cases touch.
  std::string every_state () const
  {
    std::string all;
    for (const std::string &at : {outside.path ("target"), outside.path ("gone"), dir.path ("beside"),
                                  dir.path ("gone"), dir.path ("data/score.dat")})
      all += at + ": " + state (at) + "\n";
    return all;
  }

  // Checks that rewriting, appending to and checking the name each refuse it
  // with the words, leaving everything as it stood.
  void expect_refused (const std::string &name, const char *words)
  {
    const std::string before = every_state () + state (dir.path (name));
    const std::string detail = name + words;
    EXPECT_EQ (dos_rewrite_file_checked ("C:" + name, "new"), 5);
    EXPECT_EQ (dos_failure_detail (), detail);
    EXPECT_EQ (dos_append_file_checked ("C:" + name, "more"), 5);
    EXPECT_EQ (dos_failure_detail (), detail);
    EXPECT_EQ (dos_write_target_checked ("C:" + name), 5);
    EXPECT_EQ (dos_failure_detail (), detail);
    EXPECT_FALSE (dos_append_target_ok ("C:" + name));
    EXPECT_EQ (every_state () + state (dir.path (name)), before);
    for (const auto &e : std::filesystem::directory_iterator (dir.path ()))
      EXPECT_NE (e.path ().filename ().string ()[0], '.') << "a temporary file left: " << e.path ();
  }

  test_support::temp_dir dir {"rule", test_support::temp_dir::cwd::stay};
  test_support::temp_dir outside {"outside", test_support::temp_dir::cwd::stay};
};

TEST_F (write_rule_test, links_that_leave_the_directory_and_names_that_are_no_file_are_refused)
{
  // A socket bound at its name.
  const std::string socket_at = dir.path ("SOCKET");
  int s = socket (AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE (s, 0);
  sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  ASSERT_LT (socket_at.size (), sizeof addr.sun_path);
  socket_at.copy (addr.sun_path, socket_at.size ());
  ASSERT_EQ (bind (s, reinterpret_cast<sockaddr *> (&addr), sizeof addr), 0);

  struct {
    const char *name;
    std::string link_to;  // empty: made below
    const char *words;
  } cases[] = {
      {"OUT.DAT", outside.path ("target"), link_out},             // a file out of the directory
      {"BELOW.DAT", "data/score.dat", link_out},                  // a file in a directory below
      {"FIFO.DAT", outside.path ("fifo"), link_out},              // a pipe elsewhere
      {"DANGLING.DAT", outside.path ("gone"), link_out},          // nothing, out of the directory
      {"GONE.DAT", "gone", not_regular},                          // nothing, beside it
      {"CHAIN.DAT", "OUT.DAT", link_out},                         // a link beside that leaves
      {"LOOP.DAT", "LOOP.DAT", not_regular},                      // a link to itself
      {"SUBDIR", "data", not_regular},                            // a directory beside it
      {"PIPE.DAT", "", not_regular},
      {"DIR.DAT", "", not_regular},
      {"SOCKET", "", not_regular},
  };
  // Never a link to the machine's own devices: a fault of the rule would
  // replace them.
  ASSERT_EQ (mkfifo (outside.path ("fifo").c_str (), 0644), 0);
  ASSERT_EQ (mkfifo (dir.path ("PIPE.DAT").c_str (), 0644), 0);
  ASSERT_EQ (mkdir (dir.path ("DIR.DAT").c_str (), 0755), 0);
  for (const auto &c : cases) {
    if (!c.link_to.empty ()) {
      ASSERT_EQ (symlink (c.link_to.c_str (), dir.path (c.name).c_str ()), 0) << c.name;
    }
  }
  for (const auto &c : cases) {
    SCOPED_TRACE (c.name);
    expect_refused (c.name, c.words);
  }
  close (s);
}

// mknod needs root.
TEST_F (write_rule_test, a_device_node_in_the_directory_is_refused)
{
  if (geteuid () != 0)
    GTEST_SKIP () << "making a device node needs root";
  ASSERT_EQ (mknod (dir.path ("NULL.DAT").c_str (), S_IFCHR | 0666, makedev (1, 3)), 0);
  ASSERT_EQ (symlink ("NULL.DAT", dir.path ("TO-NULL.DAT").c_str ()), 0);
  expect_refused ("NULL.DAT", not_regular);
  expect_refused ("TO-NULL.DAT", not_regular);
}

// Nodes that share one file through links: the file beside the link is
// rewritten and appended to, the link stays a link.
TEST_F (write_rule_test, a_link_to_a_file_beside_it_is_followed_and_kept)
{
  ASSERT_EQ (symlink ("beside", dir.path ("rvscore.dat").c_str ()), 0);
  ASSERT_EQ (symlink ("rvscore.dat", dir.path ("second.dat").c_str ()), 0);
  ASSERT_EQ (symlink (dir.path ("beside").c_str (), dir.path ("absolute.dat").c_str ()), 0);
  EXPECT_EQ (dos_write_target_checked ("C:RVSCORE.DAT"), 0);
  EXPECT_TRUE (dos_append_target_ok ("C:RVSCORE.DAT"));
  ASSERT_EQ (dos_rewrite_file_checked ("C:RVSCORE.DAT", "new"), 0);
  EXPECT_EQ (state (dir.path ("rvscore.dat")), "link to beside");
  EXPECT_EQ (state (dir.path ("beside")), "file new");
  ASSERT_EQ (dos_append_file_checked ("C:second.dat", "+2"), 0);
  ASSERT_EQ (dos_rewrite_file_checked ("C:absolute.dat", "abs"), 0);
  ASSERT_EQ (dos_append_file_checked ("C:absolute.dat", "+3"), 0);
  EXPECT_EQ (state (dir.path ("second.dat")), "link to rvscore.dat");
  EXPECT_EQ (state (dir.path ("absolute.dat")), "link to " + dir.path ("beside"));
  EXPECT_EQ (state (dir.path ("beside")), "file abs+3");
  EXPECT_EQ (state (outside.path ("target")), "file outside");
}

// Run as root, a file made in a sysop's door directory is his, not root's; a
// file rewritten keeps its owner.
TEST_F (write_rule_test, as_root_new_files_take_the_directorys_owner)
{
  if (geteuid () != 0)
    GTEST_SKIP () << "giving files away needs root";
  ASSERT_EQ (chown (dir.path ().c_str (), 4242, 4343), 0);
  ASSERT_EQ (chown (dir.path ("beside").c_str (), 5151, 5252), 0);
  ASSERT_EQ (dos_rewrite_file_checked ("C:NEW.DAT", "x"), 0);
  ASSERT_EQ (dos_append_file_checked ("C:NEW.LOG", "x"), 0);
  ASSERT_EQ (dos_rewrite_file_checked ("C:beside", "y"), 0);
  ASSERT_EQ (dos_make_directory_checked ("C:NEW.D"), 0);
  dos_lock_file lock;
  ASSERT_EQ (lock.take ("C:NEW.LCK", "ME 1\r\n"), lock_result::taken);
  struct {
    const char *name;
    uid_t uid;
    gid_t gid;
  } cases[] = {{"NEW.DAT", 4242, 4343}, {"NEW.LOG", 4242, 4343}, {"NEW.LCK", 4242, 4343},
               {"NEW.D", 4242, 4343},
               {"beside", 5151, 5252}};
  for (const auto &c : cases) {
    struct stat st;
    ASSERT_EQ (stat (dir.path (c.name).c_str (), &st), 0) << c.name;
    EXPECT_EQ (st.st_uid, c.uid) << c.name;
    EXPECT_EQ (st.st_gid, c.gid) << c.name;
  }
  EXPECT_EQ (lock.remove (), 0);
}

}  // namespace
