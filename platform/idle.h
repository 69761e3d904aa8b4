// Waiting without burning the processor: the PC's HLT. Sleeps until something
// happens (a key on the console, data or a carrier change on the caller's
// line, an interrupt delivered by the device thread, a signal) or the timeout.
// Also the program's watch over a serial driver waiting for room in a line.
#pragma once

// Waits at most timeout_ms milliseconds; returns early on any event. Output
// pending for the console or the line is flushed before sleeping.
void wait_event (int timeout_ms);

// Wakes a wait_event in progress (or the next one) from another thread.
void wake_event ();

// The program's watch over a wait for room in a line (or for its output to
// go): called on every pass, began true on a wait's first; false when the
// wait is to give up, its bytes dropped. Unset, every wait goes on.
using line_wait_watch = bool (*) (bool began);
void set_line_wait_watch (line_wait_watch watch);

// One pass of a driver's wait for room: the watch, then a wait_event of
// timeout_ms. False when the watch gives the wait up (no sleep then).
bool wait_for_line (bool began, int timeout_ms);
