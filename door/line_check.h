// The caller's port checked before the door opens it: a remote call whose
// COM port has no line, or a port the chosen driver cannot reach, ends at
// start-up with a message that names the port and the setting to give,
// before anything is sent.
#pragma once

#include <functional>
#include <string>

// Why the caller's port cannot carry a call: the configuration error's
// message and detail; an empty message when it can.
struct line_problem {
  std::string message, detail;
};
// The decision door_check_line makes: the chosen driver must reach the port,
// and the port must have a line. line_fault gives the line's fault (empty
// when it has a line) and is asked only when the driver reaches the port.
line_problem door_line_problem (const std::string &control_file_name,
                                const std::function<std::string ()> &line_fault);

// Ends the program (exit code 0) when the caller's port cannot carry the
// call: the internal driver and a port beyond COM4, or no line for the port.
// control_file_name is the file the message tells the sysop to change.
void door_check_line (const std::string &control_file_name);

// Ends the program after the port was opened through the FOSSIL driver and
// no driver answered.
[[noreturn]] void door_no_fossil (const std::string &control_file_name);
