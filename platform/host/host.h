// The Linux services under the PC model: environment, process end, files,
// clocks, the console and sleeping. The host knows nothing of the PC: what
// it shows and where typed bytes go come through the callback tables the
// model registers. Only platform/*.cc and platform/host/*.cc include this;
// everything above the platform sees the PC interfaces instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Notes which descriptors are open as the program starts, before the host
// opens any of its own (the self-pipe, the console's terminal, locks);
// run_program does it first.
void host_note_inherited_descriptors ();
// True when fd was open as the program started; every descriptor counts as
// inherited in a program that noted none (a unit test's own process).
bool host_descriptor_inherited (int fd);
// True when fd was open as the program started and is open still.
bool host_descriptor_open (int fd);

// The value of an environment variable; false when it is not set.
bool host_getenv (const std::string &name, std::string *value);

// Ends the process with the code: flushes output, restores the console and
// shows message (when not empty) on a line of its own after the last screen.
[[noreturn]] void host_exit (int code, const std::string &message);

// Writes a line on standard error unless that is the console's terminal or
// a caller's line.
void host_write_error_line (const std::string &line);

// Sends a line to the system log (syslog, ident "rolvan", facility LOG_USER):
// LOG_WARNING for a warning, else LOG_ERR.
void host_system_log (bool warning, const std::string &text);

// What a host path names.
enum class host_kind { missing, file, directory, other, link };

// How a file operation ended: done, no such file, a missing directory on the
// way, out of descriptors, refused, a write that failed (a full disk), or a
// name not written: a symbolic link out of its directory, or no regular file
// (a device, a pipe, a socket, a directory, a dangling link); or a new file's
// name that something stands at already.
enum class host_error {
  none, no_file, no_path, too_many_open, denied, write_failed, link_out_of_directory,
  not_regular_file, exists
};

// The names in a directory (without "." and "..").
host_error host_list_dir (const std::string &dir, std::vector<std::string> &names);
// What a path names; an error when the path itself cannot be looked at.
host_error host_kind_of (const std::string &path, host_kind &kind);
// What stands at a path itself, a symbolic link not followed (link), and a
// file's size in bytes.
host_error host_entry_of (const std::string &path, host_kind &kind, uint64_t &size);
// Why path (links followed) is no character device such as a terminal, looked
// at without opening it ("No such file or directory", "not a character
// device"); empty when it is one.
std::string host_character_device_fault (const std::string &path);
// Reads a whole regular file of at most limit bytes; opening never waits
// (a pipe or a device is refused, as is a longer file). Without follow_links
// a symbolic link at path is refused (not_regular_file) rather than read.
host_error host_read_file (const std::string &path, std::string &bytes, std::size_t limit,
                           bool follow_links = true);
// Where a file at path is written or made: the path itself when it names a
// regular file or nothing yet, or the regular file in the same directory that
// a symbolic link at path leads to. Any other link gives link_out_of_directory
// or (dangling) not_regular_file, a device, a pipe, a socket or a directory
// not_regular_file; target is then empty.
host_error host_write_target (const std::string &path, std::string &target);
// Rewrites a file where host_write_target says through a flushed temporary
// file made beside it and renamed over it; as root a new file gets the
// directory's owner and group, a rewritten one keeps its own.
host_error host_rewrite_file (const std::string &path, const std::string &bytes);
// Whether this process may write where host_write_target says (and make
// the file there when it is missing: its directory writable), looked at
// with access(2) only: nothing is opened or made.
host_error host_may_write (const std::string &path);
// Whether this process may make and delete entries in a directory.
host_error host_may_write_directory (const std::string &path);
// Deletes a file.
host_error host_delete (const std::string &path);
// Makes a new empty file (as root given the directory's owner and group):
// exists when anything, a symbolic link among them, stands at path already.
host_error host_create_new (const std::string &path);
// Moves what stands at from (anything but a directory, a symbolic link
// itself and never what it leads to) to the new name to, which nothing may
// stand at (exists otherwise): renamed, or, between file systems, a regular
// file copied into a new file at to, flushed, and then deleted at from.
host_error host_move_file (const std::string &from, const std::string &to);
// Makes a directory (as root given its parent's owner and group); one that is
// there already is fine.
host_error host_make_directory (const std::string &path);
// Makes a directory the current one.
host_error host_change_directory (const std::string &path);
// Appends bytes to a regular file in one write, creating it when it is
// missing; opening never waits. Where it writes is host_write_target's.
host_error host_append_file (const std::string &path, const std::string &bytes);
// Makes a file executable for everyone and writable by its owner (0755).
host_error host_set_executable (const std::string &path);
// The permission bits of a file's mode (stat(2), links followed).
host_error host_file_mode (const std::string &path, unsigned &mode);
// The error for a host error number (writing: ENOSPC, EIO... are write failures).
host_error host_error_of (int err, bool writing);
// The system's words for the latest error host_error_of was given ("No such
// file or directory"), forgotten once taken; empty when there was none since.
std::string host_take_error_text ();

