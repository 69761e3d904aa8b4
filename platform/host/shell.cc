// Running the command interpreter for the sysop: the program named by
// COMSPEC, else SHELL, else /bin/sh, on the console's terminal in its normal
// mode. The child starts with default signal dispositions and only the
// terminal as its standard descriptors; the program's terminal modes and
// signal handlers are restored when it ends.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host/host.h"

namespace {

// The interpreter to run: the first of COMSPEC, SHELL and /bin/sh that names
// an executable file (a COMSPEC carried over from DOS names none here).
std::string interpreter ()
{
  for (const char *name : {"COMSPEC", "SHELL"}) {
    std::string value;
    if (host_getenv (name, &value) && !value.empty () && ::access (value.c_str (), X_OK) == 0)
      return value;
  }
  return "/bin/sh";
}

// In the child: every descriptor above the exec report (3) closed.
void close_other_descriptors ()
{
#ifdef SYS_close_range
  if (::syscall (SYS_close_range, 4u, ~0u, 0u) == 0)
    return;
#endif
  long max = ::sysconf (_SC_OPEN_MAX);
  for (long fd = 4; fd < (max > 0 ? max : 1024); fd++)
    ::close (static_cast<int> (fd));
}

// A shell with job control may leave the terminal's foreground to its own
// process group; the program takes it back so that it is not stopped on its
// next write to the terminal.
void take_terminal_back (int tty)
{
  pid_t group = ::getpgrp ();
  if (::tcgetpgrp (tty) == group || ::tcgetpgrp (tty) < 0)
    return;
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset (&ignore.sa_mask);
  ::sigaction (SIGTTOU, &ignore, &old);
  ::tcsetpgrp (tty, group);
  ::sigaction (SIGTTOU, &old, nullptr);
}

}  // namespace

bool host_run_shell ()
{
  int tty = console_terminal_fd ();
  if (tty < 0)
    return false;
  std::string program = interpreter ();

  // A pipe that closes on exec tells the parent whether the exec worked.
  int report[2];
  if (::pipe2 (report, O_CLOEXEC) != 0)
    return false;

  console_suspend ();
  signals_hold_interactive (true);
  pid_t pid = ::fork ();
  if (pid == 0) {
    signals_reset_for_child ();
    ::dup2 (tty, 0);
    ::dup2 (tty, 1);
    ::dup2 (tty, 2);
    if (report[1] != 3)
      ::dup2 (report[1], 3);
    ::fcntl (3, F_SETFD, FD_CLOEXEC);
    close_other_descriptors ();
    ::execl (program.c_str (), program.c_str (), static_cast<char *> (nullptr));
    int err = errno;
    [[maybe_unused]] ssize_t n = ::write (3, &err, sizeof err);
    ::_exit (127);
  }
  ::close (report[1]);
  bool ran = false;
  if (pid > 0) {
    int err = 0;
    ssize_t n;
    do
      n = ::read (report[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    ran = n == 0;
    int status;
    while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {
    }
    take_terminal_back (tty);
  }
  ::close (report[0]);
  signals_hold_interactive (false);
  console_resume ();
  return ran;
}
