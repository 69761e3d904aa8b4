// Idle benchmark: starts the door with /L on a pseudo-terminal in a fresh
// demo directory, goes to the main menu, and measures what sitting there
// costs (CPU time and wake-ups of all the door's threads, from
// /proc/PID/task/*/schedstat and their context switches), then how long a
// key typed on the console takes to change the screen.
//
// Usage: bench_idle_menu [seconds (30)] [path of the door program]
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pty.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_support.h"

namespace {

using clock_type = std::chrono::steady_clock;

int master = -1;
pid_t door_pid = -1;
std::string shown;  // what the door wrote, escape sequences removed

// Removes escape sequences from the door's output as it comes.
void take_output (const char *bytes, size_t n)
{
  static int state = 0;  // 0 text, 1 after ESC, 2 in a control sequence
  for (size_t i = 0; i < n; i++) {
    unsigned char b = bytes[i];
    if (state == 1) {
      state = b == '[' ? 2 : 0;
      continue;
    }
    if (state == 2) {
      if (b >= 0x40 && b <= 0x7E)
        state = 0;
      continue;
    }
    if (b == 27)
      state = 1;
    else
      shown += static_cast<char> (b);
  }
}

// Reads what the door writes for at most `ms` milliseconds; true when something came.
bool read_some (int ms)
{
  pollfd p {master, POLLIN, 0};
  if (poll (&p, 1, ms) <= 0)
    return false;
  char buf[65536];
  ssize_t r = read (master, buf, sizeof buf);
  if (r <= 0)
    return false;
  take_output (buf, r);
  return true;
}

// Waits until the door has shown the text; ends the benchmark when it does not.
void wait_for (const char *text, double seconds = 15)
{
  auto until = clock_type::now () + std::chrono::milliseconds (static_cast<int> (seconds * 1000));
  while (shown.find (text) == std::string::npos) {
    if (clock_type::now () > until) {
      fprintf (stderr, "bench_idle_menu: the door never showed \"%s\"; it showed:\n%s\n", text,
               shown.substr (shown.size () > 2000 ? shown.size () - 2000 : 0).c_str ());
      kill (door_pid, SIGKILL);
      exit (1);
    }
    read_some (50);
  }
}

void type (const char *bytes)
{
  if (write (master, bytes, strlen (bytes)) < 0) {
    perror ("bench_idle_menu: write");
    exit (1);
  }
}

// Reads whatever the door writes for `ms` milliseconds.
void settle (int ms)
{
  auto until = clock_type::now () + std::chrono::milliseconds (ms);
  while (clock_type::now () < until)
    read_some (10);
}

std::string door_path (const char *given)
{
  if (given)
    return given;
  // bench/bench_idle_menu stands in the build directory beside ../rolvan.
  char self[4096];
  ssize_t n = readlink ("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0)
    return "build/rolvan";
  self[n] = 0;
  std::string s = self;
  s = s.substr (0, s.rfind ('/'));
  return s.substr (0, s.rfind ('/')) + "/rolvan";
}

}  // namespace

int main (int argc, char **argv)
{
  double seconds = argc > 1 ? atof (argv[1]) : 30;
  if (seconds <= 0)
    seconds = 30;
  std::string door = door_path (argc > 2 ? argv[2] : nullptr);
  if (access (door.c_str (), X_OK) != 0) {
    fprintf (stderr, "bench_idle_menu: no door program at %s\n", door.c_str ());
    return 1;
  }

  // A demo door directory of its own.
  const std::string dir = bench_temporary_directory ("idle-menu");
  {
    std::ofstream ctl (dir + "/ROLVAN1.CTL", std::ios::binary);
    ctl << "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Bench BBS\r\nBBSTYPE LOCAL\r\n"
           "BBSPATH \r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\n";
  }

  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  door_pid = forkpty (&master, nullptr, nullptr, &ws);
  if (door_pid < 0) {
    perror ("bench_idle_menu: forkpty");
    return 1;
  }
  if (door_pid == 0) {
    if (chdir (dir.c_str ()) < 0)
      _exit (126);
    const char *env[] = {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "LC_ALL=C.UTF-8", "LANG=C.UTF-8", nullptr};
    execle (door.c_str (), door.c_str (), "/L", static_cast<char *> (nullptr), env);
    _exit (127);
  }

  // To the main menu: the sysop's own name, then past the title.
  wait_for ("Local Logon");
  type ("\r");
  wait_for ("ENTER");
  type ("\r");
  wait_for ("selection");
  settle (1500);

  // Sitting at the menu.
  bench_load before = bench_load_of (door_pid);
  auto start = clock_type::now ();
  auto until = start + std::chrono::milliseconds (static_cast<long> (seconds * 1000));
  while (clock_type::now () < until)
    read_some (std::max (1L, static_cast<long> (std::chrono::duration_cast<std::chrono::milliseconds> (
                                 until - clock_type::now ()).count ())));
  bench_load after = bench_load_of (door_pid);
  double took = std::chrono::duration<double> (clock_type::now () - start).count ();

  // Keys: I shows the instructions (here their missing-file message) and
  // ENTER brings the menu back. Each key is typed just after a status-line
  // update, so the first bytes that follow it are the door's answer.
  std::vector<double> latencies;
  for (int i = 0; i < 20; i++) {
    for (const char *k : {"i", "\r"}) {
      while (!read_some (2000)) {
      }
      settle (50);
      auto typed = clock_type::now ();
      type (k);
      if (read_some (2000))
        latencies.push_back (std::chrono::duration<double, std::milli> (clock_type::now () - typed).count ());
      settle (300);
    }
  }
  if (shown.find ("selection") == std::string::npos)
    fprintf (stderr, "bench_idle_menu: the keys did not bring the menu back\n");

  kill (door_pid, SIGTERM);
  int status = 0;
  waitpid (door_pid, &status, 0);
  bench_remove_directory (dir);

  double cpu_s = (after.cpu_ns - before.cpu_ns) / 1e9;
  long periods = after.run_periods - before.run_periods;
  long vol = after.wakeups - before.wakeups, invol = after.preempted - before.preempted;
  std::sort (latencies.begin (), latencies.end ());
  printf ("door idle at the main menu for %.1f s (%d threads)\n", took, after.threads);
  printf ("  cpu time          %.6f s = %.4f %% of a core   (target: under 0.05 %%)\n",
          cpu_s, 100.0 * cpu_s / took);
  // The run periods also count the times other load preempted the door.
  printf ("  wake-ups          %ld = %.2f a second (voluntary context switches)   (target: at most 2)\n",
          vol, vol / took);
  printf ("  on a processor    %ld times = %.2f a second (schedstat run periods; %ld involuntary switches)\n",
          periods, periods / took, invol);
  if (!latencies.empty ())
    printf ("key typed on the console to screen change, %zu keys: min %.2f ms, median %.2f ms, max %.2f ms"
            "   (target: 20 ms key-read pause + 1 ms)\n",
            latencies.size (), latencies.front (), latencies[latencies.size () / 2], latencies.back ());
  printf ("door ended with %s %d\n", WIFSIGNALED (status) ? "signal" : "exit code",
          WIFSIGNALED (status) ? WTERMSIG (status) : WEXITSTATUS (status));
  return 0;
}
