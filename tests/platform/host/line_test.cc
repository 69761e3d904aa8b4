// The caller's lines against real peers, for both drivers: the echo door
// (tests/support/echo_door.cc) runs as a child on a pseudo-terminal, an
// inherited socket, standard input and output through pipes, and a loopback
// port that Debian's telnet client calls. Bytes go both ways unchanged (the
// telnet protocol never reaches the door), and the door notices when the
// peer hangs up.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/host/line_connect.h"
#include "tests/support/listening_socket.h"

extern char **environ;

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int deadline_ms = 10000;

int ms_left (clock_type::time_point deadline)
{
  auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - clock_type::now ());
  return std::max (0, int (left.count ()));
}

// Appends what fd gives by the deadline to text; false when nothing came.
bool read_more (int fd, std::string &text, clock_type::time_point deadline)
{
  pollfd p {fd, POLLIN, 0};
  if (::poll (&p, 1, ms_left (deadline)) <= 0)
    return false;
  char buf[4096];
  ssize_t r = ::read (fd, buf, sizeof buf);
  if (r <= 0)
    return false;
  text.append (buf, size_t (r));
  return true;
}

// Reads fd into text until it contains what, or the deadline.
bool read_until (int fd, std::string &text, const std::string &what, int timeout_ms = deadline_ms)
{
  auto deadline = clock_type::now () + std::chrono::milliseconds (timeout_ms);
  while (text.find (what) == std::string::npos)
    if (!read_more (fd, text, deadline))
      return false;
  return true;
}

void write_all (int fd, const std::string &bytes)
{
  size_t done = 0;
  while (done < bytes.size ()) {
    ssize_t w = ::write (fd, bytes.data () + done, bytes.size () - done);
    ASSERT_GT (w, 0);
    done += size_t (w);
  }
}

// The echo door as a child process.
struct echo_door {
  pid_t pid = -1;
  int log_fd = -1;
  std::string log;

