// The end-to-end harness: starts a real program (the door, the installer, or
// any other) in a temporary directory on pseudo-terminals, types keys on the
// sysop's console and on the caller's line, and reads both screens through
// libvterm. Every wait has a deadline; nothing here sleeps for a fixed time.
//
// A typical test:
//
//   e2e::temp_dir_t dir;
//   dir.copy_demo ();                        // the demo door's files
//   e2e::program_t door (dir, {.args = {"/L"}});
//   ASSERT_TRUE (door.wait_for_text (e2e::console, "Local Logon")) << door.dump (e2e::console);
//   door.type (e2e::console, "mary ann smith\r");
//   ASSERT_TRUE (door.wait_for_seen (e2e::console, "MARY ANNSMITH"));
//   door.key (e2e::console, e2e::key_t::up);
//   door.alt (e2e::console, 'h');
//   e2e::exit_t end = door.wait_exit ();
//   EXPECT_EQ (end, e2e::exit_t::code (0));
//
// The sysop's console is an 80x25 xterm-like terminal (TERM=xterm-256color,
// UTF-8). The caller's terminal is one of four (launch_t::caller_terminal):
// by default an ANSI-BBS terminal, showing bytes as code page 437 (the
// controls BEL BS HT LF CR and ESC act, every other control byte shows its
// CP437 glyph, form feed clears the screen and homes the cursor) and
// answering cursor-position reports (ESC[6n); or a UTF-8 xterm-like terminal
// on which form feed is a line feed, answering the reports too; or the
// ANSI-BBS terminal that never answers, or answers 700 ms late. Colours are
// read back as PC colours: foreground 0-15 (bold or a bright colour makes
// 8-15), background 0-7.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <termios.h>

#include "tests/support/system_log_socket.h"
#include "tests/support/temp_dir.h"

namespace e2e {

// The two sides of a running door.
enum side_t { console = 0, caller = 1 };

// Seconds a wait lasts unless a test says otherwise.
inline constexpr double default_deadline = 10.0;

// One cell of a screen.
struct cell_t {
  uint32_t unicode = ' ';  // what the terminal shows
  uint8_t ch = ' ';        // the same as a code-page-437 code (0 when it has none)
  int fg = 7;              // PC colour 0-15
  int bg = 0;              // PC colour 0-7
  bool blink = false;
};

// A copy of one terminal's screen at one moment.
struct screen_t {
  int rows = 25, cols = 80;
  std::vector<cell_t> cells;  // rows x cols, row-major
  int cursor_row = 1, cursor_col = 1;  // 1-based
  bool cursor_visible = true;
  // When a terminal's history first had this screen.
  std::chrono::steady_clock::time_point at {};

  // The cell at a 1-based row and column.
  const cell_t &cell (int row, int col) const;
  // Row text as UTF-8, trailing blanks removed.
  std::string row_text (int row) const;
  // Text of len cells from row, col, as UTF-8, blanks kept.
  std::string text_at (int row, int col, int len) const;
  // Every row, each ended by a newline (trailing blanks removed).
  std::string text () const;
  // True when some row contains the UTF-8 text (trailing blanks count).
  bool contains (std::string_view text) const;
  // The 1-based row on which the text first appears, 0 when it does not.
  int find_row (std::string_view text) const;
  // A row with its colours: "{fg}" before each change of colour ("{fg,bg}"
  // when the background is not black); a blank takes no mark while its
  // background stays, trailing blanks are removed. "   {15}[{12}P{15}]{11}lay".
  std::string colour_runs (int row) const;
};

// The local status line on the terminal's last row: the name, the door and
// node, minutes:seconds.
struct status_t {
  bool ok = false;  // the last row has the status line's form
  std::string name, door;
  int minutes = 0, seconds = 0;
};
status_t read_status (const screen_t &s);

// A terminal emulator fed with bytes: libvterm, behind the caller's adapter
// when `bbs` is set. Usable alone (the harness's own tests feed it bytes).
// Its own colours are light grey on black, or with `light` black on white
// (a default xterm); cells in them read back as those PC colours.
class terminal_t {
public:
  terminal_t (int rows, int cols, bool bbs, bool light = false);
  ~terminal_t ();
  terminal_t (const terminal_t &) = delete;
  terminal_t &operator= (const terminal_t &) = delete;

  // Takes bytes as they come from the program.
  void feed (std::string_view bytes);
  // The screen now.
  screen_t screen () const;
  // Every distinct screen seen since the start, oldest first (the current
  // one last); after `history_limit` screens the oldest thousand are dropped.
  const std::vector<screen_t> &history () const { return history_; }
  // Screens dropped from the front of the history so far.
  size_t history_dropped () const { return dropped_; }
  static constexpr size_t history_limit = 4000;
  // Lines scrolled off the top, as UTF-8, oldest first.
  const std::vector<std::string> &scrollback () const { return scrollback_; }
  // Bell characters received.
  int bells () const { return bells_; }
  // Bytes the terminal answers or sends for a key (for the program), taken away.
  std::string take_output ();
  // Bytes a real keyboard on this terminal sends for a key in the current
  // terminal modes (cursor-key mode, for example).
  void keyboard_key (int vterm_key, int vterm_mod);
  void keyboard_char (uint32_t c, int vterm_mod);

