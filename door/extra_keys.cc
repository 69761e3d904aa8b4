// The keys LINE and TERMINAL (UTF8, /U) handed to the platform's line options
// once the caller's port is known, and the call log's first line; the values
// come from the Door state, where the runtime's control-file reader put them.
#include "door/extra_keys.h"

#include "door/call_log.h"
#include "door/door_state.h"
#include "platform/line_options.h"

// Gives the caller's port its line and its output form, and starts the log.
void door_extras_start ()
{
  const door_state_t &d = door_state;
  if (!d.local_mode) {
    if (!d.line_setting.empty ())
      com_use_line (d.com_port, d.line_setting);
    com_send_utf8 (d.com_port, d.terminal == terminal_utf8);
    com_clear_after_form_feed (d.com_port, false);
  }
  call_log_start ();
}