  // Starts it with COM1 as setting; the descriptors given become its standard
  // input and output and descriptor 5.
  void start (const std::string &setting, const std::string &driver, int in = -1, int out = -1,
              int fd5 = -1)
  {
    int err[2];
    ASSERT_EQ (::pipe2 (err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    if (in >= 0)
      posix_spawn_file_actions_adddup2 (&actions, in, 0);
    if (out >= 0)
      posix_spawn_file_actions_adddup2 (&actions, out, 1);
    if (fd5 >= 0)
      posix_spawn_file_actions_adddup2 (&actions, fd5, 5);
    posix_spawn_file_actions_adddup2 (&actions, err[1], 2);
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; e++) {
      std::string v = *e;
      if (v.rfind ("ROLVAN_", 0) != 0 && v.rfind ("ECHO_", 0) != 0)
        env.push_back (v);
    }
    env.push_back ("ROLVAN_COM1=" + setting);
    env.push_back ("ROLVAN_CONSOLE=none");
    env.push_back ("ECHO_DRIVER=" + driver);
    std::vector<char *> envp;
    for (auto &v : env)
      envp.push_back (v.data ());
    envp.push_back (nullptr);
    char program[] = ROLVAN_ECHO_DOOR;
    char *argv[] = {program, nullptr};
    ASSERT_EQ (::posix_spawn (&pid, program, &actions, nullptr, argv, envp.data ()), 0);
    posix_spawn_file_actions_destroy (&actions);
    ::close (err[1]);
    log_fd = err[0];
  }

  bool wait_log (const std::string &what) { return read_until (log_fd, log, what); }

  // The number on the first whole line logged that begins with label; -1
  // when none came by the deadline.
  int logged_number (const std::string &label)
  {
    auto deadline = clock_type::now () + std::chrono::milliseconds (deadline_ms);
    do {
      size_t at = 0;
      for (size_t end; (end = log.find ('\n', at)) != std::string::npos; at = end + 1)
        if (log.compare (at, label.size (), label) == 0)
          return std::atoi (log.c_str () + at + label.size ());
    } while (read_log (deadline));
    return -1;
  }

  // The bytes the door logged as received (complete lines only).
  std::string received () const
  {
    std::string bytes;
    size_t at = 0;
    for (size_t end; (end = log.find ('\n', at)) != std::string::npos; at = end + 1)
      if (log.compare (at, 2, "R ") == 0 && end == at + 4)
        bytes.push_back (char (std::stoi (log.substr (at + 2, 2), nullptr, 16)));
    return bytes;
  }

  // The bytes received, once count of them have been logged or at the deadline.
  std::string received (size_t count)
  {
    auto deadline = clock_type::now () + std::chrono::milliseconds (deadline_ms);
    while (received ().size () < count && read_log (deadline)) {
    }
    return received ();
  }

  bool read_log (clock_type::time_point deadline) { return read_more (log_fd, log, deadline); }

  // The exit status, after the deadline -1 (and the door is killed).
  int wait_exit ()
  {
    auto deadline = clock_type::now () + std::chrono::milliseconds (deadline_ms);
    int status = 0;
    while (::waitpid (pid, &status, WNOHANG) == 0) {
      if (ms_left (deadline) == 0) {
        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
        return -1;
      }
      ::poll (nullptr, 0, 10);
    }
    pid = -1;
    // The rest of what it said, for the messages of failed checks.
    while (read_log (clock_type::now ())) {
    }
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
  }

  ~echo_door ()
  {
    if (pid > 0) {
      ::kill (pid, SIGKILL);
      ::waitpid (pid, nullptr, 0);
    }
    if (log_fd >= 0)
      ::close (log_fd);
  }
};

const char *const drivers[] = {"internal", "fossil"};

// How the door ends on a line it did not get: the FOSSIL driver reports the
// port not opened (exit code 3); the chip opens, but its line has no carrier.
void expect_no_line (echo_door &door, const std::string &driver)
{
  if (driver == "fossil") {
    EXPECT_TRUE (door.wait_log ("NOT OPENED")) << door.log;
    EXPECT_EQ (door.wait_exit (), 3);
  } else {
    EXPECT_TRUE (door.wait_log ("LOST")) << door.log;
    EXPECT_EQ (door.wait_exit (), 0);
  }
}

TEST (line_devices, pseudo_terminal)
{
  for (const char *driver : drivers) {
    SCOPED_TRACE (driver);
    int master = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE (master, 0);
    ASSERT_EQ (::grantpt (master), 0);
    ASSERT_EQ (::unlockpt (master), 0);
    // The device starts at 9600; the echo door asks for 2400, which only
    // the internal driver programs (a FOSSIL port is locked).
    termios t {};
    ASSERT_EQ (::tcgetattr (master, &t), 0);
    ::cfsetispeed (&t, B9600);
    ::cfsetospeed (&t, B9600);
    ASSERT_EQ (::tcsetattr (master, TCSANOW, &t), 0);
    echo_door door;
    door.start (::ptsname (master), driver);
    ASSERT_TRUE (door.wait_log ("OPEN")) << door.log;
    std::string seen;
    ASSERT_TRUE (read_until (master, seen, "READY\r\n")) << seen;
    ASSERT_EQ (::tcgetattr (master, &t), 0);
    EXPECT_EQ (::cfgetospeed (&t), std::string (driver) == "internal" ? speed_t (B2400) : speed_t (B9600));
    EXPECT_FALSE (t.c_lflag & (ECHO | ICANON)) << "not in raw mode";

    write_all (master, std::string ("hi\x03\xff\r", 5));
    ASSERT_TRUE (read_until (master, seen, std::string ("READY\r\nhi\x03\xff\r", 12))) << seen;
    EXPECT_EQ (door.received (5), std::string ("hi\x03\xff\r", 5));

    ::close (master);  // the other side hangs up
    EXPECT_TRUE (door.wait_log ("LOST")) << door.log;
    EXPECT_EQ (door.wait_exit (), 0);
  }
}

TEST (line_devices, inherited_socket)
{
  struct {
    const char *setting;
    std::string sent, received, echoed;
  } cases[] = {
      {"fd:5", std::string ("ab\r\n\xff\0", 6), std::string ("ab\r\n\xff\0", 6),
       std::string ("ab\r\n\xff\0", 6)},
      {"fd:5,telnet", std::string ("a\xff\xff\xff\xfd\x01" "b\r\0c\r\n", 12),
       std::string ("a\xff" "b\rc\r", 6), std::string ("a\xff\xff" "b\rc\r", 7)},
  };
  for (const char *driver : drivers)
    for (auto &c : cases) {
      SCOPED_TRACE (std::string (driver) + " " + c.setting);
      int sv[2];
      ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
      echo_door door;
      door.start (c.setting, driver, -1, -1, sv[1]);
      std::string seen;
      ASSERT_TRUE (read_until (sv[0], seen, "READY\r\n")) << door.log;
      write_all (sv[0], c.sent);
      ASSERT_TRUE (read_until (sv[0], seen, "READY\r\n" + c.echoed)) << seen;
      EXPECT_EQ (door.received (c.received.size ()), c.received);
      ::shutdown (sv[0], SHUT_RDWR);
      EXPECT_TRUE (door.wait_log ("LOST")) << door.log;
      EXPECT_EQ (door.wait_exit (), 0);
      EXPECT_FALSE (::fcntl (sv[1], F_GETFL) & O_NONBLOCK) << "the socket is left non-blocking";
      ::close (sv[0]);
      ::close (sv[1]);
    }
}

TEST (line_devices, standard_input_and_output)
{
  struct {
    const char *driver;
    int hang_up_signal;  // 0: the BBS closes the door's input; -1: its output
  } cases[] = {
      {"internal", 0},  {"fossil", 0},       {"internal", SIGHUP},
      {"fossil", SIGTERM}, {"internal", -1}, {"fossil", -1},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (std::string (c.driver) + " signal " + std::to_string (c.hang_up_signal));
    int to_door[2], from_door[2];
    ASSERT_EQ (::pipe2 (to_door, O_CLOEXEC), 0);
    ASSERT_EQ (::pipe2 (from_door, O_CLOEXEC), 0);
    echo_door door;
    door.start ("stdio", c.driver, to_door[0], from_door[1]);
    ::close (to_door[0]);
    ::close (from_door[1]);
    std::string seen;
    ASSERT_TRUE (read_until (from_door[0], seen, "READY\r\n")) << door.log;
    write_all (to_door[1], "xyz");
    ASSERT_TRUE (read_until (from_door[0], seen, "READY\r\nxyz")) << seen;
    EXPECT_EQ (door.received (3), "xyz");
    if (c.hang_up_signal > 0) {
      ::kill (door.pid, c.hang_up_signal);
    } else if (c.hang_up_signal == 0) {
      ::close (to_door[1]);
    } else {
      ::close (from_door[0]);  // its next write fails: no SIGPIPE, a lost carrier
      write_all (to_door[1], "!");
    }
    EXPECT_TRUE (door.wait_log ("LOST")) << door.log;
    EXPECT_EQ (door.wait_exit (), 0) << door.log;
    if (c.hang_up_signal != 0)
      ::close (to_door[1]);
    if (c.hang_up_signal >= 0)
      ::close (from_door[0]);
  }
}

TEST (line_devices, last_words_go_out_before_the_line_is_handed_back)
{
  for (const char *driver : drivers) {
    SCOPED_TRACE (driver);
    int sv[2];
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    echo_door door;
    door.start ("fd:5", driver, -1, -1, sv[1]);
    std::string seen;
    ASSERT_TRUE (read_until (sv[0], seen, "READY\r\n")) << door.log;
    seen.clear ();
    write_all (sv[0], "\x04");
    EXPECT_TRUE (door.wait_log ("END")) << door.log;
    EXPECT_EQ (door.wait_exit (), 0);
    EXPECT_TRUE (read_until (sv[0], seen, "BYE\r\n")) << seen;
    EXPECT_FALSE (::fcntl (sv[1], F_GETFL) & O_NONBLOCK) << "the socket is left non-blocking";
    ::close (sv[0]);
    ::close (sv[1]);
  }
}

TEST (line_devices, lines_that_cannot_open)
{
  for (const char *driver : drivers)
    for (const char *setting : {"/nonexistent/ttyS0", "fd:77", "fd:x", "listen:99999", "bogus:1"}) {
      SCOPED_TRACE (std::string (driver) + " " + setting);
      echo_door door;
      door.start (setting, driver);
      expect_no_line (door, driver);
    }
}

// A descriptor is a line only when the program inherited it: one it opened
// itself after it started (the self-pipe, a lock) is refused by its number.
TEST (line_devices_death_test, only_an_inherited_descriptor_is_a_line)
{
  int inherited[2];
  ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inherited), 0);
  EXPECT_EXIT (
      {
        host_note_inherited_descriptors ();
        int own[2];
        if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, own) != 0)
          ::_exit (2);
        host_line_fds refused;
        host_line_fds taken;
        if (line_connect (7, "fd:" + std::to_string (own[0]) + ",telnet", refused))
          ::_exit (3);
        std::string why = line_connect_failure ();
        std::fprintf (stderr, "[%s]\n", why.c_str ());
        bool named = why == "descriptor " + std::to_string (own[0]) + " was not open when the door started";
        ::_exit (named && line_connect (7, "fd:" + std::to_string (inherited[0]), taken) ? 0 : 1);
      },
      ::testing::ExitedWithCode (0), "\\[descriptor [0-9]+ was not open when the door started\\]");
  ::close (inherited[0]);
  ::close (inherited[1]);
}

