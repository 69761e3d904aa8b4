// wait_event: woken early by wake_event from another thread and by the stop
// signals, flush hooks run before it sleeps, the timeout holds otherwise, and
// the sources polled never overrun their room.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/host/host.h"
#include "platform/idle.h"
#include "platform/keyboard.h"

namespace {

std::atomic<int> flushes {0};

void count_flush ()
{
  flushes++;
}

TEST (idle_test, wake_event_from_another_thread_ends_the_wait)
{
  wait_event (0);
  std::thread waker ([] {
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    wake_event ();
  });
  uint64_t start = ticks_ms ();
  wait_event (10000);
  uint64_t took = ticks_ms () - start;
  waker.join ();
  EXPECT_LT (took, 5000u);
}

TEST (idle_test, a_wake_before_the_wait_is_not_lost)
{
  wake_event ();
  uint64_t start = ticks_ms ();
  wait_event (10000);
  EXPECT_LT (ticks_ms () - start, 5000u);
}

TEST (idle_test, the_timeout_holds_and_flush_hooks_run_first)
{
  idle_add_flush_hook (count_flush);
  idle_add_flush_hook (count_flush);
  int before = flushes;
  uint64_t start = ticks_ms ();
  wait_event (40);
  EXPECT_GE (ticks_ms () - start, 40u);
  EXPECT_EQ (flushes - before, 1);
}

void stop_by (int sig)
{
  signals_install ();
  bool before = console_hung_up () || hangup_signal_received ();
  std::thread sender ([sig] {
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    kill (getpid (), sig);
  });
  uint64_t start = ticks_ms ();
  wait_event (10000);
  bool quick = ticks_ms () - start < 5000;
  sender.join ();
  bool hangup = sig == SIGHUP || sig == SIGTERM;
  _exit (!before && quick && console_hung_up () && hangup_signal_received () == hangup ? 0 : 1);
}

TEST (idle_death_test, stop_signals_wake_the_wait_and_end_local_play)
{
  for (int sig : {SIGTERM, SIGHUP, SIGINT})
    EXPECT_EXIT (stop_by (sig), ::testing::ExitedWithCode (0), "") << sig;
}

void write_to_a_closed_pipe ()
{
  signals_install ();
  int p[2];
  if (pipe (p) != 0)
    _exit (2);
  close (p[0]);
  _exit (write (p[1], "x", 1) < 0 ? 0 : 1);
}

TEST (idle_death_test, sigpipe_is_ignored)
{
  EXPECT_EXIT (write_to_a_closed_pipe (), ::testing::ExitedWithCode (0), "");
}

// Sources of one readable pipe each: what each was told.
int source_pipes[9][2];
bool source_ready[9];

template <std::size_t i>
int one_pipe (int *fds, int max)
{
  if (max < 1)
    return 0;
  fds[0] = source_pipes[i][0];
  return 1;
}

template <std::size_t i>
void note_ready (int, bool)
{
  source_ready[i] = true;
}

template <std::size_t... i>
std::array<idle_source, sizeof...(i)> pipe_sources (std::index_sequence<i...>)
{
  return {{{one_pipe<i>, note_ready<i>}...}};
}

// Nine sources with a descriptor each and no console: the first eight are
// polled, the ninth finds no room (and nothing is written past the room).
void wait_on_nine_sources ()
{
  static const std::array<idle_source, 9> sources = pipe_sources (std::make_index_sequence<9> ());
  for (std::size_t i = 0; i < sources.size (); i++) {
    if (pipe (source_pipes[i]) != 0 || write (source_pipes[i][1], "x", 1) != 1)
      _exit (2);
    idle_add_source (&sources[i]);
  }
  wait_event (1000);
  bool first_eight = true;
  for (int i = 0; i < 8; i++)
    first_eight = first_eight && source_ready[i];
  _exit (first_eight && !source_ready[8] ? 0 : 1);
}

TEST (idle_death_test, nine_sources_poll_the_first_eight)
{
  EXPECT_EXIT (wait_on_nine_sources (), ::testing::ExitedWithCode (0), "");
}

}  // namespace
