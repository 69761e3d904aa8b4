// Sleeping until something happens: pending output is flushed, then one
// poll() sleeps on the console's terminal (keys, and room for a screen
// update waiting), the self-pipe that signals and idle_wake write to, and
// the descriptors of the registered sources (a caller's line), until
// something happens or the timeout passes. No timer and no thread of
// its own: an idle program costs nothing between events.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/host/host.h"

namespace {

std::mutex hooks_lock;
std::vector<void (*) ()> flush_hooks;
std::vector<const idle_source *> sources;
// The most descriptors all sources together are polled on.
constexpr int max_source_fds = 8;

}  // namespace

void idle_add_flush_hook (void (*flush) ())
{
  std::lock_guard<std::mutex> hold (hooks_lock);
  if (std::find (flush_hooks.begin (), flush_hooks.end (), flush) == flush_hooks.end ())
    flush_hooks.push_back (flush);
}

void idle_add_source (const idle_source *source)
{
  std::lock_guard<std::mutex> hold (hooks_lock);
  if (std::find (sources.begin (), sources.end (), source) == sources.end ())
    sources.push_back (source);
}

void idle_run_flush_hooks ()
{
  std::vector<void (*) ()> hooks;
  {
    std::lock_guard<std::mutex> hold (hooks_lock);
    hooks = flush_hooks;
  }
  for (auto hook : hooks)
    hook ();
}

void idle_wait (int timeout_ms)
{
  idle_run_flush_hooks ();
  console_flush ();

  int timeout = timeout_ms < 0 ? 0 : timeout_ms;
  int esc = console_input_wait_ms ();
  if (esc >= 0)
    timeout = std::min (timeout, esc);

  pollfd fds[2 + max_source_fds];  // the self-pipe, the console, the sources
  int n = 0;
  fds[n++] = pollfd {signals_wake_fd (), POLLIN, 0};
  int console_fd = console_input_fd ();
  if (console_fd >= 0)
    fds[n++] = pollfd {console_fd, short (POLLIN | (console_output_waiting () ? POLLOUT : 0)), 0};
  int first_source = n;
  const idle_source *owners[max_source_fds];
  {
    std::lock_guard<std::mutex> hold (hooks_lock);
    for (const idle_source *s : sources) {
      int given[max_source_fds];
      int room = max_source_fds - (n - first_source);
      int count = std::clamp (s->descriptors (given, room), 0, room);
      for (int i = 0; i < count; i++) {
        owners[n - first_source] = s;
        fds[n++] = pollfd {given[i], POLLIN, 0};
      }
    }
  }

  int ready = ::poll (fds, n, timeout);
  if (ready < 0 && errno != EINTR)
    ready = 0;
  if (ready > 0 && (fds[0].revents & POLLIN))
    signals_drain ();
  bool readable = console_fd >= 0 && ready > 0 && (fds[1].revents & ~POLLOUT) != 0;
  console_input_ready (readable);
  for (int i = first_source; ready > 0 && i < n; i++)
    if (fds[i].revents != 0)
      owners[i - first_source]->ready (fds[i].fd, fds[i].revents & (POLLHUP | POLLERR | POLLNVAL));
}

void idle_wake ()
{
  signals_wake ();
}
