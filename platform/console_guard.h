// The sysop's console kept off the caller's line: when the caller's line
// turns out to be the console's terminal (or the program's standard input or
// output, with no console named), the program runs with no console, and
// says why. The host's console guard (platform/host/console_guard.cc)
// answers these.
#pragma once

#include <string>

// The caller's line is settled: COM n's setting is known (0: a local call,
// no line). A console on its terminal is given up; otherwise the console is
// shown from now on.
void console_guard_line (int com_port);

// Why the console was given up for the caller's line; empty when it was not.
std::string console_guard_note ();

// True while a sysop's console shows the local screen: not "none", not given
// up for the caller's line, not hung up.
bool console_guard_shown ();
