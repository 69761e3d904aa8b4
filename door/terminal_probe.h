// The caller's terminal at start-up with TERMINAL AUTO: cursor-position
// reports tell whether it is an ANSI terminal, whether it shows UTF-8 or a
// byte per character, whether a form feed clears it and how large its window
// is (on a telnet line the client's NAWS report too); the caller's port is
// then set to match, a window too small for the screens is told to the
// caller, and the finding goes into the call log. The probe erases what it
// printed and never hands an answer to the game.
#pragma once

#include <string>

// What the probe found.
struct terminal_finding {
  bool answered = false;          // every report came back in time
  bool utf8 = false;              // a UTF-8 sequence moved the cursor one column
  bool form_feed_clears = false;  // a form feed homed the cursor
  int window_cols = 0;            // the window's size; 0 when not known
  int window_rows = 0;
};

// Asks the caller's terminal through the open port; a report that does not
// come within 500 ms ends the probe with nothing found (the window's report,
// the last, leaves the rest found).
terminal_finding door_probe_terminal ();

// The line a caller whose window is smaller than 80x24 gets before the
// game's screens; empty for a window of that size or more, or not known.
std::string door_window_note (const terminal_finding &found);
// The prompt under the note, until the caller's key.
inline constexpr const char *window_note_prompt = "Press any key: ";

// The call log's words for a finding and what the door does about it.
std::string door_terminal_log_text (const terminal_finding &found);

// With TERMINAL AUTO and an open port: probes (on a telnet line the window
// the client reported when the terminal gave none), sets the port's output
// form for the terminal found, sends the window's line and logs the
// finding. Before the door's first byte.
void door_terminal_start ();
