// DOS names, DOS error codes, text lines, record files and whole-file
// rewrites, on a scratch directory mapped as drive C.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/append_file.h"
#include "platform/dos_file.h"
#include "platform/host/host.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

class dos_file_test : public ::testing::Test {
 protected:
  void SetUp () override
  {
    setenv ("ROLVAN_DRIVE_C", dir.c_str (), 1);
    unsetenv ("ROLVAN_DRIVE_D");
  }
  void make_file (const std::string &rel, const std::string &bytes)
  {
    test_support::write_file (dir + "/" + rel, bytes);
  }
  void make_dir (const std::string &rel) { ASSERT_EQ (mkdir ((dir + "/" + rel).c_str (), 0755), 0); }
  std::string contents (const std::string &rel) { return test_support::read_file (dir + "/" + rel); }
  std::set<std::string> listing (const std::string &rel = ".")
  {
    std::set<std::string> names;
    DIR *d = opendir ((dir + "/" + rel).c_str ());
    while (dirent *e = readdir (d))
      if (std::string (e->d_name) != "." && std::string (e->d_name) != "..")
        names.insert (e->d_name);
    closedir (d);
    return names;
  }
  test_support::temp_dir temp_ {"dos", test_support::temp_dir::cwd::stay};
  std::string dir = temp_.path ();
};

TEST_F (dos_file_test, resolves_names_as_dos_does)
{
  make_file ("rolvan1.ctl", "x");
  make_dir ("Data");
  make_dir ("Data/Node1");
  make_file ("Data/Node1/file.txt", "x");
  make_file ("abc", "x");
  make_file ("ABC", "x");
  make_file ("miXed", "x");
  make_file ("mIxed", "x");
  struct {
    const char *dos_name;
    int code;
    const char *host;  // relative to drive C
  } cases[] = {
    {"C:ROLVAN1.CTL", 0, "rolvan1.ctl"},
    {"c:rolvan1.ctl", 0, "rolvan1.ctl"},
    {"C:\\ROLVAN1.CTL", 0, "rolvan1.ctl"},
    {"C:\\DATA\\NODE1\\FILE.TXT", 0, "Data/Node1/file.txt"},
    {"C:/data/node1/file.txt", 0, "Data/Node1/file.txt"},
    {"C:Data\\NODE1/File.Txt", 0, "Data/Node1/file.txt"},
    {"C:\\\\DATA\\\\NODE1\\", 0, "Data/Node1"},
    {"C:abc", 0, "abc"},
    {"C:ABC", 0, "ABC"},
    {"C:Abc", 0, "ABC"},
    {"C:MIXED", 0, "mIxed"},
    {"C:NEW.Txt", 0, "NEW.Txt"},
    {"C:DATA\\NEW.DAT", 0, "Data/NEW.DAT"},
    {"C:DATA\\MISSING\\X.DAT", 3, ""},
    {"C:ROLVAN1.CTL\\X", 3, ""},
    {"D:X", 3, ""},
  };
  for (const auto &c : cases) {
    std::string host;
    EXPECT_EQ (dos_resolve (c.dos_name, host), c.code) << c.dos_name;
    if (c.code == 0) {
      EXPECT_EQ (host, dir + "/" + c.host) << c.dos_name;
    }
  }
}

TEST_F (dos_file_test, every_file_a_name_answers_to_regardless_of_case)
{
  make_file ("ROLVAN1.ctl", "x");
  make_file ("ROLVAN1.CTL", "x");
  make_file ("rolvan2.ctl", "x");
  make_dir ("Data");
  make_file ("Data/a.dat", "x");
  make_file ("Data/A.DAT", "x");
  make_file ("Data/A.dat", "x");
  make_file ("ROLVAN1.CTL.bak", "x");
  struct {
    const char *dos_name;
    std::vector<std::string> files;
    const char *clash;  // nullptr: none
  } cases[] = {
    {"C:rolvan1.CTL", {"ROLVAN1.CTL", "ROLVAN1.ctl"},
     "ROLVAN1.CTL and ROLVAN1.ctl differ only in case: keep one of them"},
    {"C:\\DATA\\a.dat", {"A.DAT", "A.dat", "a.dat"},
     "A.DAT, A.dat and a.dat differ only in case: keep one of them"},
    {"C:ROLVAN2.CTL", {"rolvan2.ctl"}, nullptr},
    {"C:ROLVAN3.CTL", {}, nullptr},
    {"C:MISSING\\ROLVAN1.CTL", {}, nullptr},
  };
  for (const auto &c : cases) {
    EXPECT_EQ (dos_files_named (c.dos_name), c.files) << c.dos_name;
    EXPECT_EQ (dos_names_clash (c.dos_name), c.clash == nullptr ? "" : c.clash) << c.dos_name;
  }
}

