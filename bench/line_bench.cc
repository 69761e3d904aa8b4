// Figures of the caller's line for each driver and kind of line: bytes per
// second from port_send_char to the peer, write system calls per 2,000-byte
// screen, the processor time and wake-ups of a door waiting for a key, the
// median delay from a byte's arrival to port_char_ready, and the delay from
// the peer's hang-up to port_carrier reporting it. Every combination runs in
// a process of its own, all at once.
//   bench_line_bench [wait seconds, default 30]
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "comms/port.h"
#include "platform/host/line_connect.h"
#include "platform/idle.h"
#include "tests/support/listening_socket.h"

extern char **environ;

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since (clock_type::time_point t)
{
  return std::chrono::duration<double> (clock_type::now () - t).count ();
}

// The far end of the line, in this process.
struct peer {
  int in = -1;   // what the door sends arrives here
  int out = -1;  // what is written here reaches the door
  void hang_up ()
  {
    ::close (out);
    if (in != out)
      ::close (in);
  }
};

// Calls the door's listening port from a thread of this process, once the
// door listens; the connection becomes the far end.
void call_listening_door (peer &p)
{
  for (int tries = 0; tries < 1000; tries++) {
    sockaddr_in addr;
    if (test_support::find_listening_socket (addr)) {
      int s = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (::connect (s, reinterpret_cast<sockaddr *> (&addr), sizeof addr) == 0) {
        p.in = p.out = s;
        return;
      }
      ::close (s);
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (5));
  }
}

// Wires COM1 to a new line of the kind and returns its far end.
peer make_line (const std::string &kind)
{
  peer p;
  if (kind == "listen") {
    ::setenv ("ROLVAN_COM1", "listen:0", 1);
  } else if (kind == "socket" || kind == "telnet") {
    int sv[2];
    ::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv);
    p.in = p.out = sv[0];
    std::string v = "fd:" + std::to_string (sv[1]) + (kind == "telnet" ? ",telnet" : "");
    ::setenv ("ROLVAN_COM1", v.c_str (), 1);
  } else if (kind == "pty") {
    int m = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt (m);
    ::unlockpt (m);
    p.in = p.out = m;
    ::setenv ("ROLVAN_COM1", ::ptsname (m), 1);
  } else {
    int to_door[2], from_door[2];
    ::pipe2 (to_door, O_CLOEXEC);
    ::pipe2 (from_door, O_CLOEXEC);
    ::dup2 (to_door[0], 0);
    ::dup2 (from_door[1], 1);
    ::close (to_door[0]);
    ::close (from_door[1]);
    p.out = to_door[1];
    p.in = from_door[0];
    ::setenv ("ROLVAN_COM1", "stdio", 1);
  }
  return p;
}

// Reads from fd until count bytes came (or 10 s passed).
size_t drain (int fd, size_t count)
{
  size_t got = 0;
  char buf[65536];
  auto start = clock_type::now ();
  while (got < count && seconds_since (start) < 10) {
    pollfd p {fd, POLLIN, 0};
    if (::poll (&p, 1, 100) <= 0)
      continue;
    ssize_t r = ::read (fd, buf, sizeof buf);
    if (r <= 0)
      break;
    got += size_t (r);
  }
  return got;
}