// Starts Debian's telnet client on a new pseudo-terminal; its master in fd.
pid_t start_telnet (int port, int &fd)
{
  fd = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || ::grantpt (fd) != 0 || ::unlockpt (fd) != 0)
    return -1;
  std::string slave = ::ptsname (fd);
  std::string port_text = std::to_string (port);
  pid_t pid = ::fork ();
  if (pid == 0) {
    ::setsid ();
    int s = ::open (slave.c_str (), O_RDWR);
    ::dup2 (s, 0);
    ::dup2 (s, 1);
    ::dup2 (s, 2);
    ::execl ("/usr/bin/telnet", "telnet", "127.0.0.1", port_text.c_str (), nullptr);
    ::_exit (127);
  }
  return pid;
}

TEST (line_devices, listening_port_with_telnet_client)
{
  if (::access ("/usr/bin/telnet", X_OK) != 0)
    GTEST_SKIP () << "Debian's telnet client is not installed";
  for (const char *driver : drivers) {
    SCOPED_TRACE (driver);
    echo_door door;
    door.start ("listen:0", driver);
    int port = door.logged_number ("PORT ");
    ASSERT_GT (port, 0) << door.log;
    EXPECT_EQ (door.logged_number ("rolvan: Waiting for a caller on port "), port)
        << "standard error did not name the port: " << door.log;

    int term = -1;
    pid_t telnet = start_telnet (port, term);
    ASSERT_GT (telnet, 0);
    std::string screen;
    EXPECT_TRUE (read_until (term, screen, "READY")) << screen;
    ASSERT_TRUE (door.wait_log ("OPEN")) << door.log;
    EXPECT_NE (door.log.find ("SHOWN " + std::to_string (port) + "\n"), std::string::npos)
        << "the local screen did not name the port: " << door.log;
    write_all (term, "abc");
    EXPECT_TRUE (read_until (term, screen, "READY\r\nabc")) << screen;
    EXPECT_EQ (door.received (3), "abc") << "telnet protocol reached the door";

    ::kill (telnet, SIGKILL);
    ::waitpid (telnet, nullptr, 0);
    ::close (term);
    EXPECT_TRUE (door.wait_log ("LOST")) << door.log;
    EXPECT_EQ (door.wait_exit (), 0);
  }
}

