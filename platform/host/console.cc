// The console: the page the model registers shown through ncursesw on a
// terminal (the controlling terminal, or the device ROLVAN_CONSOLE names)
// with code page 437 glyphs and its colours, and the bytes typed there handed
// to the model's key sink. With "none" the page stays in memory and no key
// ever arrives. The terminal is put back as it was at every end.
#define NCURSES_WIDECHAR 1

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/cp437.h"
#include "platform/host/host.h"

namespace {

constexpr int update_interval_ms = 30;
constexpr int esc_wait_ms = 60;

struct console_state {
  bool active = false;      // ncurses runs on the terminal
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

// The device number of the process's controlling terminal (0 when none),
// from the tty_nr field of /proc/self/stat.
dev_t controlling_terminal ()
{
  std::ifstream in ("/proc/self/stat");
  std::stringstream s;
  s << in.rdbuf ();
  std::string stat = s.str ();
  std::size_t close = stat.rfind (')');
  if (close == std::string::npos)
    return 0;
  std::istringstream fields (stat.substr (close + 1));
  std::string state;
  long ppid, pgrp, session, tty_nr = 0;
  if (!(fields >> state >> ppid >> pgrp >> session >> tty_nr) || tty_nr == 0)
    return 0;
  unsigned major_nr = (tty_nr >> 8) & 0xfff;
  unsigned minor_nr = (tty_nr & 0xff) | ((tty_nr >> 12) & 0xfff00);
  return makedev (major_nr, minor_nr);
}

bool is_device (const struct stat &st, dev_t dev)
{
  return S_ISCHR (st.st_mode) && st.st_rdev == dev;
}

// True when a COM n setting puts the caller's line on the controlling
// terminal: "stdio" with standard input or output on it, or its device.
bool terminal_is_callers_line ()
{
  dev_t tty = controlling_terminal ();
  if (tty == 0)
    return false;
  for (int n = 1; n <= 9; n++) {
    std::string value;
    if (!host_getenv ("ROLVAN_COM" + std::to_string (n), &value))
      continue;
    value = value.substr (0, value.find (','));
    struct stat st;
    if (value == "stdio") {
      for (int fd = 0; fd <= 1; fd++)
        if (::fstat (fd, &st) == 0 && is_device (st, tty))
          return true;
    } else if (value == "/dev/tty") {
      return true;
    } else if (!value.empty () && value[0] == '/' && ::stat (value.c_str (), &st) == 0 && is_device (st, tty)) {
      return true;
    }
  }
  return false;
}

void warn (const std::string &text)
{
  std::string line = "rolvan: " + text + "\n";
  [[maybe_unused]] ssize_t n = ::write (2, line.data (), line.size ());
}

// The terminal device the console uses; false for "none".
bool console_device (std::string &device)
{
  std::string value;
  bool set = host_getenv ("ROLVAN_CONSOLE", &value);
  if (set && value == "none")
    return false;
  if (set && !value.empty () && value != "tty") {
    device = value;
    return true;
  }
  int fd = ::open ("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (set && value == "tty")
      warn ("console tty: no controlling terminal; the local screen is not shown");
    return false;
  }
  ::close (fd);
  // The caller's line is never the sysop's console, even when asked for.
  if (terminal_is_callers_line ()) {
    if (set && value == "tty")
      warn ("console tty: the terminal is the caller's line; the local screen is not shown");
    return false;
  }
  device = "/dev/tty";
  return true;
}

// Starts ncurses on the terminal: with TERM's type, else a plain xterm.
SCREEN *start_screen (FILE *out, FILE *in)
{
  const char *names[] = {std::getenv ("TERM"), "xterm", "vt100"};
  for (const char *name : names) {
    if (name == nullptr || *name == '\0')
      continue;
    if (SCREEN *screen = newterm (name, out, in))
      return screen;
  }
  return nullptr;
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

// Draws the page and the cursor; only what differs reaches the terminal.
void draw ()
{
  const int columns = con.page->columns;
  int rows = con.page->rows ();
  int lines = LINES, cols = COLS;
  bool small = lines < rows || cols < columns;
  int show_rows = small ? std::min (rows, std::max (lines - 1, 0)) : rows;
  int show_cols = std::min (cols, columns);
  bool full = !con.shown_valid || con.shown_rows != rows;
  if (full)
    erase ();
  const uint8_t *page = con.page->cells ();
  for (int y = 0; y < show_rows; y++) {
    for (int x = 0; x < show_cols; x++) {
      int i = (y * columns + x) * 2;
      const uint8_t *c = &page[i];
      if (!full && c[0] == con.shown[i] && c[1] == con.shown[i + 1])
        continue;
      wchar_t wch[2] = {static_cast<wchar_t> (cp437_to_unicode (c[0])), L'\0'};
      short pair;
      attr_t a = cell_attributes (c[1], pair);
      cchar_t cc;
      setcchar (&cc, wch, a, pair, nullptr);
      mvwadd_wch (stdscr, y, x, &cc);
    }
  }
  if (small && lines > 0 && full) {
    std::string note = "[terminal " + std::to_string (cols) + "x" + std::to_string (lines) +
                       ": top-left part of the " + std::to_string (columns) + "x" +
                       std::to_string (rows) + " screen]";
    move (lines - 1, 0);
    clrtoeol ();
    attrset (A_REVERSE);
    mvaddnstr (lines - 1, 0, note.c_str (), cols - 1);
    attrset (A_NORMAL);
  }
  int cursor_x, cursor_y;
  bool cursor_hidden;
  con.page->cursor (cursor_x, cursor_y, cursor_hidden);
  int cx = cursor_x - 1, cy = cursor_y - 1;
  bool hidden = cursor_hidden || cx >= show_cols || cy >= show_rows;
  curs_set (hidden ? 0 : 1);
  if (!hidden)
    move (cy, cx);
  refresh ();

  std::memcpy (con.shown.data (), page, con.shown.size ());
  con.shown_valid = true;
  con.shown_rows = rows;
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
    for (int x = 0; x < end; x++) {
      uint32_t u = cp437_to_unicode (page[(y * columns + x) * 2]);
      if (u < 0x80) {
        lines[y] += static_cast<char> (u);
      } else if (u < 0x800) {
        lines[y] += static_cast<char> (0xc0 | (u >> 6));
        lines[y] += static_cast<char> (0x80 | (u & 0x3f));
      } else {
        lines[y] += static_cast<char> (0xe0 | (u >> 12));
        lines[y] += static_cast<char> (0x80 | ((u >> 6) & 0x3f));
        lines[y] += static_cast<char> (0x80 | (u & 0x3f));
      }
    }
    if (end > 0)
      last = y;
  }
  for (int y = 0; y <= last; y++)
    out += lines[y] + "\n";
  std::size_t done = 0;
  while (done < out.size ()) {
    ssize_t n = ::write (con.fd, out.data () + done, out.size () - done);
    if (n <= 0)
      break;
    done += static_cast<std::size_t> (n);
  }
}

}  // namespace

void console_start (const console_page_source &page, const console_key_sink &keys)
{
  signals_install ();
  if (con.active)
    return;
  con.page = &page;
  con.keys = &keys;
  con.shown.assign (static_cast<std::size_t> (page.columns) * page.max_rows * 2, 0);
  std::string device;
  if (!console_device (device))
    return;
  int fd = ::open (device.c_str (), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    warn ("console " + device + ": " + std::strerror (errno) + "; the local screen is not shown");
    return;
  }
  if (!::isatty (fd)) {
    warn ("console " + device + " is not a terminal; the local screen is not shown");
    ::close (fd);
    return;
  }
  std::setlocale (LC_CTYPE, "");
  if (std::strcmp (::nl_langinfo (CODESET), "UTF-8") != 0)
    std::setlocale (LC_CTYPE, "C.UTF-8");
  con.saved_ok = ::tcgetattr (fd, &con.saved) == 0;
  FILE *out = ::fdopen (fd, "w");
  FILE *in = ::fdopen (fd, "r");
  con.screen = out && in ? start_screen (out, in) : nullptr;
  if (con.screen == nullptr) {
    warn ("console " + device + ": unknown terminal type; the local screen is not shown");
    return;
  }
  con.fd = fd;
  con.active = true;
  set_term (con.screen);
  const char *rmcup = tigetstr (const_cast<char *> ("rmcup"));
  con.alternate_screen = rmcup != nullptr && rmcup != reinterpret_cast<char *> (-1) && *rmcup != '\0';
  if (device == "/dev/tty")
    cbreak ();
  else
    raw ();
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
  con.lines = LINES;
  con.cols = COLS;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    ::signal (sig, restore_modes_on_crash);
  std::set_terminate (on_terminate);
  draw ();
}

void console_end ()
{
  if (!con.active)
    return;
  if (!con.hung_up && !con.suspended) {
    check_size ();
    draw ();
    curs_set (1);
    endwin ();
    if (con.saved_ok)
      ::tcsetattr (con.fd, TCSADRAIN, &con.saved);
    if (con.alternate_screen)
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

void console_flush ()
{
  if (!drawing ())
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
  if (drawing ())
    beep ();
}

bool console_has_keyboard ()
{
  return con.active && !con.hung_up;
}

void console_read_keys ()
{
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
  std::string line = message + "\n";
  return ::write (con.fd, line.data (), line.size ()) == static_cast<ssize_t> (line.size ());
}

bool console_gone ()
{
  return con.hung_up || signals_stop_received ();
}

int console_terminal_fd ()
{
  return con.active && !con.hung_up ? con.fd : -1;
}

void console_suspend ()
{
  if (!drawing ())
    return;
  draw ();
  curs_set (1);
  endwin ();
  con.suspended = true;
}

void console_resume ()
{
  if (!con.active || !con.suspended)
    return;
  con.suspended = false;
  reset_prog_mode ();
  clearok (curscr, TRUE);
  con.shown_valid = false;
  con.keys->reset ();
  console_flush ();
}
