// Between the console (console.cc: the terminal, drawing and keys) and its
// guard (console_guard.cc: kept off the caller's line): the console's
// terminal as the guard sees it and gives it up, and the guard's look at the
// lines the environment names once the terminal is open.
#pragma once

#include <string>

struct host_line_fds;

// True while a terminal is open for the console (taken, or to be taken once
// the caller's line is known).
bool console_terminal_open ();
// Its descriptor (-1 when none) and the device it was opened as.
int console_terminal_descriptor ();
std::string console_terminal_device ();
// True when ROLVAN_CONSOLE named the terminal (not the default).
bool console_terminal_chosen ();
// Takes the open terminal (ncurses, modes) when it is not taken yet.
void console_take_terminal ();
// The console is not used after all: ncurses ended when it had started, the
// descriptor closed. On the line's own terminal (same_terminal) the line now
// owns the modes and puts back the ones the console found; otherwise they
// are put back now.
void console_give_up_terminal (host_line_fds *same_terminal);
// A line for the sysop on standard error, "rolvan: " before it.
void console_warn (const std::string &text);

// With the terminal just opened: a console on the terminal of a caller's line
// the environment names already is given up.
void console_guard_start ();
