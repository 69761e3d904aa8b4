// The keys LINE and TERMINAL (UTF8, /U) handed to the platform's line options
// once the caller's port is known; the one place that sets the form of the
// caller's output, for these keys and for the terminal probe alike.
#include "door/caller_port.h"

#include "door/door_state.h"
#include "platform/line_options.h"

// Gives the caller's port its line and its output form; with TERMINAL AUTO a
// telnet line asks the caller's client for its window as it opens.
void door_caller_port_start ()
{
  const door_state_t &d = door_state;
  if (d.local_mode)
    return;
  if (!d.line_setting.empty ())
    com_use_line (d.com_port, d.line_setting);
  com_ask_window_size (d.com_port, d.terminal == terminal_auto);
  door_terminal_output (d.terminal == terminal_utf8, false);
}

// Sets the caller's port's output form.
void door_terminal_output (bool utf8, bool clear_after_form_feed)
{
  const door_state_t &d = door_state;
  if (d.local_mode)
    return;
  com_send_utf8 (d.com_port, utf8);
  com_clear_after_form_feed (d.com_port, clear_after_form_feed);
}
