// Kills the save driver at random moments and checks after every kill that
// each data file and bulletin is whole: an old or a new version, never a
// truncated or mixed one. Each kill starts a fresh driver, so the test takes
// a few seconds (more under the sanitizers).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/player_file.h"
#include "tests/support/temp_dir.h"

namespace {

std::string read_bytes (const std::string &name)
{
  std::ifstream in (name, std::ios::binary);
  return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char> ());
}

std::vector<std::string> lines_of (const std::string &text)
{
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find ("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back (text.substr (at, end - at));
  EXPECT_EQ (at, text.size ()) << "text after the last line end";
  return lines;
}

bool is_date (const std::string &d)
{
  return d.size () == 8 && d[2] == '-' && d[5] == '-';
}

bool is_player (const std::string &name)
{
  return name.size () == 8 && name.starts_with ("PLAYER ") && name[7] >= '0' && name[7] <= '6';
}

void check_score_file ()
{
  const std::string bytes = read_bytes ("rvscore.dat");
  ASSERT_EQ (bytes.size () % player_record_size, 0u) << "rvscore.dat cut short";
  const std::size_t n = bytes.size () / player_record_size;
  ASSERT_GE (n, 2u);
  ASSERT_LE (n, 9u);
  int32_t previous = INT32_MAX;
  for (std::size_t i = 0; i < n; ++i) {
    player_record r = decode_player (bytes.substr (i * player_record_size, player_record_size));
    EXPECT_TRUE (is_date (r.date)) << "record " << i + 1;
    if (i < 2 && r.name == "No One")
      continue;
    EXPECT_TRUE (is_player (r.name)) << "record " << i + 1 << ": " << r.name;
    if (i >= 2) {
      EXPECT_LE (r.money, previous) << "record " << i + 1 << " out of order";
      previous = r.money;
    }
  }
}

void check_hall_of_fame ()
{
  const std::string bytes = read_bytes ("rvhof.dat");
  ASSERT_EQ (bytes.size () % player_record_size, 0u) << "rvhof.dat cut short";
  const std::size_t n = bytes.size () / player_record_size;
  ASSERT_GE (n, 1u);
  ASSERT_LE (n, 11u);
  EXPECT_EQ (decode_player (bytes.substr (0, player_record_size)).name, "Game Began on: ");
  for (std::size_t i = 1; i < n; ++i)
    EXPECT_TRUE (is_player (decode_player (bytes.substr (i * player_record_size, player_record_size)).name));
}

void check_bulletin (const std::string &name, const std::string &row_start, const std::string &last)
{
  if (!std::filesystem::exists (name))
    return;
  std::vector<std::string> lines = lines_of (read_bytes (name));
  ASSERT_GE (lines.size (), 12u) << name;
  ASSERT_LE (lines.size (), 19u) << name;
  EXPECT_EQ (lines[0], " ");
  EXPECT_NE (lines[1].find ("Rolvan SLOT Machine standings"), std::string::npos);
  EXPECT_NE (lines[10].find ("Date:     Name:"), std::string::npos);
  for (std::size_t i = 11; i + 1 < lines.size (); ++i)
    EXPECT_TRUE (lines[i].starts_with (row_start)) << name << " line " << i + 1;
  EXPECT_EQ (lines.back (), last) << name;
}

pid_t start_driver (const char *mode, int &ready_fd, int start = 0)
{
  int fds[2];
  if (pipe (fds) != 0)
    return -1;
  pid_t pid = fork ();
  if (pid == 0) {
    dup2 (fds[1], 1);
    close (fds[0]);
    close (fds[1]);
    setenv ("ROLVAN_CONSOLE", "none", 1);
    const std::string from = std::to_string (start);
    execl (SAVE_DRIVER, SAVE_DRIVER, mode, from.c_str (), static_cast<char *> (nullptr));
    _exit (127);
  }
  close (fds[1]);
  ready_fd = fds[0];
  return pid;
}

TEST (save_kill, files_stay_whole_through_200_kills)
{
  test_support::temp_dir dir ("kill");
  ASSERT_NE (std::filesystem::current_path (), dir.old_dir ());

  int fd = -1;
  int status = 0;
  pid_t pid = start_driver ("init", fd);
  ASSERT_GT (pid, 0);
  close (fd);
  ASSERT_EQ (waitpid (pid, &status, 0), pid);
  ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
  const std::string first = read_bytes ("rvscore.dat");

  std::mt19937 random (std::random_device {} ());
  std::uniform_int_distribution<int> wait_us (500, 8000);
  int changed = 0;
  std::string previous = first;
  for (int kill_no = 0; kill_no < 200 && !HasFailure (); ++kill_no) {
    SCOPED_TRACE (kill_no);
    pid = start_driver ("loop", fd, kill_no * 1000);
    ASSERT_GT (pid, 0);
    char ready = 0;
    ASSERT_EQ (read (fd, &ready, 1), 1) << "driver did not start";
    usleep (static_cast<useconds_t> (wait_us (random)));
    kill (pid, SIGKILL);
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    close (fd);
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL)
        << "the driver ended by itself with status " << status;

    check_score_file ();
    check_hall_of_fame ();
    check_bulletin ("slots.ans", "\x1b[33m          ", "\x1b[0m");
    check_bulletin ("slots.asc", "          ", "");
    const std::string now = read_bytes ("rvscore.dat");
    changed += now != previous;
    previous = now;
  }
  // The kills landed while the driver was saving, not before it began.
  EXPECT_GT (changed, 50);
}

TEST (in_use_flag, of_nodes_starting_at_once_only_one_plays)
{
  test_support::temp_dir dir ("kill");
  constexpr int nodes = 8;
  for (int round = 0; round < 20 && !HasFailure (); ++round) {
    SCOPED_TRACE (round);
    std::filesystem::remove ("rvinuse.flg");
    int gate[2];
    ASSERT_EQ (pipe (gate), 0);
    std::vector<pid_t> children;
    for (int node = 1; node <= nodes; ++node) {
      pid_t pid = fork ();
      if (pid == 0) {
        dup2 (gate[0], 0);
        close (gate[0]);
        close (gate[1]);
        setenv ("ROLVAN_CONSOLE", "none", 1);
        const std::string n = std::to_string (node);
        execl (SAVE_DRIVER, SAVE_DRIVER, "flag", n.c_str (), static_cast<char *> (nullptr));
        _exit (127);
      }
      children.push_back (pid);
    }
    close (gate[0]);
    close (gate[1]);
    int playing = 0, kept_out = 0;
    for (pid_t pid : children) {
      int status = 0;
      ASSERT_EQ (waitpid (pid, &status, 0), pid);
      ASSERT_TRUE (WIFEXITED (status)) << status;
      playing += WEXITSTATUS (status) == 7;
      kept_out += WEXITSTATUS (status) == 0;
    }
    EXPECT_EQ (playing, 1);
    EXPECT_EQ (kept_out, nodes - 1);
    EXPECT_TRUE (read_bytes ("rvinuse.flg").starts_with ("NODE PLAYER "));
  }
}

}  // namespace
