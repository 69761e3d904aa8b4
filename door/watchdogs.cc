// The ends a call comes to by itself, in one place: the lost carrier, the
// time limit and the inactivity time-out, checked together on every pass of
// the key wait; the serial drivers' waits for room, given up on a hang-up,
// at the time limit or on a line that takes nothing (STALL), so that the
// next key wait ends the call; the next of the call's deadlines, for the key
// wait's sleep; the local call without a keyboard, ended at start-up; the
// page pause switched off for a run-time error stop. The call's time runs
// on the monotonic clock from the start of the clock second in which the
// call began, so whole seconds fall as the time of day's do, and a clock set
// back or a change to summer time leaves the caller's minutes as they were.
#include "door/watchdogs.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "comms/port.h"
#include "door/call_log.h"
#include "door/door_state.h"
#include "door/output.h"
#include "door/utilities.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"

namespace {

// The inactivity count: when it began, and whether the warning was given.
uint64_t key_since_ms = 0;
bool warned = false;

// The line's waits: when the one under way began, whether they are given
// up (the call is ending and nobody takes its output), and whether that was
// for a line that took nothing for the STALL seconds. The call's end is
// under way once the time limit or the inactivity time-out says its last
// words.
uint64_t line_wait_since_ms = 0;
bool line_given_up = false;
// Once the caller's time is up, a line that takes no byte for this long is
// given up: a caller still reading gets the time limit's words and the
// farewell.
constexpr uint64_t time_up_grace_ms = 2000;
bool line_stalled = false;
bool call_ending = false;

bool carrier_gone ()
{
  return door_state.local_mode ? console_hung_up () : !port_carrier ();
}

// The call ends as when the caller hangs up, for the reason given.
[[noreturn]] void end_as_hang_up (call_end why = call_end::carrier)
{
  door_local_writeln ("");
  door_local_writeln ("Carrier Dropped, returning to BBS.");
  door_state.end_reason = why;
  // Nobody is left to answer a page pause in the farewell.
  door_state.more_on = false;
  halt (0);
}

// The caller hung up, or in local play the console's terminal is gone; or
// his line stalled, which ends the call in the same way.
void check_carrier ()
{
  if (line_stalled)
    end_as_hang_up (call_end::stalled);
  if (carrier_gone ())
    end_as_hang_up ();
}

// The caller's time is used up.
void check_time_limit ()
{
  if (!door_state.time_check_on || door_minutes_left () >= 1)
    return;
  // No second strike from a key wait on the way out, and no page pause
  // waiting for a caller whose time is up.
  door_state.time_check_on = false;
  door_state.more_on = false;
  door_state.end_reason = call_end::time_limit;
  call_ending = true;
  cursor_on ();
  door_writeln ("(*** Time limit exceeded ***)");
  door_writeln ("");
  halt (0);
}

// No key for the INACTIVITY seconds: a warning first, then the end.
void check_inactivity (bool key_came)
{
  int32_t limit = door_state.inactivity;
  if (limit <= 0)
    return;
  uint64_t now = ticks_ms ();
  if (key_came) {
    key_since_ms = now;
    warned = false;
    return;
  }
  uint64_t waited = now - key_since_ms;
  if (waited >= static_cast<uint64_t> (limit) * 1000) {
    // As at the time limit: no second strike and no page pause on the way out.
    door_state.time_check_on = false;
    door_state.more_on = false;
    door_state.end_reason = call_end::inactivity;
    call_ending = true;
    cursor_on ();
    door_writeln ("");
    door_writeln ("(*** No key for " + number_text (limit) + " seconds, returning to BBS ***)");
    door_writeln ("");
    halt (0);
  }
  if (!warned && waited >= static_cast<uint64_t> (door_inactivity_warning_at (limit)) * 1000) {
    warned = true;
    int32_t left = limit - static_cast<int32_t> (waited / 1000);
    bool more = door_state.more_on;
    door_state.more_on = false;
    door_writeln ("\a");
    door_writeln ("(*** Are you still there? Press a key within " + number_text (left)
                  + " seconds ***)");
    door_state.more_on = more;
  }
}

}  // namespace