TEST_F (dos_file_test, absolute_names_find_upper_cased_directories)
{
  make_dir ("srv");
  make_dir ("srv/node1");
  make_file ("srv/node1/door.sys", "x");
  std::string host;
  std::string upper = dir + "\\SRV\\NODE1\\DOOR.SYS";
  for (char &c : upper)
    c = static_cast<char> (toupper (static_cast<unsigned char> (c)));
  ASSERT_EQ (dos_resolve (upper, host), 0) << upper;
  EXPECT_EQ (host, dir + "/srv/node1/door.sys");
}

TEST_F (dos_file_test, reads_report_dos_error_codes)
{
  make_dir ("sub");
  make_file ("there", "abc");
  // A failure is remembered with the name as given and the system's words.
  struct {
    const char *dos_name;
    int code;
    const char *detail;
  } cases[] = {
    {"C:THERE", 0, nullptr},
    {"C:MISSING", 2, "C:MISSING: No such file or directory"},
    {"C:NODIR\\MISSING", 3, "C:NODIR\\MISSING: No such file or directory"},
    {"C:THERE\\X", 3, "C:THERE\\X: No such file or directory"},
    {"C:SUB", 5, "C:SUB: Is a directory"},
    {"Q:THERE", 3, "Q:THERE: No such file or directory"},
  };
  for (const auto &c : cases) {
    std::string bytes;
    EXPECT_EQ (dos_read_file_checked (c.dos_name, bytes), c.code) << c.dos_name;
    if (c.detail != nullptr) {
      EXPECT_EQ (dos_failure_detail (), c.detail);
    }
    EXPECT_EQ (dos_file_exists (c.dos_name), c.code == 0) << c.dos_name;
  }
  record_reader short_file;
  ASSERT_EQ (short_file.open_checked ("C:THERE", 4), 0);
  std::string record;
  EXPECT_EQ (short_file.read_checked (record), 100);
  EXPECT_EQ (dos_failure_detail (), "C:THERE: Read past the end of the file");
  EXPECT_EQ (dos_delete_checked ("C:MISSING"), 2);
  EXPECT_EQ (dos_delete_checked ("C:THERE"), 0);
  EXPECT_FALSE (dos_file_exists ("C:there"));
}

// Devices, pipes and over-long files are refused at once: a read never waits
// for a writer, never runs without end and never fills the memory.
TEST_F (dos_file_test, only_regular_files_are_read_and_small_files_have_a_limit)
{
  ASSERT_EQ (mkfifo ((dir + "/PIPE").c_str (), 0644), 0);
  ASSERT_EQ (symlink ("/dev/zero", (dir + "/ZERO").c_str ()), 0);
  make_file ("FULL", std::string (dos_small_file_limit, 'x'));
  make_file ("OVER", std::string (dos_small_file_limit + 1, 'x'));
  make_file ("LINKED", "abc");
  ASSERT_EQ (symlink ("LINKED", (dir + "/LINK").c_str ()), 0);
  struct {
    const char *dos_name;
    int whole, small, append;  // read without limit, as a small file, appended to
  } cases[] = {
    {"C:PIPE", 5, 5, 5},
    {"C:ZERO", 5, 5, 5},
    {"C:FULL", 0, 0, 0},
    {"C:OVER", 0, 5, 0},
    {"C:LINK", 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.dos_name);
    std::string bytes;
    EXPECT_EQ (dos_read_file_checked (c.dos_name, bytes), c.whole);
    EXPECT_EQ (dos_read_file_checked (c.dos_name, bytes, dos_small_file_limit), c.small);
    text_reader r;
    EXPECT_EQ (r.open_checked (c.dos_name), c.small);
    EXPECT_EQ (dos_file_exists (c.dos_name), c.whole == 0);
    EXPECT_EQ (dos_append_target_ok (c.dos_name), c.append == 0);
    EXPECT_EQ (dos_append_file_checked (c.dos_name, ""), c.append);
  }
  EXPECT_TRUE (dos_append_target_ok ("C:NEW.LOG"));
  EXPECT_FALSE (dos_append_target_ok ("C:"));
}

