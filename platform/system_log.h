// The sysop's lines in the system log: once a door names the node it runs
// as, every error and warning line it gives the sysop also goes to the
// system log, as "node N: " and the line, where the sysop looks when a BBS
// runs the door on a pseudo-terminal and standard error goes nowhere.
#pragma once

#include <string>

// Lets the records reach the host's system log: run_program does, so that
// the programs send them while unit tests and fuzz targets (which run the
// same code without it) never write to the machine's log.
void system_log_open ();

// Names the node the lines are of, as the node parameter gave it ("3",
// "100"); from now on the lines go to the system log.
void system_log_name_node (const std::string &node);

// An error's lines (each line of text a record of its own, empty ones
// left out), at the error priority.
void system_log_error (const std::string &text);
// A warning's lines, at the warning priority.
void system_log_warning (const std::string &text);

// For tests: where the records go instead of the host's system log, with
// whether each is a warning (nullptr: the host's, once opened).
using system_log_sink = void (*) (bool warning, const std::string &record);
void set_system_log_sink (system_log_sink sink);
// For tests: no node named, so that nothing goes to the system log.
void system_log_forget_node ();