// Lock files: an fcntl write lock over all of a regular file, taken without
// blocking and kept on an open descriptor; a file nobody holds is taken over.
enum class host_lock { taken, held, not_a_file, failed };
// Takes the lock file at path: taken (fd open and locked, the file holding
// text), held (holder_text is what the holder wrote; a holder still there
// after wait_ms milliseconds), not_a_file (a link, a device, a pipe or a
// directory, neither followed nor read; error says which as
// host_write_target does) or failed (error). A lock file is removed by its
// name, so no link to one is followed, not even beside it.
host_lock host_take_lock (const std::string &path, const std::string &text, int wait_ms, int &fd,
                          std::string &holder_text, host_error &error);
// Deletes the lock file when the path still names the locked one, and
// closes fd, which gives the lock up.
host_error host_remove_lock (const std::string &path, int fd);
// Gives the lock up (closes fd) and leaves the file.
void host_release_lock (int fd);

// The absolute, resolved form of a path; empty when it cannot be resolved.
std::string host_real_path (const std::string &path);
// The absolute current directory; empty when it cannot be found.
std::string host_current_directory ();

// The local date and time of day.
struct host_time {
  int year, month, day, day_of_week, hour, minute, second, nanosecond;
  int utc_offset_seconds;  // local time less UTC
};
host_time host_local_time ();
// Milliseconds on the monotonic clock.
uint64_t host_monotonic_ms ();
// Nanoseconds of the real-time clock, for seeding.
uint64_t host_nanoseconds ();

// What the console shows, registered by the model above: a page of cells
// (a character code and an attribute byte each, row after row), the glyph of
// a character code, and the cursor. The attribute is foreground bits 0-3,
// background bits 4-6, blink bit 7.
struct console_page_source {
  int columns;   // cells in a row
  int max_rows;  // the most rows the page ever has
  const uint8_t *(*cells) ();
  int (*rows) ();
  // Screen column and row (1-based) of the cursor; hidden when not shown.
  void (*cursor) (int &x, int &y, bool &hidden);
};

// Where the bytes typed on the console's terminal go, registered by the
// model above, which decodes them into its keys.
struct console_key_sink {
  // Bytes the terminal sent.
  void (*feed) (const char *bytes, size_t n);
  // True while the bytes fed so far wait for the rest of a key sequence.
  bool (*pending) ();
  // Nothing more came in time: the pending bytes stand for themselves.
  void (*expire) ();
  // Forgets pending bytes (the terminal was away).
  void (*reset) ();
};

