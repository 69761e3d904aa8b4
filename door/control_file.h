// The door runtime's control-file reader and the command line: every runtime
// key with its value and the Door state field it sets. The words, the BBS
// types and the key rule are the shared vocabulary's.
#pragma once

#include <string>

#include "platform/control_file_words.h"

void read_control_file (const std::string &file_name);
void apply_command_line_options ();

// Two bells, "ERROR: " and the message, the detail (which file or setting,
// and why) on a line of its own when there is one, two bells, a 2-second
// wait on the local screen; the lines also go to the log and to standard
// error (when that is neither the console nor the caller's line).
void config_error (const std::string &message, const std::string &detail = "");
// The invalid-value error for the control file's line, then the end.
[[noreturn]] void config_invalid_value (const std::string &detail = "");
