// The console on a pseudo-terminal: a child program shows the page and reads
// keys there; the choice of terminal (ROLVAN_CONSOLE, the controlling
// terminal unless it is the caller's line), the terminal's modes afterwards,
// and the ends by signal and by hang-up.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/crt.h"
#include "platform/keyboard.h"
#include "platform/idle.h"
#include "platform/runtime.h"
#include "platform/shell.h"
#include "tests/support/pty_rest.h"

namespace {

// The program run on the terminal: shows a box, reads a line, then waits
// until the line "stop", a key q, a stop signal or a hang-up.
void console_program ()
{
  crt_text_attr (0x1e);
  crt_write ("\xc9\xcd\xbb Name? ");
  std::string name = kbd_read_line (20);
  crt_write ("Hello " + name + "!\r\n");
  for (;;) {
    if (console_hung_up ())
      halt (3);
    if (kbd_key_pressed ()) {
      uint8_t key = kbd_read_key ();
      if (key == 'q')
        halt (4);
      if (key == 's')
        crt_write (run_command_interpreter () ? "back\r\n" : "not run\r\n");
      if (key == 0 && kbd_key_pressed () && kbd_read_key () == 59)
        crt_write ("F1\r\n");
      continue;
    }
    wait_event (1000);
  }
}

struct pty_child {
  int master = -1;
  pid_t pid = -1;
  std::string seen;
  termios before {};

  // Starts the program on a new pseudo-terminal. As the controlling terminal
  // (ctty) it is also the child's standard input and output.
  void start (bool ctty, const char *console, const char *com1)
  {
    int slave;
    ASSERT_EQ (openpty (&master, &slave, nullptr, nullptr, nullptr), 0);
    winsize ws {};
    ws.ws_row = 30;
    ws.ws_col = 100;
    ioctl (master, TIOCSWINSZ, &ws);
    tcgetattr (slave, &before);
    std::string name = ttyname (slave);
    pid = fork ();
    ASSERT_GE (pid, 0);
    if (pid == 0) {
      close (master);
      setsid ();
      if (ctty) {
        ioctl (slave, TIOCSCTTY, 0);
        dup2 (slave, 0);
        dup2 (slave, 1);
      }
      std::string console_value = console ? console : "";
      if (console_value == "path")
        console_value = name;
      if (console)
        setenv ("ROLVAN_CONSOLE", console_value.c_str (), 1);
      else
        unsetenv ("ROLVAN_CONSOLE");
      if (com1)
        setenv ("ROLVAN_COM1", com1, 1);
      else
        unsetenv ("ROLVAN_COM1");
      setenv ("TERM", "xterm", 1);
      setenv ("SHELL", "/bin/sh", 1);
      setenv ("PS1", "sh> ", 1);
      setenv ("COMSPEC", "C:\\COMMAND.COM", 1);
      // A descriptor the program holds, as of the caller's line.
      int line = open ("/dev/null", O_RDWR);
      dup2 (line, 7);
      setenv ("LANG", "C.UTF-8", 1);
      char arg0[] = "console_program";
      char *argv[] = {arg0, nullptr};
      run_program (1, argv, console_program);
    }
    // The child's copy is the only one: the master reads EIO after its end.
    close (slave);
  }

