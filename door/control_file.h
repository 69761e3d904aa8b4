// The door runtime's control-file reader and the command line: every runtime
// key with its value and the Door state field it sets. The words, the BBS
// types and the key rule are the shared vocabulary's.
#pragma once

#include <string>

#include "platform/control_file_words.h"
#include "platform/sysop_error.h"

void read_control_file (const std::string &file_name);
void apply_command_line_options ();

// The invalid-value error for the control file's line, then the end.
[[noreturn]] void config_invalid_value (const std::string &detail = "");
// Before a control file opens: when more than one file answers to its name
// regardless of case, the configuration error naming them all, then the end.
void config_stop_on_names_clash (const std::string &file_name);