  // The caller's adapter: BBS bytes to what libvterm should see (UTF-8 and
  // plain sequences); `state` carries an unfinished escape sequence.
  static std::string bbs_adapt (std::string_view bytes, int &state);

private:
  struct impl_t;
  void snapshot ();
  void feed_vterm (std::string_view bytes);

  std::unique_ptr<impl_t> impl_;
  bool bbs_;
  int adapt_state_ = 0;
  bool dirty_ = false;
  int bells_ = 0;
  std::vector<screen_t> history_;
  size_t dropped_ = 0;
  std::vector<std::string> scrollback_;
  friend struct terminal_callbacks;
};

// Code page 437 to Unicode, and back (0 when the character has no code).
uint32_t cp437_to_unicode (uint8_t ch);
uint8_t unicode_to_cp437 (uint32_t u);
// UTF-8 of a text written in code page 437 ("\xc4" gives "─").
std::string cp437_to_utf8 (std::string_view text);

// A fresh temporary directory, removed at the end (kept when the test failed
// or ROLVAN_E2E_KEEP is set, and then named on stderr).
class temp_dir_t {
public:
  temp_dir_t ();
  ~temp_dir_t ();
  temp_dir_t (const temp_dir_t &) = delete;
  temp_dir_t &operator= (const temp_dir_t &) = delete;

  const std::string &path () const { return dir_.path (); }
  // The full path of a file in the directory.
  std::string path (std::string_view name) const;
  // Writes a file byte for byte (subdirectories are made as needed).
  void write (std::string_view name, std::string_view bytes) const;
  // The bytes of a file; nullopt when it does not exist.
  std::optional<std::string> read (std::string_view name) const;
  bool exists (std::string_view name) const;
  void remove (std::string_view name) const;
  // The names in the directory, sorted.
  std::vector<std::string> list () const;
  // Copies every file of the source tree's demo/ (not its README.md) here.
  void copy_demo () const;

private:
  test_support::temp_dir dir_ {"e2e", test_support::temp_dir::cwd::stay};
};

// Where the sysop's console is.
enum class console_t {
  tty,    // the program's controlling terminal, also its stdin, stdout and stderr
  named,  // a pseudo-terminal of the harness named by ROLVAN_CONSOLE=/dev/pts/N
  none,   // ROLVAN_CONSOLE=none: no console
};

// Where the caller's line is.
enum class line_t {
  none,    // no caller: local play
  pty,     // a pseudo-terminal named by ROLVAN_COM<n>=/dev/pts/M
  socket,  // a connected socket inherited as ROLVAN_COM<n>=fd:N
  stdio,   // a pseudo-terminal on stdin and stdout, the controlling terminal,
           // ROLVAN_COM<n>=stdio (the console is then named or none)
};

// The caller's terminal.
enum class caller_terminal_t {
  bbs,    // ANSI-BBS, code page 437, form feed clears, answers ESC[6n
  xterm,  // UTF-8, form feed a line feed, answers ESC[6n
  silent, // ANSI-BBS, code page 437, form feed clears, never answers
  late,   // ANSI-BBS, code page 437, form feed clears, answers 700 ms late
};

// What the caller's client does about telnet on a socket line.
enum class telnet_client_t {
  none,     // nothing: the door's bytes reach the terminal as they are
  no_naws,  // a telnet client: IAC sequences taken out (IAC IAC a 255), DO NAWS
            // refused with WONT NAWS, other requests ignored; typed bytes go as
            // they are
  naws,     // the same, DO NAWS answered with WILL NAWS and the terminal's size
            // (IAC SB NAWS cols rows IAC SE, 255 doubled)
};

// How a program is started.
struct launch_t {
  std::vector<std::string> args;                                // after the program's name
  std::vector<std::pair<std::string, std::string>> env;         // added to a minimal environment
  std::string program;                                          // default: the door, build/rolvan
  std::string faketime;    // the libfaketime FAKETIME value, such as "+0 x60" or "@2026-12-21 10:00:00"
  std::string faketime_file; // instead: a file holding such a value, read at every look at the
                             // clock, so that rewriting it sets the clock; the monotonic clock
                             // then runs true, as it does when a real clock is set
  bool faketime_file_monotonic = false; // the file's value moves the monotonic clock too
                                        // (the file then read once a second)
  console_t console = console_t::tty;
  line_t line = line_t::none;
  int com = 1;             // n of ROLVAN_COM<n>
  std::string line_suffix; // appended to the ROLVAN_COM<n> value, such as ",telnet"
  speed_t line_speed = B0; // the pty line's speed before the start (B0: a new pty's)
  int socket_fd = 5;       // N of fd:N for line_t::socket
  int rows = 25, cols = 80; // both terminals
  caller_terminal_t caller_terminal = caller_terminal_t::bbs;
  telnet_client_t caller_telnet = telnet_client_t::none;  // on a socket line
  // The system log the program sends to (its own /dev/log); nullptr: the machine's.
  const test_support::system_log_socket *system_log = nullptr;
  // With system_log: the program's directory is read-only in its namespace,
  // as a door directory the BBS's user may not write (even for root).
  bool read_only_directory = false;
};

// How a program ended.
struct exit_t {
  bool ended = false;    // false: still running when the wait gave up
  bool signalled = false;
  int value = 0;         // the exit code, or the signal number
  static exit_t code (int c) { return {true, false, c}; }
  static exit_t signal (int s) { return {true, true, s}; }
  bool operator== (const exit_t &) const = default;
};
std::string to_string (const exit_t &e);
std::ostream &operator<< (std::ostream &o, const exit_t &e);

// Keys with a name.
enum class key_t {
  enter, escape, backspace, tab, up, down, left, right,
  home, end, page_up, page_down, insert, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
};

// The paths of the programs under test.
std::string door_program ();
std::string installer_program ();
// The built rolvan-door, beside the door program.
std::string door_script_program ();

// One running program and its terminals. The destructor kills it (SIGKILL)
// when it is still running.
class program_t {
public:
  program_t (const temp_dir_t &dir, launch_t how);
  ~program_t ();
  program_t (const program_t &) = delete;
  program_t &operator= (const program_t &) = delete;

