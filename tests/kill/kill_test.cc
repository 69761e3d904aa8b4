// Kills the save driver at random moments and checks after every kill that
// each data file and bulletin is whole: an old or a new version, never a
// truncated or mixed one, and that the flag the killed driver held keeps no
// one out. Each kill starts a fresh driver, so the test takes a few seconds
// (more under the sanitizers); ROLVAN_KILL_RUNS sets the number of kills
// (200 unless told; bench/faults.sh runs 1,000). Then nodes race for the flag,
// and nodes playing at once under MULTINODE keep every save.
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

#include "game/player_visit.h"
#include "tests/support/lock_holder.h"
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

// The web page and the JSON, when there (or wherever `written`): each whole,
// from its first line to its last.
void check_web_bulletins (bool written = false)
{
  EXPECT_TRUE (!written || (std::filesystem::exists ("slots.htm") && std::filesystem::exists ("slots.json")));
  if (std::filesystem::exists ("slots.htm")) {
    const std::string page = read_bytes ("slots.htm");
    EXPECT_TRUE (page.starts_with ("<!DOCTYPE html>\n")) << page;
    EXPECT_TRUE (page.ends_with ("</table>\n</body>\n</html>\n")) << page;
  }
  if (std::filesystem::exists ("slots.json")) {
    const std::string json = read_bytes ("slots.json");
    EXPECT_TRUE (json.starts_with ("{\n  \"bbs\": ")) << json;
    EXPECT_TRUE (json.ends_with ("]\n}\n")) << json;
  }
}

int kill_runs ()
{
  const char *v = std::getenv ("ROLVAN_KILL_RUNS");
  int n = v != nullptr ? std::atoi (v) : 0;
  return n > 0 ? n : 200;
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

TEST (save_kill, files_stay_whole_and_no_flag_locks_anyone_out_through_the_kills)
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
  const int kills = kill_runs ();
  for (int kill_no = 0; kill_no < kills && !HasFailure (); ++kill_no) {
    SCOPED_TRACE (kill_no);
    pid = start_driver ("loop", fd, kill_no * 1000);
    ASSERT_GT (pid, 0);
    char ready = 0;
    ASSERT_EQ (read (fd, &ready, 1), 1) << "the driver did not start: kept out by the flag the killed one left?";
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
    check_web_bulletins ();
    const std::string now = read_bytes ("rvscore.dat");
    changed += now != previous;
    previous = now;
  }
  // The kills landed while the driver was saving, not before it began.
  EXPECT_GT (changed, kills / 4);
  std::cout << kills << " kills: every file whole after each, and each next driver took the flag at once\n";
}

// Reads a descriptor to its end.
std::string read_to_end (int fd)
{
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read (fd, buf, sizeof buf)) > 0;)
    out.append (buf, static_cast<std::size_t> (n));
  return out;
}

