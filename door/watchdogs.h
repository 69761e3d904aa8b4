// Ending a call on its own: the lost carrier, the time limit and the
// inactivity time-out, all checked by one call on every pass of the key wait,
// and a line that takes nothing (STALL); the watch that gives up the serial
// drivers' waits for room when the call must end; a local call nobody can
// play, ended at start-up; and the call's time on the monotonic clock, which
// the status line shows and the time limit enforces.
#pragma once

#include <cstdint>

struct elapsed_time {
  int hours, minutes, seconds;
};

// Starts the call's time now (door_start, as it reads the drop file).
void door_start_call_time ();

// The time since the call started.
elapsed_time door_elapsed_time ();

// The caller's minutes left after the elapsed time; only whole elapsed
// minutes count.
int16_t door_minutes_left (const elapsed_time &e = door_elapsed_time ());

// Ends the program when the caller hung up (in local play: the console is
// gone) or his line stalled, the caller's time is up, or no key has come for
// the INACTIVITY seconds. Called on every pass of the key wait; key_came is true on a
// wait's first pass and after a key, which start the inactivity count again.
void door_check_call (bool key_came);

// The watch over the serial drivers' waits for room in the line (registered
// as the call's time starts): false, the wait given up and every later one,
// once the caller hung up or the line has taken no byte for the STALL
// seconds, or for two seconds once his time is up; the next key wait's check
// then ends the call (a stalled line as a hang-up, "caller stopped reading").
bool door_watch_line_wait (bool began);

// The monotonic ticks (ms) by which the key wait must check the call again:
// when the caller's time is up, when the inactivity warning or time-out is
// due; UINT64_MAX when nothing is. A hang-up wakes the wait by itself.
uint64_t door_next_check_ms ();

// When the inactivity warning comes: 30 seconds before the end, or halfway
// for a time-out of less than a minute. In seconds after the last key.
int32_t door_inactivity_warning_at (int32_t seconds);

// Ends the program when the call is local and no keyboard can play it.
void door_check_local_console ();

// Readies the exit procedures for a run-time error stop: no page pause in
// the farewell (door_start names it to the runtime).
void door_error_stop ();
