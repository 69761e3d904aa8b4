// The caller's terminal at start-up with TERMINAL AUTO: cursor-position
// reports tell whether it is an ANSI terminal, whether it shows UTF-8 or a
// byte per character, and whether a form feed clears it; the caller's port
// is then set to match and the finding goes into the call log. The probe
// erases what it printed and never hands an answer to the game.
#pragma once

#include <string>

// What the probe found.
struct terminal_finding {
  bool answered = false;          // every report came back in time
  bool utf8 = false;              // a UTF-8 sequence moved the cursor one column
  bool form_feed_clears = false;  // a form feed homed the cursor
};

// Asks the caller's terminal through the open port; a report that does not
// come within 500 ms ends the probe with nothing found.
terminal_finding door_probe_terminal ();

// The call log's words for a finding and what the door does about it.
std::string door_terminal_log_text (const terminal_finding &found);

// With TERMINAL AUTO and an open port: probes, sets the port's output form
// for the terminal found and logs it. Before the door's first byte.
void door_terminal_start ();