  // Reads the terminal until text has appeared (true) or the deadline passed.
  bool wait_for (const std::string &text, int ms = 5000)
  {
    auto until = std::chrono::steady_clock::now () + std::chrono::milliseconds (ms);
    while (seen.find (text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds> (until - std::chrono::steady_clock::now ());
      if (left.count () <= 0)
        return false;
      pollfd p {master, POLLIN, 0};
      if (poll (&p, 1, static_cast<int> (left.count ())) > 0) {
        char buf[4096];
        ssize_t n = read (master, buf, sizeof buf);
        if (n <= 0)
          return false;
        seen.append (buf, static_cast<std::size_t> (n));
      }
    }
    return true;
  }

  void type (const std::string &keys) { ASSERT_EQ (write (master, keys.data (), keys.size ()), static_cast<ssize_t> (keys.size ())); }

  // Waits for the program's end and reads what it wrote to the last; its
  // exit code, or -1 after a deadline.
  int wait_exit ()
  {
    for (int i = 0; i < 500; i++) {
      int status;
      if (waitpid (pid, &status, WNOHANG) == pid) {
        if (master >= 0) {
          EXPECT_TRUE (pty_read_rest (master, seen)) << "something else holds the terminal";
        }
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
      }
      // A master without a slave answers at once: then a pause of its own.
      if (!wait_for ("\x01never", 10))
        poll (nullptr, 0, 10);
    }
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    return -1;
  }

  ~pty_child ()
  {
    if (master >= 0)
      close (master);
  }
};

TEST (console_test, shows_the_page_reads_keys_and_restores_the_terminal)
{
  pty_child c;
  c.start (true, nullptr, nullptr);
  ASSERT_TRUE (c.wait_for ("Name?")) << c.seen;
  EXPECT_NE (c.seen.find ("\u2554\u2550\u2557"), std::string::npos);
  EXPECT_EQ (c.seen.find ("[terminal"), std::string::npos);
  winsize small {};
  small.ws_row = 20;
  small.ws_col = 60;
  ioctl (c.master, TIOCSWINSZ, &small);
  ASSERT_TRUE (c.wait_for ("[terminal 60x20: top-left part of the 80x25 screen]")) << c.seen;
  c.type ("marx\x7fy\r");
  ASSERT_TRUE (c.wait_for ("Hello mary!")) << c.seen;
  c.type ("\x1bOP");
  ASSERT_TRUE (c.wait_for ("F1")) << c.seen;
  c.type ("q");
  EXPECT_EQ (c.wait_exit (), 4);
  termios after;
  ASSERT_TRUE (pty_slave_modes (c.master, after));
  EXPECT_EQ (after.c_lflag & (ICANON | ECHO | ISIG), c.before.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ (after.c_iflag & ICRNL, c.before.c_iflag & ICRNL);
  // The cursor is visible again, and the last screen is readable after the end.
  std::size_t end = c.seen.rfind ("\x1b[?25h");
  EXPECT_NE (end, std::string::npos);
  EXPECT_NE (c.seen.find ("Hello mary!", c.seen.rfind ("\x1b[?1049l")), std::string::npos);
}

TEST (console_test, the_command_interpreter_runs_on_the_console)
{
  pty_child c;
  c.start (true, nullptr, nullptr);
  ASSERT_TRUE (c.wait_for ("Name?")) << c.seen;
  c.type ("\r");
  ASSERT_TRUE (c.wait_for ("Hello !")) << c.seen;
  c.type ("s");
  ASSERT_TRUE (c.wait_for ("sh> ")) << c.seen;
  c.type ("test -e /proc/$$/fd/7 && echo LEAK$$ || echo CLEAN$$; grep SigIgn /proc/self/status; exit\r");
  ASSERT_TRUE (c.wait_for ("back")) << c.seen;
  // The shell's own words, not the echo of the command line.
  EXPECT_FALSE (std::regex_search (c.seen, std::regex ("LEAK[0-9]")));
  EXPECT_TRUE (std::regex_search (c.seen, std::regex ("CLEAN[0-9]")));
  EXPECT_NE (c.seen.find ("SigIgn:\t0000000000000000"), std::string::npos) << c.seen;
  c.type ("q");
  EXPECT_EQ (c.wait_exit (), 4);
}

TEST (console_test, choice_of_terminal)
{
  struct {
    const char *name;
    bool ctty;
    const char *console;
    const char *com1;
    bool shown;
  } cases[] = {
    {"controlling terminal by default", true, nullptr, nullptr, true},
    {"caller's line on stdio", true, nullptr, "stdio", false},
    {"caller's line on stdio with telnet", true, nullptr, "stdio,telnet", false},
    {"caller's line on another device", true, nullptr, "/dev/ttyS0", true},
    {"none", true, "none", nullptr, false},
    {"tty asked for", true, "tty", "/dev/ttyS0", true},
    {"tty asked for on the caller's line", true, "tty", "stdio", false},
    {"caller's line as descriptor 0", true, nullptr, "fd:0", false},
    {"caller's line as /dev/tty", true, nullptr, "/dev/tty", false},
    {"the caller's terminal named by its path", true, "path", "stdio", false},
    {"a named terminal", false, "path", nullptr, true},
    {"no controlling terminal", false, nullptr, nullptr, false},
  };
  for (const auto &k : cases) {
    pty_child c;
    c.start (k.ctty, k.console, k.com1);
    EXPECT_EQ (c.wait_for ("Name?", k.shown ? 5000 : 200), k.shown) << k.name;
    kill (c.pid, SIGTERM);
    EXPECT_EQ (c.wait_exit (), 3) << k.name;
  }
}

TEST (console_test, a_hung_up_terminal_ends_local_play)
{
  pty_child c;
  c.start (false, "path", nullptr);
  ASSERT_TRUE (c.wait_for ("Name?"));
  c.type ("\r");
  ASSERT_TRUE (c.wait_for ("Hello !"));
  close (c.master);
  c.master = -1;
  EXPECT_EQ (c.wait_exit (), 3);
}

}  // namespace