TEST (dos_error_test, host_errors_map_to_dos_codes)
{
  struct {
    int err;
    bool writing;
    int code;
  } cases[] = {
    {ENOENT, false, 2}, {ENOTDIR, false, 3}, {EMFILE, false, 4}, {ENFILE, false, 4},
    {EACCES, false, 5}, {EPERM, false, 5},   {EROFS, true, 5},   {EISDIR, false, 5},
    {ENOSPC, true, 101}, {EFBIG, true, 101}, {EIO, true, 101},   {EINVAL, false, 5},
    {EBUSY, true, 5},
  };
  for (const auto &c : cases)
    EXPECT_EQ (dos_error_of (host_error_of (c.err, c.writing)), c.code) << c.err;
}

TEST_F (dos_file_test, text_lines_end_at_lf_ctrl_z_and_255_characters)
{
  std::string long_line (300, 'x');
  struct {
    const char *name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
    {"cr lf", "one\r\ntwo\r\n", {"one", "two"}},
    {"lf", "one\ntwo\n", {"one", "two"}},
    {"last line open", "one\r\ntwo", {"one", "two"}},
    {"empty lines", "a\n\r\n\nb\n", {"a", "", "", "b"}},
    {"lone cr kept", "a\rb\r\n", {"a\rb"}},
    {"ctrl-z ends", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
    {"ctrl-z first", "\x1a" "one\r\n", {}},
    {"empty file", "", {}},
    {"cut at 255", long_line + "\r\nnext\r\n", {std::string (255, 'x'), "next"}},
    {"cut at 255 lf", long_line + "\nnext", {std::string (255, 'x'), "next"}},
  };
  for (const auto &c : cases) {
    make_file ("t.txt", c.bytes);
    text_reader r;
    ASSERT_EQ (r.open_checked ("C:T.TXT"), 0) << c.name;
    std::vector<std::string> got;
    while (!r.eof ())
      got.push_back (r.read_line ());
    EXPECT_EQ (got, c.lines) << c.name;
    EXPECT_EQ (r.read_line (), "") << c.name;
    EXPECT_EQ (r.read_char (), -1) << c.name;
  }
}

TEST_F (dos_file_test, text_reader_gives_characters_and_open_errors)
{
  make_file ("c.txt", "ab\x1a" "c");
  text_reader r;
  EXPECT_EQ (r.open_checked ("C:NOPE.TXT"), 2);
  EXPECT_FALSE (r.is_open ());
  ASSERT_EQ (r.open_checked ("C:C.TXT"), 0);
  EXPECT_EQ (r.read_char (), 'a');
  EXPECT_EQ (r.read_char (), 'b');
  EXPECT_EQ (r.read_char (), -1);
  EXPECT_TRUE (r.eof ());
  r.open_text ("first\r\nsecond");
  EXPECT_EQ (r.read_line (), "first");
  EXPECT_EQ (r.read_line (), "second");
  EXPECT_TRUE (r.eof ());
}

TEST_F (dos_file_test, text_writer_writes_cr_lf_at_close)
{
  make_file ("OUT.TXT", "old");
  text_writer w;
  w.create ("C:out.txt");
  w.write ("a");
  w.write_line ("b");
  w.write_line ("");
  EXPECT_EQ (contents ("OUT.TXT"), "old");
  EXPECT_EQ (w.close_checked (), 0);
  EXPECT_EQ (contents ("OUT.TXT"), "ab\r\n\r\n");
  EXPECT_EQ (listing (), (std::set<std::string> {"OUT.TXT"}));

  text_writer bad;
  bad.create ("C:NODIR\\OUT.TXT");
  bad.write_line ("x");
  EXPECT_EQ (bad.close_checked (), 3);
}

TEST_F (dos_file_test, rewrite_replaces_atomically_under_another_case)
{
  make_file ("Score.DAT", "old contents");
  chmod ((dir + "/Score.DAT").c_str (), 0640);
  ASSERT_EQ (dos_rewrite_file_checked ("C:SCORE.DAT", "new"), 0);
  EXPECT_EQ (listing (), (std::set<std::string> {"Score.DAT"}));
  EXPECT_EQ (contents ("Score.DAT"), "new");
  struct stat st;
  ASSERT_EQ (stat ((dir + "/Score.DAT").c_str (), &st), 0);
  EXPECT_EQ (st.st_mode & 0777, 0640u);

  ASSERT_EQ (dos_rewrite_file_checked ("C:Fresh.Dat", std::string ("a\0b", 3)), 0);
  EXPECT_EQ (contents ("Fresh.Dat"), std::string ("a\0b", 3));
  EXPECT_EQ (listing (), (std::set<std::string> {"Score.DAT", "Fresh.Dat"}));

  EXPECT_EQ (dos_rewrite_file_checked ("C:NODIR\\X.DAT", "x"), 3);
  make_dir ("ADIR");
  EXPECT_EQ (dos_rewrite_file_checked ("C:ADIR", "x"), 5);
  EXPECT_EQ (listing (), (std::set<std::string> {"Score.DAT", "Fresh.Dat", "ADIR"}));
  EXPECT_TRUE (listing ("ADIR").empty ());
}

TEST_F (dos_file_test, rewrite_removes_temporaries_a_killed_rewrite_left)
{
  make_file (".rvscore.dat.AbC123", "left by a kill");
  make_file (".rvscore.dat.XyZ789", "a rewrite in progress");
  make_file (".rvhof.dat.AbC123", "another file's");
  struct timespec old[2] = {{0, UTIME_OMIT}, {::time (nullptr) - 3600, 0}};
  ASSERT_EQ (utimensat (AT_FDCWD, (dir + "/.rvscore.dat.AbC123").c_str (), old, 0), 0);
  ASSERT_EQ (utimensat (AT_FDCWD, (dir + "/.rvhof.dat.AbC123").c_str (), old, 0), 0);
  ASSERT_EQ (dos_rewrite_file_checked ("C:rvscore.dat", "new"), 0);
  EXPECT_EQ (listing (), (std::set<std::string> {"rvscore.dat", ".rvscore.dat.XyZ789",
                                                 ".rvhof.dat.AbC123"}));
}

TEST_F (dos_file_test, a_directory_is_made_once_and_nothing_else_of_its_name_is_used)
{
  make_file ("AFILE", "x");
  make_dir ("target");
  ASSERT_EQ (symlink ("target", (dir + "/LINK.D").c_str ()), 0);
  struct {
    const char *name;
    int code;
  } cases[] = {
      {"C:NEW.D", 0},         // made
      {"C:new.d", 0},         // there already, under another case
      {"C:AFILE", 5},         // a file of that name
      {"C:LINK.D", 5},        // a link, not followed
      {"C:NODIR\\SUB", 3},    // no parent
  };
  for (const auto &c : cases)
    EXPECT_EQ (dos_make_directory_checked (c.name), c.code) << c.name;
  EXPECT_EQ (listing (), (std::set<std::string> {"AFILE", "target", "LINK.D", "NEW.D"}));
  EXPECT_TRUE (listing ("target").empty ());
  EXPECT_EQ (contents ("AFILE"), "x");
}

TEST_F (dos_file_test, a_new_file_is_made_only_where_nothing_stands)
{
  make_file ("HELD.BSY", "x");
  ASSERT_EQ (symlink ("gone", (dir + "/DANGLING.BSY").c_str ()), 0);
  ASSERT_EQ (symlink ("HELD.BSY", (dir + "/LINK.BSY").c_str ()), 0);
  make_dir ("sub");
  struct {
    const char *name;
    int code;
  } cases[] = {
      {"C:NEW.BSY", 0},          // made, empty
      {"C:new.bsy", 80},         // there now, under another case
      {"C:HELD.BSY", 80},        // a file
      {"C:DANGLING.BSY", 80},    // a link, never followed to make its target
      {"C:LINK.BSY", 80},        // a link to a file
      {"C:SUB", 80},             // a directory
      {"C:NODIR\\X.BSY", 3},     // no directory
  };
  for (const auto &c : cases)
    EXPECT_EQ (dos_create_new_file_checked (c.name), c.code) << c.name;
  EXPECT_EQ (dos_failure_detail (), "C:NODIR\\X.BSY: No such file or directory");
  EXPECT_EQ (dos_create_new_file_checked ("C:HELD.BSY"), 80);
  EXPECT_EQ (dos_failure_detail (), "C:HELD.BSY: File exists");
  EXPECT_EQ (contents ("NEW.BSY"), "");
  EXPECT_EQ (contents ("HELD.BSY"), "x");
  EXPECT_EQ (listing (), (std::set<std::string> {"NEW.BSY", "HELD.BSY", "DANGLING.BSY", "LINK.BSY",
                                                 "sub"}));
}

TEST_F (dos_file_test, a_file_moves_to_a_new_name_and_never_through_a_link)
{
  make_dir ("in");
  make_dir ("bad");
  make_file ("in/a.rvl", "packet");
  make_file ("in/b.rvl", "other");
  make_file ("bad/b.rvl", "kept");
  make_file ("outside", "secret");
  ASSERT_EQ (symlink ((dir + "/outside").c_str (), (dir + "/in/link.rvl").c_str ()), 0);
  ASSERT_EQ (symlink ((dir + "/outside").c_str (), (dir + "/bad/c.rvl").c_str ()), 0);
  make_file ("in/c.rvl", "third");
  make_dir ("in/d.rvl");
  struct {
    const char *from;
    const char *to;
    int code;
  } cases[] = {
      {"C:in/A.RVL", "C:bad/a.rvl", 0},       // moved
      {"C:in/a.rvl", "C:bad/a2.rvl", 2},      // gone now
      {"C:in/b.rvl", "C:bad/b.rvl", 80},      // nothing replaced
      {"C:in/c.rvl", "C:bad/c.rvl", 80},      // nor a link at the new name followed
      {"C:in/link.rvl", "C:bad/link.rvl", 0}, // a link moves itself
      {"C:in/d.rvl", "C:bad/d.rvl", 5},       // a directory stays
      {"C:in/b.rvl", "C:nodir/b.rvl", 3},
  };
  for (const auto &c : cases)
    EXPECT_EQ (dos_move_file_checked (c.from, c.to), c.code) << c.from;
  EXPECT_EQ (contents ("bad/a.rvl"), "packet");
  EXPECT_EQ (contents ("bad/b.rvl"), "kept");
  EXPECT_EQ (contents ("in/b.rvl"), "other");
  EXPECT_EQ (contents ("in/c.rvl"), "third");
  EXPECT_EQ (contents ("outside"), "secret");
  char target[256] = {};
  ASSERT_GT (readlink ((dir + "/bad/link.rvl").c_str (), target, sizeof target - 1), 0);
  EXPECT_EQ (std::string (target), dir + "/outside");
  EXPECT_EQ (listing ("in"), (std::set<std::string> {"b.rvl", "c.rvl", "d.rvl"}));
  EXPECT_EQ (listing ("bad"), (std::set<std::string> {"a.rvl", "b.rvl", "c.rvl", "link.rvl"}));
}

TEST_F (dos_file_test, a_move_between_file_systems_copies_then_deletes)
{
  std::string shm = "/dev/shm/rolvan-move-XXXXXX";
  if (mkdtemp (shm.data ()) == nullptr)
    GTEST_SKIP () << "no /dev/shm";
  struct stat a, b;
  ASSERT_EQ (stat (dir.c_str (), &a), 0);
  ASSERT_EQ (stat (shm.c_str (), &b), 0);
  if (a.st_dev == b.st_dev) {
    rmdir (shm.c_str ());
    GTEST_SKIP () << "/dev/shm is on the temporary directory's file system";
  }
  std::string big (200000, 'x');
  for (std::size_t i = 0; i < big.size (); i += 7)
    big[i] = static_cast<char> (i);
  test_support::write_file (shm + "/a.rvl", big);
  test_support::write_file (shm + "/b.rvl", "b");
  test_support::write_file (dir + "/b.rvl", "kept");
  ASSERT_EQ (mkfifo ((shm + "/fifo.rvl").c_str (), 0600), 0);
  EXPECT_EQ (dos_move_file_checked (shm + "/a.rvl", "C:a.rvl"), 0);
  EXPECT_EQ (dos_move_file_checked (shm + "/b.rvl", "C:b.rvl"), 80);
  EXPECT_EQ (dos_move_file_checked (shm + "/fifo.rvl", "C:fifo.rvl"), 5);
  EXPECT_EQ (dos_failure_detail (), "fifo.rvl is not a regular file: not moved");
  EXPECT_EQ (contents ("a.rvl"), big);
  EXPECT_EQ (contents ("b.rvl"), "kept");
  EXPECT_EQ (listing (), (std::set<std::string> {"a.rvl", "b.rvl"}));
  EXPECT_FALSE (std::filesystem::exists (shm + "/a.rvl"));
  EXPECT_TRUE (std::filesystem::exists (shm + "/b.rvl"));
  std::filesystem::remove_all (shm);
}

TEST_F (dos_file_test, entries_are_looked_at_without_following_links)
{
  make_file ("file", "12345");
  make_dir ("sub");
  ASSERT_EQ (symlink ("file", (dir + "/link").c_str ()), 0);
  ASSERT_EQ (mkfifo ((dir + "/fifo").c_str (), 0600), 0);
  struct {
    const char *name;
    dos_entry_kind kind;
    uint64_t size;
  } cases[] = {
      {"C:FILE", dos_entry_kind::file, 5},
      {"C:sub", dos_entry_kind::directory, 0},
      {"C:link", dos_entry_kind::link, 0},
      {"C:fifo", dos_entry_kind::other, 0},
      {"C:none", dos_entry_kind::missing, 0},
  };
  for (const auto &c : cases) {
    dos_entry e;
    EXPECT_EQ (dos_entry_of_checked (c.name, e), 0) << c.name;
    EXPECT_EQ (e.kind, c.kind) << c.name;
    EXPECT_EQ (e.size, c.size) << c.name;
  }
  std::string bytes;
  EXPECT_EQ (dos_read_no_link_checked ("C:file", bytes, 5), 0);
  EXPECT_EQ (bytes, "12345");
  EXPECT_EQ (dos_read_no_link_checked ("C:link", bytes, 5), 5);
  EXPECT_EQ (bytes, "");
  EXPECT_EQ (dos_read_no_link_checked ("C:file", bytes, 4), 5);
  EXPECT_EQ (dos_read_no_link_checked ("C:fifo", bytes, 4), 5);
  EXPECT_EQ (dos_read_file_checked ("C:link", bytes, 5), 0);
}

TEST_F (dos_file_test, the_absolute_path_of_a_name)
{
  make_dir ("Door");
  make_dir ("Door/League");
  ASSERT_EQ (symlink ((dir + "/Door").c_str (), (dir + "/door.lnk").c_str ()), 0);
  const std::string real = std::filesystem::canonical (dir).string ();
  EXPECT_EQ (dos_absolute_path ("C:door/league/x.rvl"), real + "/Door/League/x.rvl");
  EXPECT_EQ (dos_absolute_path ("C:\\DOOR.LNK\\LEAGUE\\X.RVL"), real + "/Door/League/X.RVL");
  EXPECT_EQ (dos_absolute_path (dir + "/Door/./League/../League/x"), real + "/Door/League/x");
  EXPECT_EQ (dos_absolute_path ("C:nodir/x.rvl"), "");
  test_support::temp_dir inside {"dos-cwd"};
  std::filesystem::create_directory ("out");
  const std::string here = std::filesystem::canonical (".").string ();
  EXPECT_EQ (dos_absolute_path ("out/x.rvl"), here + "/out/x.rvl");
  EXPECT_EQ (dos_absolute_path ("x.rvl"), here + "/x.rvl");
}

TEST_F (dos_file_test, records_read_whole_and_a_short_record_is_an_error)
{
  make_file ("rec.dat", "AAAABBBBCC");
  record_reader r;
  EXPECT_EQ (r.open_checked ("C:MISSING.DAT", 4), 2);
  ASSERT_EQ (r.open_checked ("C:REC.DAT", 4), 0);
  EXPECT_EQ (r.size (), 3);
  std::string rec;
  EXPECT_EQ (r.read_checked (rec), 0);
  EXPECT_EQ (rec, "AAAA");
  EXPECT_EQ (r.read (), "BBBB");
  EXPECT_FALSE (r.eof ());
  EXPECT_EQ (r.read_checked (rec), 100);
  r.seek (0);
  EXPECT_EQ (r.read (), "AAAA");
  r.seek (3);
  EXPECT_TRUE (r.eof ());
  EXPECT_EQ (r.read_checked (rec), 100);
  r.seek (2);
  EXPECT_EXIT (r.read (), ::testing::ExitedWithCode (100), "Runtime error 100");
}

TEST (record_fields_test, little_endian_and_length_prefixed_fields)
{
  std::string rec (12, '\xff');
  put_u16 (rec, 0, 0x1234);
  put_u32 (rec, 2, 0x89abcdefu);
  put_pstring (rec, 6, 4, "HELLO");
  EXPECT_EQ (rec, std::string ("\x34\x12\xef\xcd\xab\x89\x04HELL\xff", 12));
  EXPECT_EQ (get_u16 (rec, 0), 0x1234);
  EXPECT_EQ (get_u32 (rec, 2), 0x89abcdefu);
  EXPECT_EQ (get_pstring (rec, 6, 4), "HELL");
  put_pstring (rec, 6, 4, "AB");
  EXPECT_EQ (get_pstring (rec, 6, 4), "AB");
  // A length byte larger than the capacity reads only the capacity.
  rec[6] = 9;
  EXPECT_EQ (get_pstring (rec, 6, 4), std::string ("AB\0\0", 4));
}

}  // namespace
