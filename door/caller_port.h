// The caller's port at the start of a call: its line (LINE, or the telnet
// handle DOOR32.SYS names) and what the caller's terminal is sent (TERMINAL,
// also UTF8 and /U; TERMINAL AUTO's finding later), given to the platform's
// line options. The runtime's reader puts the values in the Door state;
// without them nothing changes.
#pragma once

// After the drop file is read: the caller's port gets its line setting, its
// output form and (TERMINAL AUTO) the telnet window request from the Door
// state. Nothing in a local call.
void door_caller_port_start ();

// What the caller's terminal is sent: UTF-8 or code page 437, and with code
// page 437 a clear after each form feed for a terminal whose form feed does
// not clear. Nothing in a local call.
void door_terminal_output (bool utf8, bool clear_after_form_feed);