// A TCP line sends each batch at once, not after the caller's side has
// acknowledged the one before: an inherited TCP socket and the caller
// accepted on a listening port have Nagle's algorithm off.
TEST (line_devices, tcp_lines_send_without_delay)
{
  for (bool listening : {false, true}) {
    SCOPED_TRACE (listening ? "listen:0" : "fd:N");
    int caller = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE (caller, 0);
    host_line_fds fds;
    if (listening) {
      std::thread calls ([caller] {
        sockaddr_in addr {};
        for (int tries = 0; tries < 1000 && !test_support::find_listening_socket (addr); tries++)
          std::this_thread::sleep_for (std::chrono::milliseconds (5));
        ::connect (caller, reinterpret_cast<sockaddr *> (&addr), sizeof addr);
      });
      bool connected = line_connect (8, "listen:0", fds);
      calls.join ();
      ASSERT_TRUE (connected);
    } else {
      int listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in addr {};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
      socklen_t len = sizeof addr;
      ASSERT_EQ (::bind (listener, reinterpret_cast<sockaddr *> (&addr), sizeof addr), 0);
      ASSERT_EQ (::listen (listener, 1), 0);
      ASSERT_EQ (::getsockname (listener, reinterpret_cast<sockaddr *> (&addr), &len), 0);
      ASSERT_EQ (::connect (caller, reinterpret_cast<sockaddr *> (&addr), sizeof addr), 0);
      int accepted = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);
      ::close (listener);
      ASSERT_TRUE (line_connect (8, "fd:" + std::to_string (accepted), fds));
    }
    int no_delay = 0;
    socklen_t len = sizeof no_delay;
    ASSERT_EQ (::getsockopt (fds.out_fd, IPPROTO_TCP, TCP_NODELAY, &no_delay, &len), 0);
    EXPECT_NE (no_delay, 0);
    ::close (fds.out_fd);
    ::close (caller);
  }
}

TEST (line_devices, stop_signal_ends_the_wait_for_a_caller)
{
  for (const char *driver : drivers) {
    SCOPED_TRACE (driver);
    echo_door door;
    door.start ("listen:0", driver);
    ASSERT_TRUE (door.wait_log ("PORT ")) << door.log;
    ::kill (door.pid, SIGTERM);
    expect_no_line (door, driver);
  }
}

}  // namespace
