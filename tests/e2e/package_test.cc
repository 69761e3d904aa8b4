// The programs as a sysop meets them: --help, -h and --version of the door,
// the installer and rolvan-door on standard output, and the tree that
// `cmake --install` makes in a temporary prefix, run from there: the
// programs, the demo door with its sample drop files, and the man pages,
// whose paths are the prefix's, also when staged under DESTDIR; and what
// scripts/play builds is all the install needs.
// The Debian package that `sh scripts/package` built, unpacked with dpkg -x
// and run from there too.
#include "tests/e2e/harness.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "rolvan/version.h"
#include "tests/support/files.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// How a program run without a terminal ended, and what it wrote.
struct captured_t {
  exit_t end;
  std::string out, err;
};

// Runs a program in its own session (no terminal) with standard output and
// standard error on two pipes, until it ends; past the deadline it is killed.
captured_t run_captured (const std::vector<std::string> &argv,
                         const std::vector<std::string> &env = {}, double seconds = 60)
{
  // These arrays hold pointers into the caller's strings, which outlive the call. They are built
  // before the fork, so the child allocates no memory between fork and execve.
  std::vector<char *> args, envp;
  for (const std::string &a : argv)
    args.push_back (const_cast<char *> (a.c_str ()));
  args.push_back (nullptr);
  for (char **e = environ; *e != nullptr; ++e)
    envp.push_back (*e);
  for (const std::string &e : env)
    envp.push_back (const_cast<char *> (e.c_str ()));
  envp.push_back (nullptr);
  int out[2], err[2];
  // Close-on-exec keeps the original pipe ends out of the new program. The copies dup2 makes on 1
  // and 2 do not inherit the flag, so they survive execve.
  if (pipe2 (out, O_CLOEXEC) != 0 || pipe2 (err, O_CLOEXEC) != 0)
    throw std::runtime_error ("pipe failed");
  pid_t pid = fork ();
  if (pid == 0) {
    setsid ();
    // A program that reads standard input gets end of file at once instead of waiting for keys.
    int null = open ("/dev/null", O_RDONLY);
    dup2 (null, 0);
    dup2 (out[1], 1);
    dup2 (err[1], 2);
    execve (args[0], args.data (), envp.data ());
    // Reached when execve fails; the caller then sees exit code 127, as from a shell. _exit skips
    // the exit handlers and stdio buffers copied from the test process.
    _exit (127);
  }
  // The parent must drop its write ends, or the reads below would never see end of file and each
  // run would last until the deadline.
  close (out[1]);
  close (err[1]);
  captured_t r;
  std::string *into[2] = {&r.out, &r.err};
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  auto deadline = std::chrono::steady_clock::now () + std::chrono::duration<double> (seconds);
  // Counts the pipes not yet at their end. A value above 0 after the loop means that the deadline
  // passed, which decides both the kill and the result.
  int open_pipes = 2;
  while (open_pipes > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds> (
        deadline - std::chrono::steady_clock::now ());
    if (left.count () <= 0)
      break;
    // A timeout or an interrupted poll goes round again, where the time left is worked out afresh.
    if (poll (fds, 2, static_cast<int> (left.count ())) <= 0)
      continue;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe has fd -1, which poll ignores, reporting no events for it.
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char buf[4096];
      // A hang-up without data also leads here, and read then returns 0. Reading both pipes in one
      // loop keeps the program from blocking on a full one while the other is awaited.
      ssize_t n = read (fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append (buf, static_cast<size_t> (n));
      } else {
        close (fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (const struct pollfd &f : fds)
    if (f.fd >= 0)
      close (f.fd);
  // The kill must come before waitpid, which would otherwise wait for a program that is still
  // running.
  if (open_pipes > 0)
    kill (pid, SIGKILL);
  int status = 0;
  waitpid (pid, &status, 0);
  if (open_pipes > 0)
    r.end = exit_t {};  // still running at the deadline
  else if (WIFSIGNALED (status))
    r.end = exit_t::signal (WTERMSIG (status));
  else
    r.end = exit_t::code (WEXITSTATUS (status));
  return r;
}

struct program_case {
  std::string name, path;
};

std::vector<program_case> built_programs ()
{
  return {{"rolvan", door_program ()},
          {"rolvan-install", installer_program ()},
          {"rolvan-door", door_script_program ()},
          {"rolvan-admin", std::string (ROLVAN_BUILD_DIR) + "/rolvan-admin"}};
}

TEST (program_info, help_and_version_go_to_standard_output_and_exit_0)
{
  for (const program_case &p : built_programs ()) {
    SCOPED_TRACE (p.name);
    captured_t version = run_captured ({p.path, "--version"});
    EXPECT_EQ (version.end, exit_t::code (0));
    // The whole output is compared, so an extra line or a missing line end fails too.
    EXPECT_EQ (version.out, p.name + " " + ROLVAN_VERSION + "\n");
    EXPECT_EQ (version.err, "");
    captured_t help = run_captured ({p.path, "--help"});
    EXPECT_EQ (help.end, exit_t::code (0));
    EXPECT_EQ (help.err, "");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ (help.out.rfind ("Usage: " + p.name, 0), 0u) << help.out;
    for (const char *part : {"Environment:", "Exit status"})
      EXPECT_NE (help.out.find (part), std::string::npos) << part << "\n" << help.out;
    captured_t h = run_captured ({p.path, "-h"});
    EXPECT_EQ (h.end, exit_t::code (0));
    EXPECT_EQ (h.out, help.out);
  }
}

// The title line of a man page's text, which carries the version.
std::string man_page_title (const std::string &text)
{
  std::istringstream lines (text);
  std::string line;
  while (std::getline (lines, line))
    if (line.rfind (".TH ", 0) == 0)
      return line;
  return "";
}

// From the system-information screen to the menu, then the quit questions
// answered no, to the normal end.
void play_to_the_end (program_t &p)
{
  ASSERT_TRUE (p.wait_for_text (console, "Press ENTER:")) << p.dump (console);
  p.type (console, "\r");
  ASSERT_TRUE (p.wait_for_text (console, "Please enter your selection:")) << p.dump (console);
  p.type (console, "q");
  ASSERT_TRUE (p.wait_for_text (console, "View Top Scores for this week [Y/n]?")) << p.dump (console);
  // Typed ahead: the first n declines this week's scores, the second the weekly winners, and the
  // return answers the last pause.
  p.type (console, "nn\r");
  EXPECT_EQ (p.wait_exit (), exit_t::code (0)) << p.dump (console);
}

// A door directory made from an installed demo door directory, with a
// control file unless it is empty.
void make_door (const fs::path &demo, const temp_dir_t &door, const std::string &control)
{
  for (const auto &e : fs::directory_iterator (demo))
    if (e.is_regular_file ())
      fs::copy_file (e.path (), fs::path (door.path ()) / e.path ().filename ());
  if (!control.empty ())
    door.write ("ROLVAN1.CTL", control);
}

// A local call of the demo door by the given program, to its normal end.
void play_demo_locally (const fs::path &demo, const std::string &program)
{
  temp_dir_t door;
  make_door (demo, door, "");
  launch_t how;
  how.program = program;
  how.args = {"/L"};
  program_t p (door, how);
  ASSERT_TRUE (p.wait_for_text (console, "Local Logon")) << p.dump (console);
  ASSERT_TRUE (p.wait_for_text (console, ">")) << p.dump (console);
  p.type (console, "mary smith\r");
  play_to_the_end (p);
}

class installed_tree : public testing::Test {
protected:
  // GoogleTest builds a new fixture object for each test, so each one installs into a prefix of
  // its own.
  temp_dir_t prefix;

  void SetUp () override
  {
    captured_t install =
        run_captured ({ROLVAN_CMAKE, "--install", ROLVAN_BUILD_DIR, "--prefix", prefix.path ()});
    // A fatal failure in SetUp keeps the test body from running on a half-made tree.
    ASSERT_EQ (install.end, exit_t::code (0)) << install.out << install.err;
  }

  std::string bin (const std::string &name) const { return prefix.path ("bin/" + name); }
  fs::path share () const { return fs::path (prefix.path ("share/rolvan")); }
};

TEST_F (installed_tree, programs_answer_from_the_prefix)
{
  for (const char *name : {"rolvan", "rolvan-install", "rolvan-door", "rolvan-admin"}) {
    SCOPED_TRACE (name);
    captured_t v = run_captured ({bin (name), "--version"});
    EXPECT_EQ (v.end, exit_t::code (0));
    EXPECT_EQ (v.out, std::string (name) + " " + ROLVAN_VERSION + "\n");
  }
}

TEST_F (installed_tree, demo_door_plays_locally)
{
  play_demo_locally (share (), bin ("rolvan"));
}

TEST_F (installed_tree, rolvan_door_runs_the_installed_door_on_the_sample_drop_files)
{
  // rolvan-door finds the rolvan beside it, with no ROLVAN and no PATH to it.
  const std::pair<const char *, const char *> cases[] = {
    {"DOOR32", "DOOR32.SYS"},
    {"DOORSYS", "DOOR.SYS"},
  };
  for (const auto &[type, drop] : cases) {
    SCOPED_TRACE (drop);
    temp_dir_t door;
    make_door (share (), door, std::string ("SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\n"
                                  "BBSTYPE ") + type + "\r\nTURNS 20\r\nMONEY 500000\r\n");
    launch_t how;
    how.program = bin ("rolvan-door");
    how.args = {door.path (), "1", (share () / "samples" / drop).string ()};
    program_t p (door, how);
    ASSERT_TRUE (p.wait_for_text (console, "Press ENTER:")) << p.dump (console);
    EXPECT_TRUE (p.seen (console, "        User: JANE DOE")) << p.dump (console);
    EXPECT_TRUE (p.seen (console, "       Local: TRUE")) << p.dump (console);
    play_to_the_end (p);
  }
}

TEST_F (installed_tree, every_man_page_renders_without_warnings)
{
  const std::pair<const char *, const char *> expected[] = {
    {"man6", "rolvan.6"}, {"man8", "rolvan-door.8"}, {"man8", "rolvan-install.8"},
    {"man8", "rolvan-admin.8"}};
  for (const auto &[dir, page] : expected)
    EXPECT_TRUE (fs::exists (prefix.path (std::string ("share/man/") + dir + "/" + page))) << page;
  ASSERT_EQ (access ("/usr/bin/man", X_OK), 0) << "man is missing: sh scripts/deps.sh test installs man-db";
  for (const auto &e : fs::recursive_directory_iterator (prefix.path ("share/man"))) {
    if (!e.is_regular_file ())
      continue;
    SCOPED_TRACE (e.path ().string ());
    EXPECT_NE (man_page_title (test_support::read_file (e.path ())).find (std::string ("Rolvan ") + ROLVAN_VERSION),
               std::string::npos);
    captured_t man = run_captured ({"/usr/bin/man", "--warnings", "-l", e.path ().string ()},
                                   {"MANWIDTH=80", "LANG=C.UTF-8", "MAN_DISABLE_SECCOMP=1"});
    EXPECT_EQ (man.end, exit_t::code (0)) << man.err;
    EXPECT_EQ (man.err, "");
    EXPECT_NE (man.out.find ("NAME"), std::string::npos) << man.out;
  }
}

// A file's bytes, empty when it cannot be read.
std::string file_text (const fs::path &path)
{
  std::ifstream f (path, std::ios::binary);
  return std::string (std::istreambuf_iterator<char> (f), std::istreambuf_iterator<char> ());
}

// The man pages that name a path under the prefix, with the path's part
// after the prefix.
const std::pair<const char *, const char *> pages_with_paths[] = {
  {"share/man/man6/rolvan.6", "/share/rolvan/"},
  {"share/man/man8/rolvan-door.8", "/share/rolvan/samples/DOOR32.SYS"},
};

// Checks the man pages under root name the prefix, nothing left to fill in.
void expect_pages_name (const fs::path &root, const std::string &prefix)
{
  for (const auto &[page, path] : pages_with_paths) {
    SCOPED_TRACE (page);
    std::string text = file_text (root / page);
    EXPECT_NE (text.find (prefix + path), std::string::npos) << text;
  }
  for (const auto &e : fs::recursive_directory_iterator (root / "share/man")) {
    if (!e.is_regular_file ())
      continue;
    std::string text = file_text (e.path ());
    EXPECT_EQ (text.find ("/usr/local"), std::string::npos) << e.path ();
    EXPECT_EQ (text.find ("@CMAKE_"), std::string::npos) << e.path ();
  }
}

TEST_F (installed_tree, man_pages_name_the_prefix_given_to_the_install)
{
  expect_pages_name (prefix.path (), prefix.path ());
}

// Staged under DESTDIR for a package: the files go under the staging root,
// and name the prefix alone; no installed file names the staging root.
TEST (staged_tree, man_pages_name_the_prefix_never_the_staging_root)
{
  temp_dir_t stage;
  const std::string prefix = "/opt/rolvan-staged";
  captured_t install = run_captured ({ROLVAN_CMAKE, "--install", ROLVAN_BUILD_DIR, "--prefix", prefix},
                                     {"DESTDIR=" + stage.path ()});
  ASSERT_EQ (install.end, exit_t::code (0)) << install.out << install.err;
  EXPECT_FALSE (fs::exists (prefix));
  fs::path root = fs::path (stage.path () + prefix);
  ASSERT_TRUE (fs::exists (root / "bin/rolvan"));
  expect_pages_name (root, prefix);
  int files = 0;
  for (const auto &e : fs::recursive_directory_iterator (stage.path ())) {
    if (!e.is_regular_file ())
      continue;
    files++;
    EXPECT_EQ (file_text (e.path ()).find (stage.path ()), std::string::npos) << e.path ();
  }
  EXPECT_GT (files, 10);
}

// scripts/play builds the target `programs`, which holds every program the
// install puts in bin/ (rolvan-door is written when the build is configured),
// so that `cmake --install` works after it.
TEST_F (installed_tree, what_scripts_play_builds_is_what_the_install_needs)
{
  std::string play = file_text (fs::path (ROLVAN_SOURCE_DIR) / "scripts/play");
  EXPECT_NE (play.find ("\ncmake --build --preset release --target programs\n"), std::string::npos) << play;
  if (fs::path (ROLVAN_MAKE_PROGRAM).filename () != "ninja")
    GTEST_SKIP () << "the build's inputs are read from ninja";
  captured_t query = run_captured ({ROLVAN_MAKE_PROGRAM, "-C", ROLVAN_BUILD_DIR, "-t", "query", "programs"});
  ASSERT_EQ (query.end, exit_t::code (0)) << query.err;
  int programs = 0;
  for (const auto &e : fs::directory_iterator (prefix.path ("bin"))) {
    std::string name = e.path ().filename ().string ();
    if (name == "rolvan-door")
      continue;
    programs++;
    EXPECT_NE (query.out.find ("\n    " + name + "\n"), std::string::npos) << name << "\n" << query.out;
  }
  EXPECT_EQ (programs, 3);
}

// The Debian package's version, from the first line of debian/changelog:
// "rolvan (1.0.0-1) unstable; urgency=medium" gives "1.0.0-1".
std::string debian_version ()
{
  std::ifstream f (std::string (ROLVAN_SOURCE_DIR) + "/debian/changelog");
  std::string line;
  std::getline (f, line);
  size_t open = line.find (" ("), close = line.find (')');
  if (line.rfind ("rolvan (", 0) != 0 || close == std::string::npos)
    return "";
  return line.substr (open + 2, close - open - 2);
}

TEST (debian_package, changelog_carries_the_programs_version)
{
  std::string version = debian_version ();
  ASSERT_NE (version.rfind ('-'), std::string::npos) << "debian/changelog: " << version;
  EXPECT_EQ (version.substr (0, version.rfind ('-')), ROLVAN_VERSION)
      << "debian/changelog needs an entry for the version in CMakeLists.txt";
}

// The package that `sh scripts/package` built for this machine, unpacked with
// dpkg -x. ROLVAN_DEB names the package; without it the test looks in
// build-deb/ and is skipped when no package is there.
class unpacked_package : public testing::Test {
protected:
  temp_dir_t root;

  void SetUp () override
  {
    std::string deb;
    if (const char *named = getenv ("ROLVAN_DEB"); named != nullptr && *named != '\0') {
      deb = named;
    } else {
      captured_t arch = run_captured ({"/usr/bin/dpkg", "--print-architecture"});
      if (arch.end != exit_t::code (0))
        GTEST_SKIP () << "no dpkg here to unpack a Debian package with";
      while (!arch.out.empty () && arch.out.back () == '\n')
        arch.out.pop_back ();
      deb = std::string (ROLVAN_SOURCE_DIR) + "/build-deb/rolvan_" + debian_version () + "_" +
            arch.out + ".deb";
      if (!fs::exists (deb))
        GTEST_SKIP () << "no Debian package built: sh scripts/package builds " << deb;
    }
    captured_t x = run_captured ({"/usr/bin/dpkg", "-x", deb, root.path ()});
    ASSERT_EQ (x.end, exit_t::code (0)) << deb << "\n" << x.out << x.err;
  }

  // A man page of the package, uncompressed.
  std::string man_page (const std::string &page) const
  {
    captured_t text = run_captured ({"/bin/gzip", "-dc", root.path ("usr/share/man/" + page + ".gz")});
    EXPECT_EQ (text.end, exit_t::code (0)) << page << "\n" << text.err;
    return text.out;
  }
};

TEST_F (unpacked_package, programs_answer_from_where_debian_puts_them)
{
  const std::pair<const char *, const char *> programs[] = {
    {"rolvan", "usr/games/rolvan"},
    {"rolvan-admin", "usr/bin/rolvan-admin"},
    {"rolvan-install", "usr/bin/rolvan-install"},
    {"rolvan-door", "usr/bin/rolvan-door"},
  };
  for (const auto &[name, path] : programs) {
    SCOPED_TRACE (path);
    captured_t version = run_captured ({root.path (path), "--version"});
    EXPECT_EQ (version.end, exit_t::code (0)) << version.err;
    EXPECT_EQ (version.out, std::string (name) + " " + ROLVAN_VERSION + "\n");
    captured_t help = run_captured ({root.path (path), "--help"});
    EXPECT_EQ (help.end, exit_t::code (0)) << help.err;
    EXPECT_EQ (help.out.rfind (std::string ("Usage: ") + name, 0), 0u) << help.out;
  }
  // rolvan-door looks for the game in /usr/games, which a BBS's PATH may lack.
  captured_t door_help = run_captured ({root.path ("usr/bin/rolvan-door"), "--help"});
  EXPECT_NE (door_help.out.find ("/usr/games/rolvan"), std::string::npos) << door_help.out;
}

TEST_F (unpacked_package, demo_door_plays_locally)
{
  play_demo_locally (root.path ("usr/share/rolvan"), root.path ("usr/games/rolvan"));
}

TEST_F (unpacked_package, man_pages_name_the_packages_paths)
{
  const std::pair<const char *, std::vector<std::string>> pages[] = {
    {"man6/rolvan.6", {"/usr/share/rolvan/", "cp \\-r /usr/share/rolvan ~/rolvan"}},
    {"man8/rolvan-door.8", {"/usr/share/rolvan/samples/DOOR32.SYS", "/usr/games/rolvan"}},
    {"man8/rolvan-admin.8", {}},
    {"man8/rolvan-install.8", {}},
  };
  for (const auto &[page, paths] : pages) {
    SCOPED_TRACE (page);
    std::string text = man_page (page);
    EXPECT_NE (man_page_title (text).find (std::string ("Rolvan ") + ROLVAN_VERSION),
               std::string::npos);
    EXPECT_EQ (text.find ('@'), std::string::npos) << "a name the build did not put in";
    for (const std::string &path : paths)
      EXPECT_NE (text.find (path), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace e2e
