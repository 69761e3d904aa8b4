// The lines that tell the sysop what to mend: "ERROR: " and the message, and
// the detail (which file or setting, and why) on a line of its own, on the
// local screen, on standard error (when that is neither the console nor the
// caller's line) and in the log the program registers; and the warnings of
// what goes on as designed but is likely a mistake, on standard error and in
// the log. Both go to the system log too (platform/runtime).
#pragma once

#include <string>

// The log the lines also go to (the door's call log, which marks them
// "ERROR: " itself); nullptr: none.
using sysop_error_log = void (*) (const std::string &text);
void set_sysop_error_log (sysop_error_log log);

// A configuration error: two bells, the lines, two bells and a 2-second wait
// on the local screen; the program goes on, or ends as its caller decides.
void config_error (const std::string &message, const std::string &detail = "");

// A fault the sysop has to mend: the line, then the run-time error stop with 5.
[[noreturn]] void sysop_stop (const std::string &message);

// The log the warnings go to (the door's call log, which marks them
// "Warning: " itself); nullptr: none. Warnings given while none is named
// (the game's reader reads the control file before the door names its log)
// are handed to the next one named.
using sysop_warning_log = void (*) (const std::string &text);
void set_sysop_warning_log (sysop_warning_log log);

// The check's: every warning from now on goes to this log alone (not to
// standard error or the system log), those given before included.
void sysop_warnings_only_to (sysop_warning_log log);

// A warning: the line on standard error, in the system log and in the log;
// the program goes on.
void sysop_warning (const std::string &text);
