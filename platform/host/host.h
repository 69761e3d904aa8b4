// The Linux services under the PC model: environment, process end, files,
// clocks and the console. Only platform/*.cc and platform/host/*.cc include
// this; everything above the platform sees the PC interfaces instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The value of an environment variable; false when it is not set.
bool host_getenv (const std::string &name, std::string *value);

// Ends the process with the code: flushes output, restores the console and
// shows message (when not empty) on a line of its own after the last screen.
[[noreturn]] void host_exit (int code, const std::string &message);

// What a host path names.
enum class host_kind { missing, file, directory, other };

// The names in a directory (without "." and ".."), or a DOS error code.
int host_list_dir (const std::string &dir, std::vector<std::string> &names);
// What a path names; a DOS error code when the path itself cannot be looked at.
int host_kind_of (const std::string &path, host_kind &kind);
// Reads a whole file.
int host_read_file (const std::string &path, std::string &bytes);
// Rewrites a file through a flushed temporary file renamed over it.
int host_rewrite_file (const std::string &path, const std::string &bytes);
// Creates a file that must not exist yet.
int host_create_exclusive (const std::string &path, const std::string &bytes);
// Deletes a file.
int host_delete (const std::string &path);
// The DOS error code for a host error number (writing: ENOSPC, EIO... give 101).
int host_dos_error (int err, bool writing);

// The local date and time of day.
struct host_time {
  int year, month, day, day_of_week, hour, minute, second, nanosecond;
};
host_time host_local_time ();
// Milliseconds on the monotonic clock.
uint64_t host_monotonic_ms ();
// Nanoseconds of the real-time clock, for seeding.
uint64_t host_nanoseconds ();

// The console (ROLVAN_CONSOLE): started by run_program, ended by host_exit.
void console_start ();
void console_end ();
// The page or cursor changed: shown at once when 30 ms have passed since the
// last update, otherwise at the next console_flush.
void console_page_changed ();
// Shows the page now when it differs from what the terminal shows.
void console_flush ();
// Rings the terminal's bell.
void console_bell ();
// True while keys can come from the console's terminal.
bool console_has_keyboard ();
// Moves the keys decoded so far (BIOS codes) to codes; never waits.
void console_take_keys (std::string &codes);

// Runs the procedures registered with idle_add_flush_hook (pending output of
// the caller's line), before a sleep and before the process ends.
void idle_run_flush_hooks ();

// The cursor of the text page as the console shows it: screen column and row
// (1-based), hidden when the shape's start line has bit 5 set.
int crt_cursor_x ();
int crt_cursor_y ();
bool crt_cursor_hidden ();
int crt_cursor_start ();
int crt_cursor_end ();

// Signals: SIGTERM, SIGINT, SIGHUP and SIGWINCH are noted and wake
// wait_event through a self-pipe; SIGPIPE is ignored.
void signals_install ();
// The reading end of the self-pipe that signals and wake_event write to.
int signals_wake_fd ();
// Writes one byte into the self-pipe (from any thread or a signal handler).
void signals_wake ();
// Empties the self-pipe.
void signals_drain ();
// True once SIGTERM, SIGINT or SIGHUP has arrived.
bool signals_stop_received ();
// True (once) after the terminal's size changed.
bool signals_take_resize ();
// SIGINT and SIGQUIT ignored (true) or handled again (false), around a child
// that owns the terminal.
void signals_hold_interactive (bool hold);
// In a new child process: every signal back to its default disposition.
void signals_reset_for_child ();

// The console's terminal as wait_event polls it: its descriptor (-1 when no
// keyboard is read), how long a pending Esc may still wait for the rest of a
// key sequence (-1 when nothing is pending), and the call that reads what has
// arrived (also run when poll reports a hang-up) and handles time-outs and
// resizes.
int console_input_fd ();
int console_input_wait_ms ();
void console_input_ready (bool readable);

// Writes a line on the console's terminal after it has been restored; false
// when there is no console terminal to write on.
bool console_show_message (const std::string &message);

// The console's terminal for a child process: its descriptor (-1 with no
// console or after a hang-up); suspend puts it in its normal mode, resume
// takes it back and draws the page again.
int console_terminal_fd ();
void console_suspend ();
void console_resume ();
