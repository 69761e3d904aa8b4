// The console: the page the model registers shown through ncursesw on a
// terminal (the controlling terminal, or the device ROLVAN_CONSOLE names)
// with code page 437 glyphs and its colours, and the bytes typed there handed
// to the model's key sink. With "none" the page stays in memory and no key
// ever arrives. The terminal is put back as it was at every end.
//
// The terminal is taken only once the caller's line is known (or keys are
// asked for before any line is); console_guard.cc decides whether the
// console stays beside the caller's line. ncurses writes
// into a memory file; what it wrote goes to the terminal without blocking,
// and a new screen is drawn only when the terminal has taken the last one,
// so a terminal nobody reads never stops the program.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/host/console_terminal.h"
#include "platform/host/cp437.h"
#include "platform/host/host.h"
#include "platform/host/line_connect.h"

namespace {

constexpr int update_interval_ms = 30;
constexpr int esc_wait_ms = 60;
// How long the end of the program waits for a console terminal to take its
// last screen and restored modes.
constexpr int end_wait_ms = 500;

struct console_state {
  bool pending = false;     // the terminal is open, ncurses not yet started
  bool active = false;      // ncurses runs on the terminal
  bool chosen = false;      // ROLVAN_CONSOLE names it (not the default)
  std::string device;
  int ncurses_fd = -1;      // the memory file ncurses writes to
  std::string out;          // bytes for the terminal not yet taken
  int bells_waiting = 0;    // rung while pending, rung when the terminal is taken
  termios program_modes {};
  bool suspended = false;   // a child has the terminal
  bool hung_up = false;
  int fd = -1;
  SCREEN *screen = nullptr;
  termios saved {};
  bool saved_ok = false;
  bool colours = false;
  bool colours16 = false;
  bool alternate_screen = false;
  // What is shown, and where keys go.
  const console_page_source *page = nullptr;
  const console_key_sink *keys = nullptr;
  // What the terminal shows now.
  std::vector<uint8_t> shown;
  bool shown_valid = false;
  int shown_rows = 0, shown_x = 0, shown_y = 0;
  int shown_offset = 0;  // page rows scrolled off the top of a short terminal
  bool shown_hidden = false;
  int lines = 0, cols = 0;
  // When the first change not yet shown was made (0: everything is shown).
  uint64_t changed_since = 0;
  // When the terminal last sent a byte.
  uint64_t last_byte = 0;
};

console_state con;

// The page's colour numbers 0-7 as curses colours.
const short curses_colour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The terminal device the console uses; false for "none".
bool console_device (std::string &device)
{
  std::string value;
  bool set = host_getenv ("ROLVAN_CONSOLE", &value);
  if (set && value == "none")
    return false;
  if (set && !value.empty () && value != "tty") {
    device = value;
    con.chosen = true;
    return true;
  }
  con.chosen = set && value == "tty";
  int fd = ::open ("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (set && value == "tty")
      console_warn ("console tty: no controlling terminal; the local screen is not shown");
    return false;
  }
  ::close (fd);
  device = "/dev/tty";
  return true;
}

// Starts ncurses on the terminal with TERM's type; none, with the reason,
// when the type is unknown or cannot place the cursor (a page drawn on one
// row is no screen).
SCREEN *start_screen (FILE *out, FILE *in, std::string &why)
{
  const char *name = std::getenv ("TERM");
  std::string type = name != nullptr ? name : "";
  SCREEN *screen = type.empty () ? nullptr : newterm (type.c_str (), out, in);
  if (screen == nullptr) {
    why = type.empty () ? "no terminal type (TERM)" : "unknown terminal type " + type;
    return nullptr;
  }
  set_term (screen);
  const char *cup = tigetstr (const_cast<char *> ("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char *> (-1) || *cup == '\0') {
    endwin ();
    delscreen (screen);
    why = "terminal type " + type + " cannot place the cursor";
    return nullptr;
  }
  return screen;
}

void restore_modes_on_crash (int sig)
{
  if (con.saved_ok)
    ::tcsetattr (con.fd, TCSANOW, &con.saved);
  ::signal (sig, SIG_DFL);
  ::raise (sig);
}

void on_terminate ()
{
  console_end ();
  std::abort ();
}

attr_t cell_attributes (uint8_t attr, short &pair)
{
  int fore = attr & 0x0f, back = (attr >> 4) & 0x07;
  attr_t a = (attr & 0x80) ? A_BLINK : A_NORMAL;
  pair = 0;
  if (con.colours16) {
    pair = static_cast<short> (fore * 8 + back);
  } else if (con.colours) {
    pair = static_cast<short> ((fore & 7) * 8 + back);
    if (fore & 8)
      a |= A_BOLD;
  } else {
    if (fore & 8)
      a |= A_BOLD;
    if (back != 0)
      a |= A_REVERSE;
  }
  return a;
}

// Moves what ncurses has written into the memory file to the bytes for the
// terminal, and empties the file for the next update.
void collect_output ()
{
  if (con.ncurses_fd < 0)
    return;
  char buf[4096];
  off_t at = 0;
  ssize_t n;
  while ((n = ::pread (con.ncurses_fd, buf, sizeof buf, at)) > 0) {
    con.out.append (buf, static_cast<std::size_t> (n));
    at += n;
  }
  [[maybe_unused]] int r = ::ftruncate (con.ncurses_fd, 0);
  ::lseek (con.ncurses_fd, 0, SEEK_SET);
}

void hang_up ();

// Hands the terminal what it takes now, never waiting; a terminal that
// hung up takes nothing more.
void send_output ()
{
  while (!con.out.empty () && !con.hung_up && con.fd >= 0) {
    ssize_t n = ::write (con.fd, con.out.data (), con.out.size ());
    if (n > 0) {
      con.out.erase (0, static_cast<std::size_t> (n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      hang_up ();
    }
  }
  if (con.hung_up)
    con.out.clear ();
}

// Gives the terminal up to ms milliseconds to take the bytes waiting for it.
void send_output_within (int ms)
{
  uint64_t deadline = host_monotonic_ms () + static_cast<uint64_t> (ms);
  send_output ();
  while (!con.out.empty () && !con.hung_up) {
    uint64_t now = host_monotonic_ms ();
    if (now >= deadline)
      return;
    pollfd p {con.fd, POLLOUT, 0};
    if (::poll (&p, 1, static_cast<int> (deadline - now)) < 0 && errno != EINTR)
      return;
    send_output ();
  }
}

// Looks at the terminal's size; a change clears it for a full redraw.
void check_size ()
{
  winsize ws {};
  bool got = ::ioctl (con.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0;
  bool signalled = signals_take_resize ();
  if (got && (ws.ws_row != con.lines || ws.ws_col != con.cols)) {
    resizeterm (ws.ws_row, ws.ws_col);
    con.lines = ws.ws_row;
    con.cols = ws.ws_col;
    con.shown_valid = false;
  } else if (signalled) {
    con.shown_valid = false;
  }
}

// Where the page's rows go on a terminal of lines x cols: the page whole,
// its last row (the status line) on the terminal's last row; on a terminal
// one row short, the rows above it scrolled so that the cursor's row shows;
// on a smaller one its top-left part with a notice on the last row.
struct layout {
  bool small = false;  // the top-left part and the notice
  int body = 0;        // terminal rows showing the page's rows from offset + 1
  int offset = 0;
  int last = -1;       // the terminal row of the page's last row; -1: none

  // The page row (1-based) on terminal row t (0-based); 0 when none.
  int page_row (int t, int rows) const
  {
    if (t == last)
      return rows;
    return t < body ? offset + t + 1 : 0;
  }
  // The terminal row of page row y (1-based); -1 when it is not shown.
  int terminal_row (int y, int rows) const
  {
    if (last >= 0 && y == rows)
      return last;
    int t = y - 1 - offset;
    return t >= 0 && t < body ? t : -1;
  }
};

layout layout_for (int lines, int cols, int rows, int columns, int cursor_y, int offset)
{
  layout l;
  if (cols >= columns && lines >= rows - 1 && rows >= 2) {
    l.body = std::min (lines - 1, rows - 1);
    l.last = lines - 1;
    // Only a terminal short of a row scrolls; the view moves when the
    // cursor leaves it (a cursor on the status line leaves it where it is).
    int most = rows - 1 - l.body;
    if (cursor_y >= 1 && cursor_y <= rows - 1) {
      if (cursor_y - 1 < offset)
        offset = cursor_y - 1;
      else if (cursor_y - 1 >= offset + l.body)
        offset = cursor_y - l.body;
    }
    l.offset = std::clamp (offset, 0, most);
    return l;
  }
  l.small = true;
  l.body = std::min (rows, std::max (lines - 1, 0));
  return l;
}

// Draws the page and the cursor; only what differs reaches the terminal. At
// the end no notice is left on a small terminal.
void draw (bool ending = false)
{
  const int columns = con.page->columns;
  int rows = con.page->rows ();
  int lines = LINES, cols = COLS;
  int cursor_x, cursor_y;
  bool cursor_hidden;
  con.page->cursor (cursor_x, cursor_y, cursor_hidden);
  layout l = layout_for (lines, cols, rows, columns, cursor_y, con.shown_offset);
  int show_cols = std::min (cols, columns);
  bool full = !con.shown_valid || con.shown_rows != rows || l.offset != con.shown_offset;
  if (full)
    erase ();
  const uint8_t *page = con.page->cells ();
  for (int t = 0; t < lines; t++) {
    int y = l.page_row (t, rows);
    if (y == 0)
      continue;
    for (int x = 0; x < show_cols; x++) {
      int i = ((y - 1) * columns + x) * 2;
      const uint8_t *c = &page[i];
      if (!full && c[0] == con.shown[i] && c[1] == con.shown[i + 1])
        continue;
      wchar_t wch[2] = {static_cast<wchar_t> (cp437_to_unicode (c[0])), L'\0'};
      short pair;
      attr_t a = cell_attributes (c[1], pair);
      cchar_t cc;
      setcchar (&cc, wch, a, pair, nullptr);
      mvwadd_wch (stdscr, t, x, &cc);
    }
  }
  if (l.small && lines > 0 && (full || ending)) {
    move (lines - 1, 0);
    clrtoeol ();
    if (!ending) {
      std::string note = "[terminal " + std::to_string (cols) + "x" + std::to_string (lines) +
                         ": top-left part of the " + std::to_string (columns) + "x" +
                         std::to_string (rows) + " screen]";
      attrset (A_REVERSE);
      mvaddnstr (lines - 1, 0, note.c_str (), cols - 1);
      attrset (A_NORMAL);
    }
  }
  int cx = cursor_x - 1, cy = l.terminal_row (cursor_y, rows);
  bool hidden = cursor_hidden || cx >= show_cols || cy < 0;
  curs_set (hidden ? 0 : 1);
  if (!hidden)
    move (cy, cx);
  refresh ();
  collect_output ();
  send_output ();

  std::memcpy (con.shown.data (), page, con.shown.size ());
  con.shown_valid = true;
  con.shown_rows = rows;
  con.shown_offset = l.offset;
  con.shown_x = cursor_x;
  con.shown_y = cursor_y;
  con.shown_hidden = cursor_hidden;
}

bool drawing ()
{
  return con.active && !con.suspended && !con.hung_up;
}

void hang_up ()
{
  con.hung_up = true;
  con.keys->reset ();
}

// Reads what the terminal has sent; a hang-up ends reading.
void read_terminal ()
{
  char buf[256];
  ssize_t n = ::read (con.fd, buf, sizeof buf);
  if (n > 0) {
    con.keys->feed (buf, static_cast<std::size_t> (n));
    con.last_byte = host_monotonic_ms ();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    hang_up ();
  }
}

void finish_pending_key ()
{
  if (con.keys->pending () && host_monotonic_ms () - con.last_byte >= esc_wait_ms)
    con.keys->expire ();
}

// Writes the page as plain lines, for a terminal whose alternate screen took
// the program's display away at the end.
void print_last_page ()
{
  const int columns = con.page->columns;
  const uint8_t *page = con.page->cells ();
  int rows = con.page->rows ();
  std::string out;
  int last = -1;
  std::vector<std::string> lines (rows);
  for (int y = 0; y < rows; y++) {
    int end = columns;
    while (end > 0 && (page[(y * columns + end - 1) * 2] == ' ' || page[(y * columns + end - 1) * 2] == 0))
      end--;
    for (int x = 0; x < end; x++)
      cp437_append_utf8 (page[(y * columns + x) * 2], lines[y]);
    if (end > 0)
      last = y;
  }
  for (int y = 0; y <= last; y++)
    out += lines[y] + "\n";
  con.out += out;
  send_output_within (end_wait_ms);
}

// The terminal's modes while the program has it: keys one by one without
// echo (signal keys too on a terminal other than the controlling one), no
// line-end or tab translation of what the screen updates write.
termios program_modes (const termios &saved, bool controlling)
{
  termios t = saved;
  t.c_lflag &= ~(ICANON | ECHO | ECHONL);
  t.c_iflag &= ~(ICRNL | INLCR | IGNCR);
  if (!controlling) {
    t.c_lflag &= ~(ISIG | IEXTEN);
    t.c_iflag &= ~(IXON | BRKINT | PARMRK);
  }
  t.c_oflag &= ~(ONLCR | TABDLY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// The descriptor closed: no console from now. The terminal's modes are put
// back when the console had changed them and the terminal is not the line's.
void close_terminal (bool restore)
{
  if (con.fd >= 0) {
    if (restore && con.active && con.saved_ok)
      ::tcsetattr (con.fd, TCSANOW, &con.saved);
    ::close (con.fd);
  }
  con.fd = -1;
  con.pending = false;
  con.active = false;
  con.out.clear ();
}

}  // namespace

// Starts ncurses on the terminal opened by console_start.
void console_take_terminal ()
{
  if (!con.pending)
    return;
  con.pending = false;
  con.ncurses_fd = ::memfd_create ("rolvan-console", MFD_CLOEXEC);
  FILE *out = con.ncurses_fd >= 0 ? ::fdopen (con.ncurses_fd, "w") : nullptr;
  FILE *in = ::fdopen (con.fd, "r");
  std::string why = "cannot start";
  con.screen = out && in ? start_screen (out, in, why) : nullptr;
  if (con.screen == nullptr) {
    console_warn ("console " + con.device + ": " + why + "; the local screen is not shown");
    close_terminal (false);
    return;
  }
  con.active = true;
  set_term (con.screen);
  const char *rmcup = tigetstr (const_cast<char *> ("rmcup"));
  con.alternate_screen = rmcup != nullptr && rmcup != reinterpret_cast<char *> (-1) && *rmcup != '\0';
  con.program_modes = program_modes (con.saved, con.device == "/dev/tty");
  if (con.saved_ok)
    ::tcsetattr (con.fd, TCSANOW, &con.program_modes);
  ::fcntl (con.fd, F_SETFL, ::fcntl (con.fd, F_GETFL) | O_NONBLOCK);
  noecho ();
  nonl ();
  intrflush (stdscr, FALSE);
  keypad (stdscr, FALSE);
  typeahead (-1);
  scrollok (stdscr, FALSE);
  if (has_colors () && start_color () == OK) {
    con.colours = COLOR_PAIRS >= 64 && COLORS >= 8;
    con.colours16 = COLORS >= 16 && COLOR_PAIRS >= 128;
    if (con.colours) {
      assume_default_colors (COLOR_BLACK, COLOR_BLACK);
      int pairs = con.colours16 ? 128 : 64;
      for (int p = 1; p < pairs; p++) {
        int fore = p / 8, back = p % 8;
        short f = static_cast<short> (curses_colour[fore & 7] + (fore & 8));
        init_pair (static_cast<short> (p), f, curses_colour[back]);
      }
    }
  }
  con.lines = con.cols = 0;
  check_size ();
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    ::signal (sig, restore_modes_on_crash);
  std::set_terminate (on_terminate);
  draw ();
  // Bells of the screens written before the terminal was taken.
  for (; con.bells_waiting > 0; con.bells_waiting--)
    beep ();
  collect_output ();
  send_output ();
}

void console_start (const console_page_source &page, const console_key_sink &keys)
{
  signals_install ();
  if (con.active || con.pending)
    return;
  con.page = &page;
  con.keys = &keys;
  con.shown.assign (static_cast<std::size_t> (page.columns) * page.max_rows * 2, 0);
  std::string device;
  if (!console_device (device))
    return;
  int fd = ::open (device.c_str (), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    console_warn ("console " + device + ": " + std::strerror (errno) + "; the local screen is not shown");
    return;
  }
  if (!::isatty (fd)) {
    console_warn ("console " + device + " is not a terminal; the local screen is not shown");
    ::close (fd);
    return;
  }
  std::setlocale (LC_CTYPE, "");
  if (std::strcmp (::nl_langinfo (CODESET), "UTF-8") != 0)
    std::setlocale (LC_CTYPE, "C.UTF-8");
  con.saved_ok = ::tcgetattr (fd, &con.saved) == 0;
  con.fd = fd;
  con.device = device;
  con.pending = true;
  console_guard_start ();
}

bool console_terminal_open ()
{
  return con.pending || con.active;
}

int console_terminal_descriptor ()
{
  return con.fd;
}

std::string console_terminal_device ()
{
  return con.device;
}

bool console_terminal_chosen ()
{
  return con.chosen;
}

void console_give_up_terminal (host_line_fds *same_terminal)
{
  if (con.active && !con.hung_up && !con.suspended) {
    endwin ();
    collect_output ();
    send_output_within (end_wait_ms);
  }
  if (same_terminal != nullptr && con.active && con.saved_ok && same_terminal->restore_termios)
    same_terminal->saved = con.saved;
  close_terminal (same_terminal == nullptr);
}

void console_warn (const std::string &text)
{
  std::string line = "rolvan: " + text + "\n";
  [[maybe_unused]] ssize_t n = ::write (2, line.data (), line.size ());
}

void console_end ()
{
  // A program that ends before any line was known (a start-up error) shows
  // its last screen all the same; no key is read on the way.
  console_take_terminal ();
  if (!con.active)
    return;
  if (!con.hung_up && !con.suspended) {
    // A terminal that does not take the screens gets its modes back only.
    send_output_within (end_wait_ms);
    bool taking = con.out.empty ();
    if (taking) {
      check_size ();
      draw (true);
      curs_set (1);
      endwin ();
      collect_output ();
      send_output_within (end_wait_ms);
    }
    if (con.saved_ok)
      ::tcsetattr (con.fd, TCSANOW, &con.saved);
    if (taking && con.alternate_screen)
      print_last_page ();
  }
  con.active = false;
}

// A burst of changes is shown in one update: at the next wait, or once the
// oldest change not yet shown is 30 ms old.
void console_page_changed ()
{
  if (!drawing ())
    return;
  uint64_t now = host_monotonic_ms ();
  if (con.changed_since == 0)
    con.changed_since = now;
  else if (now - con.changed_since >= update_interval_ms)
    console_flush ();
}

// While the terminal has not taken the last screen, newer ones are not drawn;
// the latest is drawn once it has.
void console_flush ()
{
  if (!drawing ())
    return;
  send_output ();
  if (!con.out.empty ())
    return;
  con.changed_since = 0;
  check_size ();
  int rows = con.page->rows ();
  int x, y;
  bool hidden;
  con.page->cursor (x, y, hidden);
  if (con.shown_valid && con.shown_rows == rows && con.shown_x == x && con.shown_y == y &&
      con.shown_hidden == hidden &&
      std::memcmp (con.shown.data (), con.page->cells (), con.page->columns * rows * 2) == 0)
    return;
  draw ();
}

void console_bell ()
{
  if (con.pending)
    con.bells_waiting = std::min (con.bells_waiting + 1, 3);
  if (!drawing ())
    return;
  beep ();
  collect_output ();
  send_output ();
}

bool console_has_keyboard ()
{
  return (con.active || con.pending) && !con.hung_up;
}

bool console_guard_shown ()
{
  return (con.active || con.pending) && !con.hung_up && !con.suspended;
}

void console_read_keys ()
{
  console_take_terminal ();
  if (con.active && !con.hung_up && !con.suspended) {
    pollfd p {con.fd, POLLIN, 0};
    if (::poll (&p, 1, 0) > 0)
      read_terminal ();
    finish_pending_key ();
  }
}

int console_input_fd ()
{
  return con.active && !con.hung_up && !con.suspended ? con.fd : -1;
}

bool console_output_waiting ()
{
  return drawing () && !con.out.empty ();
}

int console_input_wait_ms ()
{
  if (con.keys == nullptr || !con.keys->pending ())
    return -1;
  uint64_t waited = host_monotonic_ms () - con.last_byte;
  return waited >= esc_wait_ms ? 0 : static_cast<int> (esc_wait_ms - waited);
}

void console_input_ready (bool readable)
{
  if (!con.active || con.hung_up || con.suspended)
    return;
  if (readable)
    read_terminal ();
  finish_pending_key ();
  if (drawing ())
    console_flush ();
}

bool console_show_message (const std::string &message)
{
  if (con.fd < 0 || con.hung_up)
    return false;
  con.out += message + "\n";
  send_output_within (end_wait_ms);
  return con.out.empty ();
}

bool console_gone ()
{
  return con.hung_up || signals_stop_received ();
}

int console_terminal_fd ()
{
  return con.active && !con.hung_up ? con.fd : -1;
}

// The child gets the terminal in its normal modes, blocking again, once it
// has taken the screen as it is.
void console_suspend ()
{
  if (!drawing ())
    return;
  send_output_within (end_wait_ms);
  draw ();
  curs_set (1);
  endwin ();
  collect_output ();
  send_output_within (end_wait_ms);
  if (con.saved_ok)
    ::tcsetattr (con.fd, TCSANOW, &con.saved);
  ::fcntl (con.fd, F_SETFL, ::fcntl (con.fd, F_GETFL) & ~O_NONBLOCK);
  con.suspended = true;
}

void console_resume ()
{
  if (!con.active || !con.suspended)
    return;
  con.suspended = false;
  if (con.saved_ok)
    ::tcsetattr (con.fd, TCSANOW, &con.program_modes);
  ::fcntl (con.fd, F_SETFL, ::fcntl (con.fd, F_GETFL) | O_NONBLOCK);
  reset_prog_mode ();
  clearok (curscr, TRUE);
  con.shown_valid = false;
  con.keys->reset ();
  console_flush ();
}
