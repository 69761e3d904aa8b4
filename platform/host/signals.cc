// Signals and the self-pipe: the stop signals (SIGTERM, SIGINT, SIGQUIT, SIGHUP) and
// the terminal's resize are noted in flags and wake idle_wait by writing a
// byte into a pipe that idle_wait polls; idle_wake writes the same pipe.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/host/host.h"

namespace {

int wake_pipe[2] = {-1, -1};
std::once_flag pipe_once;

// Set by the signal handler, read by the program and the line device thread:
// lock-free atomics are safe in a handler and between threads.
std::atomic<int> stop_seen {0};
std::atomic<int> hangup_seen {0};
std::atomic<int> resize_seen {0};
static_assert (std::atomic<int>::is_always_lock_free);

void make_pipe ()
{
  std::call_once (pipe_once, [] {
    if (::pipe2 (wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
      wake_pipe[0] = wake_pipe[1] = -1;
  });
}

void write_wake_byte ()
{
  int saved = errno;
  if (wake_pipe[1] >= 0) {
    char b = 1;
    // A full pipe already holds a wake-up; the byte is not needed.
    [[maybe_unused]] ssize_t n = ::write (wake_pipe[1], &b, 1);
  }
  errno = saved;
}

void on_signal (int sig)
{
  if (sig == SIGWINCH) {
    resize_seen = 1;
  } else {
    stop_seen = 1;
    if (sig == SIGHUP || sig == SIGTERM)
      hangup_seen = 1;
  }
  write_wake_byte ();
}

void handle (int sig)
{
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset (&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction (sig, &sa, nullptr);
}

void set_disposition (int sig, void (*disposition) (int))
{
  struct sigaction sa {};
  sa.sa_handler = disposition;
  sigemptyset (&sa.sa_mask);
  ::sigaction (sig, &sa, nullptr);
}

}  // namespace

void signals_install ()
{
  make_pipe ();
  handle (SIGTERM);
  handle (SIGINT);
  // A caller's Ctrl-\ on a terminal line that is not raw yet (the door has
  // not opened the port) must not kill the door either.
  handle (SIGQUIT);
  handle (SIGHUP);
  handle (SIGWINCH);
  set_disposition (SIGPIPE, SIG_IGN);
}

int signals_wake_fd ()
{
  make_pipe ();
  return wake_pipe[0];
}

void signals_wake ()
{
  make_pipe ();
  write_wake_byte ();
}

void signals_drain ()
{
  make_pipe ();
  if (wake_pipe[0] < 0)
    return;
  char buf[256];
  // A short read has emptied the pipe.
  while (::read (wake_pipe[0], buf, sizeof buf) == ssize_t (sizeof buf)) {
  }
}

bool signals_stop_received ()
{
  return stop_seen != 0;
}

bool signals_take_resize ()
{
  if (resize_seen == 0)
    return false;
  resize_seen = 0;
  return true;
}

void signals_hold_interactive (bool hold)
{
  static struct sigaction saved_int, saved_quit;
  if (hold) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    ::sigaction (SIGINT, &ignore, &saved_int);
    ::sigaction (SIGQUIT, &ignore, &saved_quit);
  } else {
    ::sigaction (SIGINT, &saved_int, nullptr);
    ::sigaction (SIGQUIT, &saved_quit, nullptr);
  }
}

void signals_reset_for_child ()
{
  for (int sig = 1; sig < NSIG; sig++) {
    if (sig == SIGKILL || sig == SIGSTOP)
      continue;
    ::signal (sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset (&none);
  ::sigprocmask (SIG_SETMASK, &none, nullptr);
}

bool hangup_signal_received ()
{
  return hangup_seen != 0;
}