TEST (in_use_flag, of_nodes_starting_at_once_only_one_plays_and_the_others_name_it)
{
  test_support::temp_dir dir ("kill");
  constexpr int nodes = 8;
  struct {
    const char *what;
    bool stale;
  } cases[] = {{"no flag", false}, {"a flag left by a killed game", true}};
  for (const auto &c : cases) {
    for (int round = 0; round < 10 && !HasFailure (); ++round) {
      SCOPED_TRACE (std::string (c.what) + ", round " + std::to_string (round));
      std::filesystem::remove ("rvinuse.flg");
      if (c.stale) {
        lock_holder killed ("rvinuse.flg", "KILLED PLAYER WITH A LONG NAME 42\r\n");
        ASSERT_TRUE (killed.held ());
        killed.kill ();
      }
      int gate[2], hold[2];
      ASSERT_EQ (pipe2 (gate, O_CLOEXEC), 0);
      ASSERT_EQ (pipe2 (hold, O_CLOEXEC), 0);
      std::vector<pid_t> children;
      std::vector<int> outputs;
      for (int node = 1; node <= nodes; ++node) {
        int out[2];
        ASSERT_EQ (pipe2 (out, O_CLOEXEC), 0);
        pid_t pid = fork ();
        if (pid == 0) {
          dup2 (gate[0], 0);
          dup2 (out[1], 1);
          dup2 (hold[0], 3);
          setenv ("ROLVAN_CONSOLE", "none", 1);
          const std::string n = std::to_string (node);
          execl (SAVE_DRIVER, SAVE_DRIVER, "flag", n.c_str (), static_cast<char *> (nullptr));
          _exit (127);
        }
        close (out[1]);
        children.push_back (pid);
        outputs.push_back (out[0]);
      }
      close (gate[0]);
      close (gate[1]);
      close (hold[0]);
      std::vector<std::string> said;
      for (int fd : outputs) {
        said.push_back (read_to_end (fd));
        close (fd);
      }
      // Every node has decided; the winner still holds the flag.
      const std::string flag = read_bytes ("rvinuse.flg");
      close (hold[1]);
      int playing = 0;
      for (std::size_t i = 0; i < children.size (); ++i) {
        int status = 0;
        ASSERT_EQ (waitpid (children[i], &status, 0), children[i]);
        ASSERT_TRUE (WIFEXITED (status)) << status;
        if (WEXITSTATUS (status) == 7) {
          playing++;
          EXPECT_EQ (said[i], "p");
          EXPECT_EQ (flag, "NODE PLAYER " + std::to_string (i + 1) + "\r\n");
        } else {
          EXPECT_EQ (WEXITSTATUS (status), 0);
        }
      }
      ASSERT_EQ (playing, 1) << flag;
      // The others were told who plays: the name, and the node as two characters.
      const std::string node = flag.substr (12, flag.size () - 14);
      const std::string named = "is being used by NODE PLAYER on node " + std::string (node.size () < 2 ? " " : "")
                                + node + ".";
      for (std::size_t i = 0; i < said.size (); ++i)
        if (said[i] != "p") {
          EXPECT_NE (said[i].find (named), std::string::npos) << "node " << i + 1 << ": " << said[i];
        }
    }
  }
}

TEST (multinode, nodes_saving_at_once_lose_no_save)
{
  test_support::temp_dir dir ("kill");
  constexpr int nodes = 7, visits = 60;
  int gate[2];
  ASSERT_EQ (pipe2 (gate, O_CLOEXEC), 0);
  std::vector<pid_t> children;
  for (int node = 1; node <= nodes; ++node) {
    pid_t pid = fork ();
    if (pid == 0) {
      dup2 (gate[0], 0);
      setenv ("ROLVAN_CONSOLE", "none", 1);
      const std::string n = std::to_string (node), v = std::to_string (visits);
      execl (SAVE_DRIVER, SAVE_DRIVER, "nodes", n.c_str (), v.c_str (), static_cast<char *> (nullptr));
      _exit (127);
    }
    children.push_back (pid);
  }
  close (gate[0]);
  close (gate[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ (waitpid (pid, &status, 0), pid);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;
  }

  // Each visit began from the last one's save: nothing another node wrote
  // at the same time was lost.
  const std::string bytes = read_bytes ("rvscore.dat");
  ASSERT_EQ (bytes.size (), (2u + nodes) * player_record_size);
  for (int i = 0; i < nodes; ++i) {
    const int node = nodes - i;  // most money first
    player_record r = decode_player (bytes.substr ((2 + i) * player_record_size, player_record_size));
    EXPECT_EQ (r.name, "NODE " + std::to_string (node));
    EXPECT_EQ (r.money, 1000 + visits * node) << r.name;
    EXPECT_EQ (r.turns_left, 1) << r.name;
  }
  EXPECT_EQ (decode_player (bytes.substr (0, player_record_size)).money, 1000 + visits * nodes);
  check_bulletin ("slots.ans", "\x1b[33m          ", "\x1b[0m");
  check_bulletin ("slots.asc", "          ", "");
  check_web_bulletins (true);
  EXPECT_TRUE (std::filesystem::is_empty ("rvinuse.d"));
  EXPECT_FALSE (std::filesystem::exists ("rvinuse.flg"));
}

}  // namespace