// Starts the call's time at the start of the current clock second, and the
// watch over the line's waits.
void door_start_call_time ()
{
  door_state.start_ticks_ms = ticks_ms_at_second ();
  line_given_up = line_stalled = call_ending = false;
  set_line_wait_watch (door_watch_line_wait);
}

// Hours, minutes and seconds since the call's start, on the monotonic clock.
elapsed_time door_elapsed_time ()
{
  // Unsigned arithmetic: right even across the ticks' wrap-around.
  uint64_t s = (ticks_ms () - door_state.start_ticks_ms) / 1000;
  return elapsed_time {static_cast<int> (s / 3600), static_cast<int> (s / 60 % 60),
                       static_cast<int> (s % 60)};
}

// The limit and the sysop's adjustment less the whole elapsed minutes.
int16_t door_minutes_left (const elapsed_time &e)
{
  return static_cast<int16_t> (door_state.time_limit - (e.hours * 60 + e.minutes)
                               + door_state.time_adjust);
}

// The three watches of a call, in the order a hang-up matters most.
void door_check_call (bool key_came)
{
  check_carrier ();
  check_time_limit ();
  check_inactivity (key_came);
}

// A pass of a driver's wait for room: the wait is given up, and so is
// every later one, once the caller has hung up, the line has taken no byte
// for the STALL seconds, or for two seconds once his time is up (however
// the call's end came about, once it is under way: its last words, the exit
// procedures). The
// bytes are dropped, so the door goes on at once to its next key wait,
// whose check of the call ends it there, the screens as they were drawn.
bool door_watch_line_wait (bool began)
{
  if (line_given_up)
    return false;
  uint64_t now = ticks_ms ();
  if (began)
    line_wait_since_ms = now;
  uint64_t waited = now - line_wait_since_ms;
  line_stalled = door_state.stall > 0 && waited >= static_cast<uint64_t> (door_state.stall) * 1000;
  bool watching_time = door_state.time_check_on || call_ending || exit_chain_running ();
  bool time_up = watching_time && door_state.start_ticks_ms != 0 && door_minutes_left () < 1
                 && waited >= time_up_grace_ms;
  line_given_up = line_stalled || time_up || carrier_gone ();
  return !line_given_up;
}

// The next of the call's deadlines: the minute at which the caller's time
// is up (minutes left below 1), and the inactivity warning or time-out.
uint64_t door_next_check_ms ()
{
  uint64_t due = UINT64_MAX;
  if (door_state.time_check_on) {
    int64_t minutes = int64_t (door_state.time_limit) + door_state.time_adjust;
    due = door_state.start_ticks_ms + static_cast<uint64_t> (minutes > 0 ? minutes : 0) * 60000;
  }
  int32_t limit = door_state.inactivity;
  if (limit > 0) {
    int32_t at = warned ? limit : door_inactivity_warning_at (limit);
    due = std::min (due, key_since_ms + static_cast<uint64_t> (at) * 1000);
  }
  return due;
}

// The warning's place in a time-out of the given length.
int32_t door_inactivity_warning_at (int32_t seconds)
{
  return seconds >= 60 ? seconds - 30 : seconds / 2;
}

// A local call takes its keys from the console alone; without one nobody
// can play, and the door and its flag would wait out the whole time limit.
void door_check_local_console ()
{
  if (!door_state.local_mode || kbd_present ())
    return;
  const std::string message = "A local call needs the sysop's console, and there is none"
                              " (ROLVAN_CONSOLE); returning to BBS.";
  call_log_error (message);
  door_state.end_reason = call_end::no_console;
  stop_with_message (0, "rolvan: " + message);
}

// Nobody may have to answer a page pause while a run-time error ends the call.
void door_error_stop ()
{
  door_state.more_on = false;
}
