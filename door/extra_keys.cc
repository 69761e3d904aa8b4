// The keys LINE, UTF8, LOGFILE and INACTIVITY and the /U option: taken from
// the runtime reader's unrecognised-key handler and the command line, then
// handed to the platform's line options and the call log once the caller's
// port is known.
#include "door/extra_keys.h"

#include "door/call_log.h"
#include "door/control_file.h"
#include "door/door_state.h"
#include "door/utilities.h"
#include "platform/line_options.h"
#include "platform/runtime.h"

door_extras_t door_extras;

// Sets the defaults, installs the handler and looks for /U.
void door_extras_install ()
{
  door_extras = door_extras_t {};
  set_unknown_key_handler (door_extras_key);
  for (int i = 1; i <= param_count (); ++i) {
    std::string p = upper_text (param_str (i));
    if (p.size () >= 2 && p[0] == '/' && p[1] == 'U')
      door_extras.utf8 = true;
  }
  call_log_reset ();
}

// Applies one of the extra keys; other unknown keys stay ignored.
void door_extras_key (const std::string &keyword, const std::string &value_word,
                      const std::string &value_text)
{
  if (keyword == "LINE") {
    door_extras.line = value_text;
  } else if (keyword == "UTF8") {
    door_extras.utf8 = value_word != "OFF";
  } else if (keyword == "LOGFILE") {
    door_extras.log_file = value_text;
    call_log_open (value_text);
  } else if (keyword == "INACTIVITY") {
    int32_t seconds = text_to_int (value_word);
    door_extras.inactivity = seconds > 0 ? seconds : 0;
  }
}

// Gives the caller's port its line and its output form, and starts the log.
void door_extras_start ()
{
  const door_state_t &d = door_state;
  if (!d.local_mode) {
    if (!door_extras.line.empty ())
      com_use_line (d.com_port, door_extras.line);
    com_send_utf8 (d.com_port, door_extras.utf8);
  }
  call_log_start ();
}