  int pid () const { return pid_; }

  // Typing. `type` sends the bytes as they are (it throws when the line is
  // closed or takes nothing for the default deadline); on the console, `key` and
  // `alt` send what an xterm sends in the program's current modes; on the
  // caller's side `key` sends ANSI (ESC [ A for up) and `alt` ESC + letter.
  void type (side_t side, std::string_view bytes);
  // Sends as many of the bytes as the side's line takes within the time,
  // without ever blocking on a full line; stops early when the program has
  // ended or the line fails. Returns the number of bytes sent.
  size_t offer (side_t side, std::string_view bytes, double seconds);
  void key (side_t side, key_t k);
  void alt (side_t side, char letter);
  // The caller hangs up: the harness closes its end of the caller's line.
  void hang_up ();
  // The harness no longer reads what the program sends on that side (a
  // caller who types but never reads); what is typed still goes.
  void stop_reading (side_t side);
  // The console's terminal hangs up (its harness end is closed).
  void close_console ();

  // Waits until the current screen contains the text.
  bool wait_for_text (side_t side, std::string_view text, double seconds = default_deadline);
  // Waits until the text has been on some screen since the start (short-lived
  // screens included) or in the lines scrolled off.
  bool wait_for_seen (side_t side, std::string_view text, double seconds = default_deadline);
  // Waits until the predicate holds for the current screen.
  bool wait_for (side_t side, const std::function<bool (const screen_t &)> &ok,
                 double seconds = default_deadline);
  // Waits until the caller has received bytes containing these.
  bool wait_for_bytes (std::string_view bytes, double seconds = default_deadline);
  // Waits until the program's captured output (stdout and stderr when they
  // are not a terminal of the harness) contains the text.
  bool wait_for_output (std::string_view text, double seconds = default_deadline);

  // The screen now, its history and its scrolled-off lines.
  screen_t screen (side_t side) const;
  std::vector<screen_t> history (side_t side) const;
  std::vector<std::string> scrollback (side_t side) const;
  int bells (side_t side) const;
  // True when the text is on some screen of the history or in the scrollback.
  bool seen (side_t side, std::string_view text) const;
  // Every byte the caller has received, unchanged (telnet commands too).
  std::string caller_bytes () const;
  // What the program wrote to stdout and stderr when they are not a terminal.
  std::string output () const;
  // The screen as text with the cursor's place, for failure messages.
  std::string dump (side_t side) const;

  // Sends a signal to the program.
  void signal (int sig);
  // Waits for the end of the program; the output it wrote is read in first.
  exit_t wait_exit (double seconds = default_deadline);
  bool running () const;

  // The console's terminal modes now and as the harness set them before the
  // start; `terminal_restored` compares the two (line discipline, echo,
  // signals, input and output processing).
  struct termios console_modes () const;
  struct termios console_modes_at_start () const { return start_modes_; }
  bool terminal_restored () const;

private:
  struct side_io_t;
  void reader ();
  void send (side_t side, std::string_view bytes);
  side_io_t *io (side_t side) const;

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::unique_ptr<side_io_t> sides_[2];
  int output_fd_ = -1;
  std::string output_;
  int console_slave_ = -1;
  int wake_pipe_[2] = {-1, -1};
  struct termios start_modes_ {};
  struct termios end_modes_ {};  // the console's modes as the program left them
  bool have_end_modes_ = false;
  int pid_ = -1;
  exit_t exit_;
  // The program has ended (waitpid said how) and what it wrote last is being
  // read: the end counts once each of its lines is at its end or at the deadline.
  bool ending_ = false;
  exit_t ending_exit_;
  std::chrono::steady_clock::time_point ending_until_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace e2e
