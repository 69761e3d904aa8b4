// How fast the door answers a remote caller, side by side with the blocking
// echo of bench_echo_reference on the same kinds of line. The door runs as a
// DOOR.SYS caller's door with no console, once per driver and line (FOSSIL and
// INTERNAL, a pseudo-terminal and a TCP socket inherited as fd:N), and this
// program is the caller: process start to the first byte on the line, a menu
// key to the whole next screen, a 1 MB ANSI file shown, the cost of sitting
// at the menu and at the bet prompt (and at the menu again with the sysop's
// console shown on a terminal of this program's), key to echo at the bet
// prompt, nine keys typed ahead in one write, a lone ESC's echo, and the
// door's VmRSS.
//   bench_call_speed [idle seconds, default 10] [path of the door program]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since (clock_type::time_point t)
{
  return std::chrono::duration<double, std::milli> (clock_type::now () - t).count ();
}

std::string beside_self (const std::string &relative)
{
  char self[4096];
  ssize_t n = ::readlink ("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0)
    return relative;
  self[n] = 0;
  std::string dir = self;
  return dir.substr (0, dir.rfind ('/')) + "/" + relative;
}

// The median and 90th percentile of a set of figures.
struct spread {
  double median = -1, p90 = -1, max = -1;
};

spread spread_of (std::vector<double> v)
{
  spread s;
  if (v.empty ())
    return s;
  std::sort (v.begin (), v.end ());
  s.median = v[v.size () / 2];
  s.p90 = v[std::min (v.size () - 1, v.size () * 9 / 10)];
  s.max = v.back ();
  return s;
}

// What the caller's end of a line is, and what the program is given.
struct line_ends {
  int caller = -1;
  std::string setting;   // ROLVAN_COM1 for the door, the argument of the reference
  int inherited = -1;    // a descriptor the program gets as fd 5
};

line_ends make_line (bool tcp)
{
  line_ends l;
  if (!tcp) {
    int m = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt (m);
    ::unlockpt (m);
    l.caller = m;
    l.setting = ::ptsname (m);
    return l;
  }
  int listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind (listener, reinterpret_cast<sockaddr *> (&addr), sizeof addr);
  ::listen (listener, 1);
  ::getsockname (listener, reinterpret_cast<sockaddr *> (&addr), &len);
  l.caller = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ::connect (l.caller, reinterpret_cast<sockaddr *> (&addr), sizeof addr);
  // The caller's terminal program sends each key at once.
  int one = 1;
  ::setsockopt (l.caller, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  l.inherited = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
  ::close (listener);
  l.setting = "fd:5";
  return l;
}

// A program on a line, with what it has sent so far.
struct session {
  pid_t pid = -1;
  int fd = -1;
  std::string seen;
  bool closed = false;
  clock_type::time_point started;
  double first_byte_ms = -1;

  // Reads what has come within ms; false when nothing did.
  bool read_some (int ms)
  {
    pollfd p {fd, POLLIN, 0};
    if (::poll (&p, 1, ms) <= 0)
      return false;
    char buf[65536];
    ssize_t r = ::read (fd, buf, sizeof buf);
    if (r <= 0) {
      closed = true;
      return false;
    }
    if (seen.empty ())
      first_byte_ms = ms_since (started);
    seen.append (buf, size_t (r));
    return true;
  }

  // Waits until text appears at or after from; the time it took from since,
  // or -1 after the deadline.
  double wait_for (const std::string &text, size_t from, clock_type::time_point since,
                   double deadline_ms = 15000)
  {
    for (;;) {
      size_t at = seen.size () > from + text.size () + 65536 ? seen.size () - text.size () - 65536 : from;
      if (seen.find (text, std::max (at, from)) != std::string::npos)
        return ms_since (since);
      double left = deadline_ms - ms_since (since);
      if (left <= 0 || closed)
        return -1;
      read_some (int (left) + 1);
    }
  }

  void type (const std::string &bytes)
  {
    if (!closed && ::write (fd, bytes.data (), bytes.size ()) != ssize_t (bytes.size ()))
      std::perror ("bench_call_speed: write");
  }

  // Types bytes and waits for text after them; the milliseconds it took.
  double key_to (const std::string &bytes, const std::string &text, double deadline_ms = 15000)
  {
    size_t from = seen.size ();
    auto t = clock_type::now ();
    type (bytes);
    return wait_for (text, from, t, deadline_ms);
  }

  // Reads whatever comes for ms.
  void settle (int ms)
  {
    auto t = clock_type::now ();
    while (ms_since (t) < ms && !closed)
      read_some (std::max (1, int (ms - ms_since (t))));
  }

  void end ()
  {
    if (pid > 0) {
      ::kill (pid, SIGTERM);
      ::waitpid (pid, nullptr, 0);
    }
    ::close (fd);
    pid = -1;
  }
};

// Starts a program on the line in dir with the environment given.
session start (const line_ends &line, const std::string &dir, const std::vector<std::string> &argv,
               const std::vector<std::string> &env)
{
  session s;
  s.fd = line.caller;
  s.started = clock_type::now ();
  s.pid = ::fork ();
  if (s.pid == 0) {
    ::setsid ();
    if (line.inherited == 5)
      ::fcntl (5, F_SETFD, 0);
    else if (line.inherited >= 0)
      ::dup2 (line.inherited, 5);
    int null = ::open ("/dev/null", O_RDWR);
    ::dup2 (null, 0);
    ::dup2 (null, 1);
    ::dup2 (null, 2);
    if (!dir.empty () && ::chdir (dir.c_str ()) != 0)
      ::_exit (126);
    std::vector<char *> args, envp;
    for (const auto &a : argv)
      args.push_back (const_cast<char *> (a.c_str ()));
    args.push_back (nullptr);
    for (const auto &e : env)
      envp.push_back (const_cast<char *> (e.c_str ()));
    envp.push_back (nullptr);
    ::execve (args[0], args.data (), envp.data ());
    ::_exit (127);
  }
  if (line.inherited >= 0)
    ::close (line.inherited);
  return s;
}

long vm_rss_kb (pid_t pid)
{
  std::ifstream status ("/proc/" + std::to_string (pid) + "/status");
  std::string line;
  while (std::getline (status, line))
    if (line.rfind ("VmRSS:", 0) == 0)
      return std::atol (line.c_str () + 6);
  return -1;
}

// One column of the table: a figure per row, or nothing ("-").
struct column {
  std::string name;
  spread start, echo, menu, nine_first, nine_last, esc;
  int esc_late = 0, esc_tries = 0;
  double file_mb_s = -1;
  double menu_cpu = -1, menu_wakes = -1, bet_cpu = -1, bet_wakes = -1;
  double console_cpu = -1, console_wakes = -1;  // at the menu, a console shown
  long rss_kb = -1;
};

// Measures sitting still: the share of a core and wake-ups a second.
void idle_cost (session &s, double seconds, double &cpu_percent, double &wakes)
{
  s.settle (1200);
  bench_load before = bench_load_of (s.pid);
  auto t = clock_type::now ();
  s.settle (int (seconds * 1000));
  bench_load after = bench_load_of (s.pid);
  double took = ms_since (t) / 1000;
  cpu_percent = (after.cpu_ns - before.cpu_ns) / (took * 1e9) * 100;
  wakes = double (after.wakeups - before.wakeups) / took;
}

// Key to echo at a prompt that echoes digits: each digit typed alone, then
// erased; nine typed in one write, then erased.
void echo_figures (session &s, column &c, const std::string &erased)
{
  std::vector<double> echo;
  for (int i = 0; i < 200; i++) {
    std::this_thread::sleep_for (std::chrono::microseconds (200 + 37 * (i % 50)));
    double ms = s.key_to ("1", "1");
    if (ms >= 0)
      echo.push_back (ms);
    s.key_to ("\b", erased);
  }
  c.echo = spread_of (echo);
  std::vector<double> first, last;
  for (int i = 0; i < 20; i++) {
    s.settle (20);
    size_t from = s.seen.size ();
    auto t = clock_type::now ();
    s.type ("123456789");
    first.push_back (s.wait_for ("1", from, t));
    last.push_back (s.wait_for ("9", from, t));
    std::string all_erased;
    for (int k = 0; k < 9; k++)
      all_erased += erased;
    s.key_to (std::string (9, '\b'), all_erased);
  }
  c.nine_first = spread_of (first);
  c.nine_last = spread_of (last);
}

// A door directory of its own: the control file, the caller's DOOR.SYS and a
// 1 MB ANSI instructions file.
std::string door_directory (bool internal)
{
  std::string dir = bench_temporary_directory ("speed");
  std::ofstream (dir + "/ROLVAN1.CTL", std::ios::binary)
      << "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Bench BBS\r\nBBSTYPE DOORSYS\r\n"
         "BBSPATH NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\n"
      << (internal ? "INTERNAL\r\n" : "");
  ::mkdir ((dir + "/node1").c_str (), 0755);
  const char *lines[] = {"COM1:", "19200", "8", "1", "19200", "Y", "Y", "Y", "Y", "mary smith",
                         "Springfield, IL", "217 555-0134", "217 555-0199", "", "30", "12",
                         "12-21-26", "2700", "45", "GR", "25", "N", "1,2,3", "1", "12-31-99",
                         "1", "Y", "0", "0", "0", "999"};
  std::ofstream drop (dir + "/node1/door.sys", std::ios::binary);
  for (const char *l : lines)
    drop << l << "\r\n";
  std::ofstream file (dir + "/slotsh.ANS", std::ios::binary);
  const char *colours[] = {"\x1b[1;33m", "\x1b[0;36m", "\x1b[1;31m", "\x1b[0;37m"};
  size_t written = 0;
  for (int n = 0; written < (1u << 20); n++) {
    std::string line = colours[n % 4];
    for (int k = 0; k < 70; k++)
      line.push_back (char ('A' + (n + k) % 26));
    line += "\r\n";
    file << line;
    written += line.size ();
  }
  return dir;
}

// The door's environment: no console, or the terminal named.
std::vector<std::string> door_env (const line_ends &line, const std::string &console = "none")
{
  return {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "ROLVAN_CONSOLE=" + console,
          "ROLVAN_COM1=" + line.setting};
}

// A terminal of 80 by 25 for the sysop's console, read all the while by a
// thread of this program, as a terminal emulator reads its screen.
struct console_terminal {
  int master = -1;
  std::string name;
  std::atomic<bool> done {false};
  std::thread reader;

  console_terminal ()
  {
    master = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt (master);
    ::unlockpt (master);
    name = ::ptsname (master);
    winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl (master, TIOCSWINSZ, &size);
    reader = std::thread ([this] {
      char buf[65536];
      while (!done) {
        pollfd p {master, POLLIN, 0};
        if (::poll (&p, 1, 100) > 0 && ((p.revents & POLLIN) == 0 || ::read (master, buf, sizeof buf) <= 0))
          std::this_thread::sleep_for (std::chrono::milliseconds (10));  // no side open yet
      }
    });
  }
  ~console_terminal ()
  {
    done = true;
    reader.join ();
    ::close (master);
  }
};

// Process start to the first byte on the line, over several starts.
spread start_figures (const std::string &door, bool internal, bool tcp)
{
  std::vector<double> v;
  for (int i = 0; i < 10; i++) {
    std::string dir = door_directory (internal);
    line_ends line = make_line (tcp);
    session s = start (line, dir, {door, "1"}, door_env (line));
    while (s.first_byte_ms < 0 && ms_since (s.started) < 15000)
      s.read_some (15000);
    if (s.first_byte_ms >= 0)
      v.push_back (s.first_byte_ms);
    s.end ();
    bench_remove_directory (dir);
  }
  return spread_of (v);
}

// Sitting at the menu with the sysop's console shown: the share of a core
// and wake-ups a second, into c.
void console_idle_cost (const std::string &door, bool internal, bool tcp, double idle_s, column &c)
{
  console_terminal terminal;
  std::string dir = door_directory (internal);
  line_ends line = make_line (tcp);
  session s = start (line, dir, {door, "1"}, door_env (line, terminal.name));
  const std::string enter = "Press ENTER: ", menu = "Please enter your selection: ";
  if (s.wait_for (enter, 0, s.started) >= 0 && s.key_to ("\r", menu) >= 0)
    idle_cost (s, idle_s, c.console_cpu, c.console_wakes);
  else
    std::fprintf (stderr, "bench_call_speed: %s with a console: no menu\n", c.name.c_str ());
  s.end ();
  bench_remove_directory (dir);
}

// One whole call to the door on one driver and line.
column door_column (const std::string &door, bool internal, bool tcp, double idle_s)
{
  column c;
  c.name = std::string (internal ? "INTERNAL" : "FOSSIL") + (tcp ? " tcp" : " pty");
  c.start = start_figures (door, internal, tcp);

  std::string dir = door_directory (internal);
  line_ends line = make_line (tcp);
  session s = start (line, dir, {door, "1"}, door_env (line));
  auto fail = [&] (const char *where) {
    std::fprintf (stderr, "bench_call_speed: %s: no \"%s\"; the door showed:\n%s\n", c.name.c_str (),
                  where, s.seen.substr (s.seen.size () > 1500 ? s.seen.size () - 1500 : 0).c_str ());
    s.end ();
    bench_remove_directory (dir);
    return c;
  };
  const std::string enter = "Press ENTER: ", menu = "Please enter your selection: ";
  if (s.wait_for (enter, 0, s.started) < 0)
    return fail (enter.c_str ());
  s.settle (100);
  if (s.key_to ("\r", menu) < 0)
    return fail (menu.c_str ());
  s.settle (100);

  // The odds chart and back to the menu.
  std::vector<double> menu_keys;
  for (int i = 0; i < 20; i++) {
    s.settle (5);
    menu_keys.push_back (s.key_to ("o", enter));
    s.settle (5);
    menu_keys.push_back (s.key_to ("\r", menu));
  }
  c.menu = spread_of (menu_keys);

  // The instructions: 1 MB, non-stop.
  s.settle (50);
  size_t from = s.seen.size ();
  double ms = s.key_to ("i", enter, 120000);
  if (ms < 0)
    return fail ("the end of the file");
  c.file_mb_s = double (s.seen.size () - from) / 1e6 / (ms / 1000);
  if (s.key_to ("\r", menu) < 0)
    return fail (menu.c_str ());

  if (idle_s > 0)
    idle_cost (s, idle_s, c.menu_cpu, c.menu_wakes);

  const std::string bet = "(0=Quit): ";
  if (s.key_to ("p", enter) < 0)
    return fail (enter.c_str ());
  if (s.key_to ("\r", bet) < 0)
    return fail (bet.c_str ());
  s.settle (100);
  echo_figures (s, c, "\b \b");

  // A lone ESC: its echo must come without another key.
  std::vector<double> esc;
  for (int i = 0; i < 30; i++) {
    s.settle (5);
    c.esc_tries++;
    double e = s.key_to ("\x1b", ".", 1000);
    if (e < 0) {
      c.esc_late++;
      s.key_to ("1", "1");
      s.key_to ("\b", "\b \b");
    } else {
      esc.push_back (e);
    }
    s.key_to ("\b", "\b \b");
  }
  c.esc = spread_of (esc);

  if (idle_s > 0)
    idle_cost (s, idle_s, c.bet_cpu, c.bet_wakes);
  c.rss_kb = vm_rss_kb (s.pid);
  s.end ();
  bench_remove_directory (dir);
  if (idle_s > 0)
    console_idle_cost (door, internal, tcp, idle_s, c);
  return c;
}

// The reference on one kind of line: start-up and echo.
column reference_column (const std::string &reference, bool tcp)
{
  column c;
  c.name = std::string ("echo ") + (tcp ? "tcp" : "pty");
  std::vector<double> starts;
  for (int i = 0; i < 10; i++) {
    line_ends line = make_line (tcp);
    session s = start (line, "", {reference, line.setting}, {});
    s.wait_for ("R", 0, s.started);
    starts.push_back (s.first_byte_ms);
    if (i == 0) {
      echo_figures (s, c, "\b");
      c.rss_kb = vm_rss_kb (s.pid);
    }
    s.end ();
  }
  c.start = spread_of (starts);
  return c;
}

void row (const char *label, const std::vector<column> &cols,
          const std::function<std::string (const column &)> &figure, const char *target)
{
  std::printf ("%-34s", label);
  for (const auto &c : cols)
    std::printf (" %13s", figure (c).c_str ());
  std::printf ("   %s\n", target);
}

std::string number (double v, const char *format = "%.2f")
{
  if (v < 0)
    return "-";
  char buf[64];
  std::snprintf (buf, sizeof buf, format, v);
  return buf;
}

std::string pair (const spread &s)
{
  if (s.median < 0)
    return "-";
  const char *format = s.median < 10 ? "%.3f" : "%.1f";
  return number (s.median, format) + "/" + number (s.p90, format);
}

}  // namespace

int main (int argc, char **argv)
{
  double idle_s = argc > 1 ? std::atof (argv[1]) : 10;
  std::string door = argc > 2 ? argv[2] : beside_self ("../rolvan");
  std::string reference = beside_self ("bench_echo_reference");
  if (::access (door.c_str (), X_OK) != 0 || ::access (reference.c_str (), X_OK) != 0) {
    std::fprintf (stderr, "bench_call_speed: no door at %s or no reference at %s\n", door.c_str (),
                  reference.c_str ());
    return 1;
  }
  ::signal (SIGPIPE, SIG_IGN);

  std::vector<column> cols;
  for (bool internal : {false, true})
    for (bool tcp : {false, true})
      cols.push_back (door_column (door, internal, tcp, idle_s));
  for (bool tcp : {false, true})
    cols.push_back (reference_column (reference, tcp));

  std::printf ("A remote caller's figures, the door beside the blocking-echo reference\n"
               "(milliseconds as median/90th percentile; idle over %.0f s)\n\n", idle_s);
  row ("", cols, [] (const column &c) { return c.name; }, "target");
  row ("start to first byte, no console", cols, [] (const column &c) { return pair (c.start); },
       "under 10 ms");
  row ("key to echo at the bet prompt", cols, [] (const column &c) { return pair (c.echo); },
       "at most 2x the reference");
  // Each door column against the reference on the same kind of line.
  auto reference_of = [&cols] (const column &c) -> const column * {
    bool tcp = c.name.size () > 3 && c.name.compare (c.name.size () - 3, 3, "tcp") == 0;
    for (const auto &r : cols)
      if (r.name == (tcp ? "echo tcp" : "echo pty"))
        return &r;
    return nullptr;
  };
  row ("  the same, times the reference's", cols,
       [&] (const column &c) {
         const column *r = reference_of (c);
         if (r == nullptr || r == &c || c.echo.median < 0 || r->echo.median <= 0)
           return std::string ("-");
         return number (c.echo.median / r->echo.median, "%.1f");
       },
       "at most 2.0");
  row ("menu key to the whole next screen", cols, [] (const column &c) { return pair (c.menu); },
       "under 1 ms");
  row ("nine keys typed ahead: first echo", cols, [] (const column &c) { return pair (c.nine_first); },
       "");
  row ("nine keys typed ahead: last echo", cols, [] (const column &c) { return pair (c.nine_last); },
       "within 3 ms of the first");
  row ("lone ESC to its echo", cols, [] (const column &c) { return pair (c.esc); },
       "20 ms ESC wait + a few ms");
  row ("lone ESC echoed only after a key", cols,
       [] (const column &c) { return c.esc_tries ? std::to_string (c.esc_late) + " of " + std::to_string (c.esc_tries) : "-"; },
       "none");
  row ("1 MB ANSI file shown, MB/s", cols, [] (const column &c) { return number (c.file_mb_s, "%.1f"); },
       "FOSSIL: tcp 50, pty 20; INTERNAL 5");
  row ("idle at the menu, % of a core", cols, [] (const column &c) { return number (c.menu_cpu, "%.4f"); },
       "under 0.02");
  row ("idle at the menu, wake-ups a second", cols, [] (const column &c) { return number (c.menu_wakes); },
       "0 (at most 0.1)");
  row ("idle at the bet prompt, % of a core", cols, [] (const column &c) { return number (c.bet_cpu, "%.4f"); },
       "under 0.02");
  row ("idle at the bet prompt, wake-ups/s", cols, [] (const column &c) { return number (c.bet_wakes); },
       "0 (at most 0.1)");
  row ("idle, console shown, % of a core", cols,
       [] (const column &c) { return number (c.console_cpu, "%.4f"); }, "under 0.02");
  row ("idle, console shown, wake-ups/s", cols,
       [] (const column &c) { return number (c.console_wakes); }, "1 (the status line's second)");
  row ("VmRSS, kB", cols, [] (const column &c) { return c.rss_kb < 0 ? std::string ("-") : std::to_string (c.rss_kb); },
       "");
  return 0;
}
