// Waiting without burning the processor: the PC's HLT. Sleeps until something
// happens (a key on the console, data or a carrier change on the caller's
// line, an interrupt delivered by the device thread, a signal) or the timeout.
#pragma once

// Waits at most timeout_ms milliseconds; returns early on any event. Output
// pending for the console or the line is flushed before sleeping.
void wait_event (int timeout_ms);

// Wakes a wait_event in progress (or the next one) from another thread.
void wake_event ();