// One driver on one kind of line; prints one row of figures on report.
int run_one (const std::string &driver, const std::string &kind, int wait_s, int report)
{
  ::setenv ("ROLVAN_CONSOLE", "none", 1);
  peer p = make_line (kind);
  if (driver == "fossil")
    port_use_fossil ();
  else
    port_use_internal ();
  std::thread caller;
  if (kind == "listen")
    caller = std::thread (call_listening_door, std::ref (p));
  port_open (1);
  if (caller.joinable ())
    caller.join ();
  if (!port_opened () || p.in < 0)
    return 1;
  port_set_speed (115200);
  if (kind == "listen")
    drain (p.in, 6);  // IAC WILL ECHO, IAC WILL SGA

  // Throughput: 1 MB of text (no 255, so telnet sends it unchanged).
  const size_t total = 1 << 20;
  std::atomic<size_t> received {0};
  auto start = clock_type::now ();
  std::thread reader ([&] { received = drain (p.in, total); });
  for (size_t i = 0; i < total; i++)
    port_send_char (uint8_t ('A' + i % 26));
  port_flush_output ();
  wait_event (0);
  reader.join ();
  double rate = double (received.load ()) / seconds_since (start);

  // Writes per screen: 2,000 bytes, then the door waits for a key.
  long writes_before = line_write_calls (1);
  for (int i = 0; i < 2000; i++)
    port_send_char (uint8_t (i % 80 == 79 ? '\n' : '0' + i % 10));
  wait_event (0);
  size_t screen = drain (p.in, 2000);
  long writes = line_write_calls (1) - writes_before;

  // Waiting for a key as the key wait does: a pass each second.
  bench_load before = bench_load_of (::getpid ());
  auto wait_start = clock_type::now ();
  while (seconds_since (wait_start) < wait_s && !port_char_ready ())
    wait_event (1000);
  bench_load after = bench_load_of (::getpid ());
  double waited = seconds_since (wait_start);
  double cpu_percent = (after.cpu_ns - before.cpu_ns) / (waited * 1e9) * 100;
  double wakeups = double (after.wakeups - before.wakeups) / waited;

  // Arrival to port_char_ready, while waiting in wait_event.
  std::vector<double> delays;
  for (int i = 0; i < 200; i++) {
    std::atomic<int64_t> sent_ns {0};
    std::thread sender ([&] {
      std::this_thread::sleep_for (std::chrono::milliseconds (2));
      sent_ns = clock_type::now ().time_since_epoch ().count ();
      [[maybe_unused]] ssize_t w = ::write (p.out, "k", 1);
    });
    while (!port_char_ready ())
      wait_event (1000);
    int64_t ready_ns = clock_type::now ().time_since_epoch ().count ();
    sender.join ();
    port_receive_char ();
    delays.push_back (double (ready_ns - sent_ns.load ()) / 1e6);
  }
  std::sort (delays.begin (), delays.end ());

  // Hang-up to port_carrier.
  auto hang_up = clock_type::now ();
  p.hang_up ();
  while (port_carrier () && seconds_since (hang_up) < 10)
    wait_event (1000);
  double hang_up_ms = seconds_since (hang_up) * 1000;

  char row[256];
  int n = std::snprintf (row, sizeof row,
                         "%-8s %-6s %10.0f %7ld%s %9.4f %8.2f %9.3f %9.2f\n", driver.c_str (),
                         kind.c_str (), rate, writes, screen == 2000 ? " " : "?", cpu_percent,
                         wakeups, delays[delays.size () / 2], hang_up_ms);
  [[maybe_unused]] ssize_t w = ::write (report, row, size_t (n));
  return 0;
}

}  // namespace

int main (int argc, char **argv)
{
  if (argc == 6 && std::strcmp (argv[1], "--one") == 0)
    return run_one (argv[2], argv[3], std::atoi (argv[4]), std::atoi (argv[5]));
  std::string wait_s = argc > 1 ? argv[1] : "30";

  std::printf ("Caller's line, each driver and kind of line (waiting measured over %s s)\n",
               wait_s.c_str ());
  std::printf ("%-8s %-6s %10s %8s %9s %8s %9s %9s\n", "driver", "line", "bytes/s",
               "writes", "cpu %", "wakes/s", "ready ms", "hangup ms");
  std::fflush (stdout);
  int report[2];
  ::pipe2 (report, O_CLOEXEC);
  std::vector<pid_t> children;
  for (const char *driver : {"internal", "fossil"})
    for (const char *kind : {"socket", "telnet", "listen", "pty", "stdio"}) {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init (&actions);
      posix_spawn_file_actions_adddup2 (&actions, report[1], 9);
      std::string self = "/proc/self/exe";
      char *args[] = {self.data (), const_cast<char *> ("--one"), const_cast<char *> (driver),
                      const_cast<char *> (kind), wait_s.data (), const_cast<char *> ("9"),
                      nullptr};
      pid_t pid;
      if (::posix_spawn (&pid, self.c_str (), &actions, nullptr, args, environ) == 0)
        children.push_back (pid);
      posix_spawn_file_actions_destroy (&actions);
    }
  ::close (report[1]);
  char buf[4096];
  ssize_t r;
  while ((r = ::read (report[0], buf, sizeof buf)) > 0)
    [[maybe_unused]] size_t n = std::fwrite (buf, 1, size_t (r), stdout);
  for (pid_t pid : children)
    ::waitpid (pid, nullptr, 0);
  std::printf ("Limits: writes at most 5 per screen, cpu under 0.05 %%, at most 2 wake-ups a\n"
               "second, ready under 1 ms (median), hang-up under 50 ms.\n");
  return 0;
}
