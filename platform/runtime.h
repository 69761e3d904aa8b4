// The run-time library of the program: command-line parameters, the
// environment, the exit-procedure chain with halt, and the run-time error stop.
// Everything that ends the program ends here, so the exit procedures always run.
#pragma once

#include <string>

// An exit procedure takes no arguments; it hands on by putting the procedure it
// saved back into the slot with set_exit_proc.
using exit_proc = void (*) ();

// Starts the program: sets up the console, keyboard and signals, runs body,
// then halts with code 0 when body returns. Never returns to main otherwise.
int run_program (int argc, char **argv, void (*body) ());

// The procedure now in the exit slot (nullptr when empty).
exit_proc get_exit_proc ();

// Puts a procedure into the exit slot.
void set_exit_proc (exit_proc proc);

// Ends the program with the exit code: runs the exit chain, flushes output,
// restores the console and exits. Inside an exit procedure it sets the new
// code and the chain goes on with the next procedure.
[[noreturn]] void halt (int code);

// The run-time error stop: runs the exit chain, shows "Runtime error n" on a
// line of its own on the console and exits with n.
[[noreturn]] void run_error (int code);

// The run-time error stop with one more line after "Runtime error n": which
// file or setting failed, and why ("ROLVAN1.CTL: No such file or directory").
[[noreturn]] void run_error_with (int code, const std::string &detail);

// The detail of the run-time error stop under way; empty when there is none.
std::string run_error_detail ();

// Writes an error's line on the standard error device, for the sysop; not
// when that is the console's own terminal (whose screen shows the program
// instead) or the caller's line. It also goes to the system log, and the
// caller is told in one plain line at the end that the door cannot start.
void write_standard_error (const std::string &line);

// Writes a warning's line as write_standard_error does, on standard error
// and in the system log; the program goes on as before.
void write_standard_warning (const std::string &line);

// Ends the program with the code like halt, the message shown on a line of
// its own after the last screen (on standard error when nothing is shown),
// and, as write_standard_error's lines, in the system log and told to the
// caller.
[[noreturn]] void stop_with_message (int code, const std::string &message);

// Names the procedure a run-time error stop calls before the exit chain runs
// (nullptr: none), so that the program can prepare its exit procedures.
void set_error_stop_notice (void (*notice) ());

// The exit code halt was given, as the exit procedures see it.
int exit_code ();

// True while the exit procedures run: a halt now only ends the procedure.
bool exit_chain_running ();

// Number of command-line parameters after the program name.
int param_count ();

// Command-line parameter n (0 is the program's own file name); empty past the end.
std::string param_str (int n);

// The value of an environment variable, empty when it is not set.
std::string get_env (const std::string &name);

// True when the variable is set, even to an empty value.
bool env_is_set (const std::string &name);

// For tests and fuzzing: called with the exit code after the exit chain,
// instead of ending the process. It must not return (it unwinds to its caller).
void set_process_end_hook (void (*hook) (int code));

// Replaces the command-line parameters (argv[0] first): run_program's first
// step, for a program that runs without it, and for tests.
void set_params_for_test (int argc, const char *const *argv);
