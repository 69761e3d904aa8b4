// The per-node log of calls (the LOGFILE key): one timestamped line at the
// start with what the drop file said, one per play visit with its bets and
// the money before and after, errors, and one at the end saying how the call
// ended. Lines are appended; the file is never rewritten.
#pragma once

#include <cstdint>
#include <string>

// Forgets the log of an earlier start: no log is named.
void call_log_reset ();
// Names the log file (a DOS name), opens it and installs the log's exit
// procedure, which writes the end line; an empty name switches the log off.
// Returns why the file cannot be opened, empty when it is open: "No such
// file or directory" (the log stays named), or "x.log is not a regular
// file: not written; no call log is kept" for a name the door may not write.
std::string call_log_open (const std::string &dos_name);
// Appends one line after a timestamp, when a log is named; CR, LF and ESC
// in the text are written as \r, \n and \x1b.
void call_log_line (const std::string &text);

// The node the start line names: the host program's own node (the game's
// parameter 1), which the Door state's node (from /N or the drop file) need
// not be.
void call_log_name_node (int node);

// The call's first line: the caller, the node, the BBS type, the line.
void call_log_start ();
// An error shown to the sysop.
void call_log_error (const std::string &message);
// A warning to the sysop (the log named takes the sysop's warnings).
void call_log_warning (const std::string &text);

// A play visit: its start, each bet settled, its end.
void call_log_visit_begin (int32_t money);
void call_log_bet (int32_t money);
void call_log_visit_end (int32_t money);
