// A log's lines as the call log and rolvan-admin write them: the local date
// and time, two blanks and the text, with its CR, LF and ESC written as \r,
// \n and \x1b so that every line is one event whatever a name or message
// holds; appended to a regular file only.
#pragma once

#include <cstddef>
#include <string>

// The most a LOGFILE name holds.
constexpr std::size_t log_file_cap = 80;

// What marks a warning's line: "Warning: " and the warning.
inline constexpr const char *log_warning_mark = "Warning: ";

// The timestamp in front of every line, "YYYY-MM-DD HH:MM:SS".
std::string log_file_timestamp ();

// Appends the text as one timestamped line: 0 or the DOS error code.
int log_file_append_line (const std::string &dos_name, const std::string &text);