// The console (ROLVAN_CONSOLE): started with what it shows and where its
// keys go when the program starts, ended by host_exit. Its terminal is
// opened at the start and taken (ncurses, modes) once the caller's line is
// known (console_guard_line, and again as the line is connected), or when
// keys are asked for first, or at the end.
void console_start (const console_page_source &page, const console_key_sink &keys);
void console_end ();
// A caller's line has been connected (nullptr: one that holds no terminal,
// a socket still to come): a console on the same terminal is given up, as is
// the default console when standard input or output is the line; otherwise
// the console is taken now.
struct host_line_fds;
void console_check_line (host_line_fds *line);
// The console guard (platform/console_guard.h says the same to the door):
// the caller's line is settled, COM n's setting known (0: a local call, no
// line); a console on its terminal is given up, otherwise the console is
// taken now. Why the console was given up for the caller's line (empty when
// it was not). True while the console's terminal shows the page (or is
// about to): not "none", not given up, not hung up.
void console_guard_line (int com_port);
std::string console_guard_note ();
bool console_guard_shown ();
// The page or cursor changed: shown at once when 30 ms have passed since the
// last update, otherwise at the next console_flush.
void console_page_changed ();
// Shows the page now when it differs from what the terminal shows.
void console_flush ();
// Rings the terminal's bell.
void console_bell ();
// True while keys can come from the console's terminal.
bool console_has_keyboard ();
// Hands what the terminal has sent so far to the key sink; never waits.
void console_read_keys ();
// True when the console's terminal hung up, or SIGTERM, SIGHUP or SIGINT
// arrived.
bool console_gone ();

// Sleeps at most timeout_ms milliseconds, until something happens (a key on
// the console, news from a line, a signal, idle_wake); pending output is
// flushed first.
void idle_wait (int timeout_ms);
// Wakes an idle_wait in progress (or the next one), from any thread.
void idle_wake ();
// Registers a procedure that idle_wait calls before it sleeps and the
// process end calls before it exits (pending output of the caller's line).
void idle_add_flush_hook (void (*flush) ());
// Runs the procedures registered with idle_add_flush_hook.
void idle_run_flush_hooks ();
// Descriptors idle_wait sleeps on beside the console and the self-pipe: the
// source names them before each sleep (at most max, returning how many), and
// takes one when poll finds it readable or hung up (or gone), on the
// sleeping thread.
struct idle_source {
  int (*descriptors) (int *fds, int max);
  void (*ready) (int fd, bool hung_up);
};
void idle_add_source (const idle_source *source);

// Signals: SIGTERM, SIGINT, SIGHUP and SIGWINCH are noted and wake
// wait_event through a self-pipe; SIGPIPE is ignored.
void signals_install ();
// The reading end of the self-pipe that signals and idle_wake write to.
int signals_wake_fd ();
// Writes one byte into the self-pipe (from any thread or a signal handler).
void signals_wake ();
// Empties the self-pipe.
void signals_drain ();
// True once SIGTERM, SIGINT or SIGHUP has arrived.
bool signals_stop_received ();
// True once SIGHUP or SIGTERM has arrived: the call ends as on a lost carrier.
bool hangup_signal_received ();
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
// True while bytes of a screen update wait for the console's terminal to
// take them (wait_event then also wakes when it can).
bool console_output_waiting ();
int console_input_wait_ms ();
void console_input_ready (bool readable);

// True when the descriptor is on a caller's line: the one a COM port's
// setting names (standard input and output for stdio, an inherited
// descriptor, a device).
bool host_fd_is_callers_line (int fd);

// Writes a line on the console's terminal after it has been restored; false
// when there is no console terminal to write on.
bool console_show_message (const std::string &message);

// Runs the command interpreter (COMSPEC, else SHELL, else /bin/sh) on the
// console's terminal in its normal mode and waits until it ends; the screen
// is shown again afterwards. False when nothing could be run.
bool host_run_shell ();

// True when the descriptor is on the console's own terminal.
bool console_shares_terminal (int fd);

// The console's terminal for a child process: its descriptor (-1 with no
// console or after a hang-up); suspend puts it in its normal mode, resume
// takes it back and draws the page again.
int console_terminal_fd ();
void console_suspend ();
void console_resume ();
