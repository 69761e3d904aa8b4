// The door runtime's control-file reader and the command line: every runtime
// key with its value and the Door state field it sets, the BBS type names.
#pragma once

#include <string>

#include "platform/control_file_words.h"

// Display name and drop-file name shown for a BBS type ("x" stands for the node).
std::string bbs_type_name (int type);
std::string bbs_drop_file_name (int type);

void read_control_file (const std::string &file_name);
void apply_command_line_options ();

std::string config_word (const std::string &line, int n);
std::string config_value_text (const std::string &line);
int config_word_count (const std::string &line);

// Two bells, "ERROR: " and the message, the detail (which file or setting,
// and why) on a line of its own when there is one, two bells, a 2-second
// wait on the local screen; the lines also go to the log and to standard
// error (when that is neither the console nor the caller's line).
void config_error (const std::string &message, const std::string &detail = "");
// The invalid-value error for the control file's line, then the end.
[[noreturn]] void config_invalid_value (const std::string &detail = "");

// A host program may install a handler for keys the runtime does not know.
using unknown_key_handler = void (*) (const std::string &keyword,
                                      const std::string &value_word,
                                      const std::string &value_text);
void set_unknown_key_handler (unknown_key_handler handler);
