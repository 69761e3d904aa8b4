// The end of a call: a BBS that stops reading the caller's line the moment
// the door's process has exited still passes on the whole farewell, on a
// pipe and on a pseudo-terminal. The reader here takes one byte per read, as
// WWIV's standard-I/O mode does.
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace e2e {
namespace {

// The last bytes of the normal farewell, the light grey blank its end.
const std::string farewell_end = "we go!\x1b[40m\x1b[0;37m \r\n";

struct reader_case {
  const char *name;
  bool pty;        // the caller's line is a pseudo-terminal (else a pipe)
  int poll_ms;         // how long the reader waits for bytes
  bool sleep_between;  // it sleeps that long between reads, whatever comes
  int byte_pause_us;   // its pause after each byte
};

void PrintTo (const reader_case &c, std::ostream *os) { *os << c.name; }

class line_end_test : public testing::TestWithParam<reader_case> {};

// A call whose time is up at once ends with the farewell and no key typed.
TEST_P (line_end_test, a_reader_that_stops_at_the_exit_gets_the_farewell)
{
  const reader_case &c = GetParam ();
  temp_dir_t dir;
  dir.write ("ROLVAN1.CTL", "SYSOPFIRST Dana\r\nBBSNAME My BBS\r\nBBSTYPE DOOR32\r\nBBSPATH \r\n"
                            "TURNS 20\r\nMONEY 500000\r\n");
  dir.write ("DOOR32.SYS", "1\r\n1\r\n38400\r\nX\r\n1\r\nJohn Smith\r\njs\r\n50\r\n0\r\n1\r\n1\r\n");

  int keys[2];
  ASSERT_EQ (pipe (keys), 0);
  int read_fd = -1, write_fd = -1;
  if (c.pty) {
    ASSERT_EQ (openpty (&read_fd, &write_fd, nullptr, nullptr, nullptr), 0);
    struct termios t {};
    tcgetattr (write_fd, &t);
    cfmakeraw (&t);
    tcsetattr (write_fd, TCSANOW, &t);
  } else {
    int out[2];
    ASSERT_EQ (pipe (out), 0);
    read_fd = out[0];
    write_fd = out[1];
  }
  std::string program = door_program ();
  pid_t pid = fork ();
  ASSERT_GE (pid, 0);
  if (pid == 0) {
    setsid ();
    dup2 (keys[0], 0);
    dup2 (write_fd, 1);
    int null = open ("/dev/null", O_WRONLY);
    dup2 (null, 2);
    if (chdir (dir.path ().c_str ()) != 0)
      _exit (127);
    setenv ("ROLVAN_CONSOLE", "none", 1);
    setenv ("ROLVAN_COM1", "stdio", 1);
    execl (program.c_str (), program.c_str (), "1", static_cast<char *> (nullptr));
    _exit (127);
  }
  close (keys[0]);
  close (write_fd);

  // One byte per read; once the process has ended nothing more is read.
  std::string got;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now () + std::chrono::seconds (20);
  while (std::chrono::steady_clock::now () < deadline) {
    if (c.sleep_between)
      std::this_thread::sleep_for (std::chrono::milliseconds (c.poll_ms));
    if (waitpid (pid, &status, WNOHANG) == pid)
      break;
    pollfd p {read_fd, POLLIN, 0};
    if (poll (&p, 1, c.sleep_between ? 0 : c.poll_ms) <= 0)
      continue;
    for (;;) {
      char byte;
      if (read (read_fd, &byte, 1) != 1)
        break;
      got += byte;
      if (c.byte_pause_us > 0)
        std::this_thread::sleep_for (std::chrono::microseconds (c.byte_pause_us));
      if (waitpid (pid, &status, WNOHANG) == pid) {
        pid = -1;
        break;
      }
      pollfd more {read_fd, POLLIN, 0};
      if (poll (&more, 1, 0) <= 0)
        break;
    }
    if (pid < 0)
      break;
  }
  if (pid > 0 && waitpid (pid, &status, WNOHANG) == 0) {
    kill (pid, SIGKILL);
    waitpid (pid, &status, 0);
    ADD_FAILURE () << "the door did not end";
  }
  close (read_fd);
  close (keys[1]);
  EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
  ASSERT_GE (got.size (), farewell_end.size ());
  EXPECT_EQ (got.substr (got.size () - farewell_end.size ()), farewell_end)
      << "the caller's last bytes: " << got.substr (got.size () > 120 ? got.size () - 120 : 0);
}

INSTANTIATE_TEST_SUITE_P (readers, line_end_test, testing::Values (
  reader_case {"pipe_read_slowly", false, 50, false, 300},
  // Slower than the door's two seconds for a far end that takes nothing,
  // but never stopping: it gets the farewell too.
  reader_case {"pipe_read_slower_than_two_seconds", false, 50, false, 800},
  reader_case {"pty_read_every_50_ms", true, 50, true, 0}),
  [] (const auto &info) { return std::string (info.param.name); });

}  // namespace
}  // namespace e2e
