// The call's time on the monotonic clock and the minutes left, the time
// limit at the full minute, the next of the call's deadlines, the watch over
// the drivers' waits for room, and the local call that no keyboard can play.
#include "door/watchdogs.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "door/call_log.h"
#include "platform/dos_file.h"
#include "platform/clock.h"
#include "platform/runtime.h"
#include "tests/door/door_test_support.h"

namespace {

using door_test::door_fixture;
using door_test::print_screen_at_exit;

class watchdogs_test : public door_fixture {
 protected:
  // Puts the call's start this many milliseconds before now.
  static void started_ms_ago (uint64_t ms)
  {
    door_state.start_ticks_ms = ticks_ms () - ms;
  }
};

TEST_F (watchdogs_test, elapsed_time_in_hours_minutes_and_seconds)
{
  struct elapsed_case {
    uint64_t ms_ago;
    int hours, minutes, seconds;
  };
  // Each half a second away from a change, so the test's own time does not count.
  const elapsed_case cases[] = {
    { 500, 0, 0, 0 },
    { 1500, 0, 0, 1 },
    { 59500, 0, 0, 59 },
    { 60500, 0, 1, 0 },
    { (2 * 3600 + 30 * 60 + 15) * 1000 + 500, 2, 30, 15 },
    { (25 * 3600 + 5) * 1000 + 500, 25, 0, 5 },
  };
  for (const elapsed_case &c : cases) {
    started_ms_ago (c.ms_ago);
    elapsed_time e = door_elapsed_time ();
    EXPECT_EQ (e.hours, c.hours) << c.ms_ago;
    EXPECT_EQ (e.minutes, c.minutes) << c.ms_ago;
    EXPECT_EQ (e.seconds, c.seconds) << c.ms_ago;
  }
}

TEST_F (watchdogs_test, the_call_time_starts_at_a_full_second_of_the_clock)
{
  door_start_call_time ();
  uint64_t now = ticks_ms ();
  EXPECT_LE (door_state.start_ticks_ms, now);
  EXPECT_LT (now - door_state.start_ticks_ms, 1000u);
}

TEST_F (watchdogs_test, minutes_left_count_whole_minutes)
{
  started_ms_ago (5 * 60000 + 30000);
  door_state.time_limit = 30;
  door_state.time_adjust = 4;
  EXPECT_EQ (door_minutes_left (), 29);
  door_state.time_adjust = -40;
  EXPECT_EQ (door_minutes_left (), -15);
  EXPECT_EQ (door_minutes_left (elapsed_time {1, 2, 59}), 30 - 62 - 40);
}

TEST_F (watchdogs_test, the_time_limit_strikes_at_the_full_minute)
{
  door_state.time_check_on = true;
  door_state.time_limit = 10;
  started_ms_ago (9 * 60000 + 59000);
  door_check_call (true);  // one minute is left
  door_state.time_check_on = false;
  started_ms_ago (10 * 60000);
  door_check_call (true);  // not checking
  door_state.time_check_on = true;
  EXPECT_EXIT (
      {
        set_exit_proc (print_screen_at_exit);
        door_check_call (true);
      },
      ::testing::ExitedWithCode (0), "\\(\\*\\*\\* Time limit exceeded \\*\\*\\*\\)");
}

// The key wait sleeps until the next of the call's deadlines: the minute the
// caller's time is up, the inactivity warning, then the time-out.
TEST_F (watchdogs_test, the_next_check_is_the_calls_next_deadline)
{
  struct deadline_case {
    const char *name;
    bool time_check;
    int16_t adjust;
    int32_t inactivity;
    bool warned;        // the inactivity warning was given
    int64_t after_key;  // seconds after the last key; -1: at the time limit; -2: none
  };
  const deadline_case cases[] = {
    {"the time limit alone", true, 0, 0, false, -1},
    {"the sysop's minutes count", true, 7, 0, false, -1},
    {"time already up", true, -40, 0, false, -1},
    {"the inactivity warning first", true, 0, 300, false, 270},
    {"half of a short time-out", true, 0, 40, false, 20},
    {"after the warning, the time-out", true, 0, 40, true, 40},
    {"the time limit before a long time-out", true, 0, 3600, false, -1},
    {"nothing is watched", false, 0, 0, false, -2},
  };
  for (const deadline_case &c : cases) {
    SCOPED_TRACE (c.name);
    door_state_reset ();
    door_state.time_limit = 30;
    door_state.time_adjust = c.adjust;
    door_state.inactivity = c.inactivity;
    started_ms_ago (5 * 60000 + 30000);
    uint64_t key_at = ticks_ms ();
    door_check_call (true);  // a key: the inactivity count starts
    if (c.warned) {
      // The warning given at its time, as the key wait sees it then.
      door_state.inactivity = 1;
      door_check_call (false);
      door_state.inactivity = c.inactivity;
    }
    door_state.time_check_on = c.time_check;
    uint64_t due = door_next_check_ms ();
    uint64_t time_up = door_state.start_ticks_ms + uint64_t (std::max (30 + c.adjust, 0)) * 60000;
    if (c.after_key == -2) {
      EXPECT_EQ (due, UINT64_MAX);
    } else if (c.after_key == -1) {
      EXPECT_EQ (due, time_up);
    } else {
      EXPECT_GE (due, key_at + uint64_t (c.after_key) * 1000);
      EXPECT_LE (due, ticks_ms () + uint64_t (c.after_key) * 1000);
    }
  }
}

// A driver's wait for room goes on while the call may; it is given up, and
// so is every later one, at once when the caller hung up, and once his time
// is up when the line has taken nothing for two seconds (a caller still
// reading gets the time limit's words); the key wait's check then ends the
// call. In the exit procedures the time limit gives a wait up in the same
// way however the call ended.
TEST_F (watchdogs_test, a_wait_for_room_is_given_up_when_the_call_must_end)
{
  struct wait_case {
    const char *name;
    int minutes_ago;  // of a ten-minute call
    bool time_check, carrier;
    bool goes_on;       // a wait just begun
    bool goes_on_late;  // the same wait two seconds on
    const char *end;    // what the key wait's check then shows
  };
  const wait_case cases[] = {
    {"time left, carrier present", 5, true, true, true, true, nullptr},
    {"time not checked", 10, false, true, true, true, nullptr},
    {"hung up", 5, true, false, false, false, "Carrier Dropped.*\\[carrier_lost=1\\]"},
    // Last: a death test runs the test again up to itself, its waits too.
    {"the time is up", 10, true, true, true, false,
     "\\(\\*\\*\\* Time limit exceeded \\*\\*\\*\\).*\\[carrier_lost=0\\]"},
  };
  const auto two_seconds = std::chrono::milliseconds (2100);
  for (const wait_case &c : cases) {
    SCOPED_TRACE (c.name);
    door_start_call_time ();
    door_state.time_limit = 10;
    door_state.time_check_on = c.time_check;
    started_ms_ago (uint64_t (c.minutes_ago) * 60000);
    fake_port.carrier = c.carrier;
    EXPECT_EQ (door_watch_line_wait (true), c.goes_on);
    if (c.goes_on != c.goes_on_late)
      std::this_thread::sleep_for (two_seconds);
    EXPECT_EQ (door_watch_line_wait (false), c.goes_on_late);
    if (c.end == nullptr)
      continue;
    EXPECT_EXIT (
        {
          set_exit_proc (print_screen_at_exit);
          door_check_call (false);
        },
        ::testing::ExitedWithCode (0), c.end);
    fake_port.carrier = true;
    started_ms_ago (0);
    EXPECT_FALSE (door_watch_line_wait (true)) << "given up for good";
  }
}

TEST_F (watchdogs_test, in_the_exit_procedures_the_time_limit_gives_a_wait_up)
{
  door_start_call_time ();
  door_state.time_limit = 10;
  started_ms_ago (10 * 60000);
  door_state.time_check_on = false;
  EXPECT_EXIT (
      {
        set_exit_proc ([] {
          bool at_once = door_watch_line_wait (true);
          std::this_thread::sleep_for (std::chrono::milliseconds (2100));
          std::fprintf (stderr, "[%s, then %s]\n", at_once ? "goes on" : "given up",
                        door_watch_line_wait (false) ? "goes on" : "given up");
        });
        halt (3);
      },
      ::testing::ExitedWithCode (3), "\\[goes on, then given up\\]");
}

TEST_F (watchdogs_test, a_local_call_needs_a_keyboard)
{
  // A call on a line, or a local one with keys to come, goes on.
  door_check_local_console ();
  door_state.local_mode = true;
  kbd_push_for_test ("x");
  door_check_local_console ();
  kbd_read_key ();
  // The log's lines are printed by an exit procedure after the log's own.
  EXPECT_EXIT (
      {
        set_exit_proc ([] {
          std::string log;
          dos_read_file_checked ("node.log", log);
          std::fprintf (stderr, "%s", log.c_str ());
        });
        call_log_open ("node.log");
        door_check_local_console ();
      },
      ::testing::ExitedWithCode (0),
      "ERROR: A local call needs the sysop's console, and there is none.*"
      "End: local call without a console, exit code 0.*"
      "rolvan: A local call needs the sysop's console, and there is none");
}

}  // namespace
