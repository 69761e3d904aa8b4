// The end-to-end harness: pseudo-terminals, a child process, a reader thread
// that feeds libvterm screens, and the caller's code-page-437 adapter.
#include "tests/e2e/harness.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <iterator>
#include <ostream>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <gtest/gtest.h>
#include <vterm.h>

namespace fs = std::filesystem;

namespace e2e {

// ---------------------------------------------------------------- code page 437

static const uint16_t cp437_table[256] = {
  0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
  0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
  0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
  0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
  0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
  0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
  0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
  0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
  0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
  0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
  0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
  0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
  0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
  0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
  0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
  0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
  0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
  0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
  0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
  0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
  0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
  0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Other spellings terminals and fonts use for a few of the glyphs above.
static const std::pair<uint32_t, uint8_t> cp437_alternatives[] = {
  {0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}, {0x03D5, 0xED},
  {0x2205, 0xED}, {0x2208, 0xEE}, {0x2219, 0xF9}, {0x22C5, 0xFA},
  {0x25A1, 0xFE}, {0x2302, 0x7F}, {0x0000, 0x20},
};

// Indexing needs no range check, since a uint8_t cannot exceed the table's 256 entries. Code 0
// gives 0, which is not printable: cp437_to_utf8() puts a blank in its place and bbs_adapt() drops
// NUL before it gets here.
uint32_t cp437_to_unicode (uint8_t ch)
{
  return cp437_table[ch];
}

// Returns 0 when code page 437 has no such character, so slot 0 of the table is passed over in the
// search. The exact table goes before the other spellings: U+00B5 is found at 0xE6 directly,
// U+03BC gets the same 0xE6 from the second list, and an empty cell's code point 0 becomes 0x20.
uint8_t unicode_to_cp437 (uint32_t u)
{
  if (u >= 0x20 && u < 0x7F)
    return static_cast<uint8_t> (u);
  for (int i = 0; i < 256; i++)
    if (cp437_table[i] == u && i != 0)
      return static_cast<uint8_t> (i);
  for (auto [alt, ch] : cp437_alternatives)
    if (alt == u)
      return ch;
  return 0;
}

// Appends the UTF-8 form of a code point.
static void put_utf8 (std::string &out, uint32_t u)
{
  if (u < 0x80) {
    out += static_cast<char> (u);
  } else if (u < 0x800) {
    out += static_cast<char> (0xC0 | (u >> 6));
    out += static_cast<char> (0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    // For example U+2588, the full block: 0x2588 >> 12 is 2, giving E2; the middle six bits are
    // 0x16, giving 96; the low six are 8, giving 88.
    out += static_cast<char> (0xE0 | (u >> 12));
    out += static_cast<char> (0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char> (0x80 | (u & 0x3F));
  } else {
    out += static_cast<char> (0xF0 | (u >> 18));
    out += static_cast<char> (0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char> (0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char> (0x80 | (u & 0x3F));
  }
}

// Gives expected texts the same form as text_at() and row_text(), so that the two can be compared
// as UTF-8. A NUL becomes a blank, as an empty cell does in screen().
std::string cp437_to_utf8 (std::string_view text)
{
  std::string out;
  for (unsigned char c : text)
    put_utf8 (out, c == 0 ? ' ' : cp437_to_unicode (c));
  return out;
}

// ---------------------------------------------------------------- screens

const cell_t &screen_t::cell (int row, int col) const
{
  if (row < 1 || row > rows || col < 1 || col > cols)
    throw std::out_of_range ("cell " + std::to_string (row) + "," + std::to_string (col));
  return cells[(row - 1) * cols + (col - 1)];
}

// Cuts the text off at the right edge instead of going on to the next row. A row off the screen or
// a column below 1 still throws, through cell(), once a character is to be read.
std::string screen_t::text_at (int row, int col, int len) const
{
  std::string out;
  for (int c = col; c < col + len && c <= cols; c++)
    put_utf8 (out, cell (row, c).unicode);
  return out;
}

// Trailing blanks go whatever their background colour is; colour_runs() is the one that keeps
// coloured blanks. An empty row gives an empty string, since last falls to 0.
std::string screen_t::row_text (int row) const
{
  int last = cols;
  while (last > 0 && cell (row, last).unicode == ' ')
    last--;
  return text_at (row, 1, last);
}

std::string screen_t::text () const
{
  std::string out;
  for (int r = 1; r <= rows; r++)
    out += row_text (r) + "\n";
  return out;
}

bool screen_t::contains (std::string_view t) const
{
  return find_row (t) != 0;
}

// Returns the first row that holds the text, counted from 1, so that 0 is free to mean none, which
// contains() relies on. Each row is searched by itself, so a text that wraps from one row to the
// next is not found.
int screen_t::find_row (std::string_view t) const
{
  // Whole rows, so that a text may end in blanks ("Press ENTER: ").
  for (int r = 1; r <= rows; r++)
    if (text_at (r, 1, cols).find (t) != std::string::npos)
      return r;
  return 0;
}

// Writes a row as text with a mark wherever the visible colour changes: "AB" in colour 7 and then
// "C" in 15 on 1 gives "{7}AB{15,1}C". Background 0 is left out of the mark. Trailing blanks are
// dropped only while their background is 0, since a coloured bar can be seen.
std::string screen_t::colour_runs (int row) const
{
  int last = cols;
  while (last > 0 && cell (row, last).unicode == ' ' && cell (row, last).bg == 0)
    last--;
  std::string out;
  // No cell has foreground -1, so the first cell that is not a blank on background 0 always opens
  // a run.
  int fg = -1, bg = 0;
  for (int c = 1; c <= last; c++) {
    const cell_t &k = cell (row, c);
    bool blank = k.unicode == ' ';
    // The foreground of a blank cannot be seen, so a blank on the current background goes on with
    // the run even when its foreground differs. Without this, words of one colour could be split
    // at the blanks between them.
    if (!(blank && k.bg == bg) && (k.fg != fg || k.bg != bg)) {
      fg = k.fg;
      bg = k.bg;
      out += "{" + std::to_string (fg);
      if (bg != 0)
        out += "," + std::to_string (bg);
      out += "}";
    }
    put_utf8 (out, k.unicode);
  }
  return out;
}

// ---------------------------------------------------------------- terminal

struct terminal_t::impl_t {
  VTerm *vt = nullptr;
  VTermScreen *vs = nullptr;
  int rows = 25, cols = 80;
  int default_fg = 7, default_bg = 0;  // the terminal's own colours, as PC colours
  // Bytes that libvterm wants sent to the program: its answers to queries and the codes of keys
  // pressed. They gather here until take_output() fetches them.
  std::string output;
  bool cursor_visible = true;
  // Counted from 0 as libvterm does; screen() adds 1 to both parts.
  VTermPos cursor {0, 0};
};

// libvterm's screen callbacks, kept on the terminal they belong to.
struct terminal_callbacks {
  static int damage (VTermRect, void *user)
  {
    // Only marks the screen as changed. The copying waits for snapshot(), so one write that
    // damages many cells costs one comparison.
    static_cast<terminal_t *> (user)->dirty_ = true;
    return 1;
  }
  // Leaves dirty_ alone, so a cursor move by itself puts no new screen in the history. screen()
  // still reports the new position, because it reads it from impl_.
  static int movecursor (VTermPos pos, VTermPos, int visible, void *user)
  {
    auto *t = static_cast<terminal_t *> (user);
    t->impl_->cursor = pos;
    t->impl_->cursor_visible = visible != 0;
    return 1;
  }
  static int settermprop (VTermProp prop, VTermValue *val, void *user)
  {
    auto *t = static_cast<terminal_t *> (user);
    if (prop == VTERM_PROP_CURSORVISIBLE)
      t->impl_->cursor_visible = val->boolean != 0;
    return 1;
  }
  static int bell (void *user)
  {
    static_cast<terminal_t *> (user)->bells_++;
    return 1;
  }
  // Receives a line as it scrolls off the top, which may happen in the middle of one write, before
  // a snapshot has caught it. Trailing blanks are cut, so a search in the scrollback must not end
  // in blanks, unlike one with find_row().
  static int sb_pushline (int cols, const VTermScreenCell *cells, void *user)
  {
    auto *t = static_cast<terminal_t *> (user);
    std::string line;
    for (int i = 0; i < cols; i++)
      put_utf8 (line, cells[i].chars[0] == 0 ? ' ' : cells[i].chars[0]);
    while (!line.empty () && line.back () == ' ')
      line.pop_back ();
    t->scrollback_.push_back (line);
    t->dirty_ = true;
    return 1;
  }
};

// The entries go by position and must keep the order of libvterm's struct. With no callback for
// moved rectangles, libvterm reports a scroll as damage, which is what sets dirty_.
static const VTermScreenCallbacks screen_callbacks = {
  terminal_callbacks::damage, nullptr, terminal_callbacks::movecursor,
  terminal_callbacks::settermprop, terminal_callbacks::bell, nullptr,
  terminal_callbacks::sb_pushline, nullptr,
};

static void output_callback (const char *s, size_t len, void *user)
{
  static_cast<std::string *> (user)->append (s, len);
}

// libvterm keeps `this` and the address of impl_->output for its callbacks, so a terminal must
// stay where it was built. The callbacks are set before the reset, and the closing snapshot makes
// the blank screen the first one in the history.
terminal_t::terminal_t (int rows, int cols, bool bbs, bool light)
  : impl_ (new impl_t), bbs_ (bbs)
{
  impl_->rows = rows;
  impl_->cols = cols;
  impl_->vt = vterm_new (rows, cols);
  vterm_set_utf8 (impl_->vt, 1);
  // A light terminal has black on white as its defaults. libvterm is told in RGB, and colour_of()
  // then answers default cells with 0 and 7, so that tests see them as PC colours too.
  if (light) {
    VTermColor black, white;
    vterm_color_rgb (&black, 0, 0, 0);
    vterm_color_rgb (&white, 255, 255, 255);
    vterm_state_set_default_colors (vterm_obtain_state (impl_->vt), &black, &white);
    impl_->default_fg = 0;
    impl_->default_bg = 7;
  }
  vterm_output_set_callback (impl_->vt, output_callback, &impl_->output);
  impl_->vs = vterm_obtain_screen (impl_->vt);
  vterm_screen_enable_altscreen (impl_->vs, 1);
  vterm_screen_set_callbacks (impl_->vs, &screen_callbacks, this);
  vterm_screen_reset (impl_->vs, 1);
  dirty_ = true;
  snapshot ();
}

terminal_t::~terminal_t ()
{
  vterm_free (impl_->vt);
}

// Maps an ANSI colour index (red is 1, blue 4) onto the PC's (blue 1, red 4).
static int pc_colour (int ansi)
{
  // Swaps bits 0 and 2 and keeps green and the bright bit: ANSI 1 (red) becomes 4, 3 (yellow)
  // becomes 6 and 9 (bright red) becomes 12.
  return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2) | (ansi & 8);
}

// The PC colour of a libvterm colour; `fallback` for the default colour.
static int colour_of (const VTermScreen *vs, VTermColor col, bool fg, int fallback)
{
  // The default test comes first, since a default colour may also carry an index or RGB value, and
  // the terminal's own default must win over it.
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG (&col) : VTERM_COLOR_IS_DEFAULT_BG (&col))
    return fallback;
  if (VTERM_COLOR_IS_INDEXED (&col) && col.indexed.idx < 16)
    return pc_colour (col.indexed.idx);
  // Anything else: the nearest of the sixteen palette colours.
  vterm_screen_convert_color_to_rgb (vs, &col);
  // In ANSI order, as libvterm numbers its palette, so the winner still has to go through
  // pc_colour().
  static const int rgb[16][3] = {
    {0, 0, 0}, {224, 0, 0}, {0, 224, 0}, {224, 224, 0}, {0, 0, 224}, {224, 0, 224},
    {0, 224, 224}, {224, 224, 224}, {128, 128, 128}, {255, 64, 64}, {64, 255, 64},
    {255, 255, 64}, {64, 64, 255}, {255, 64, 255}, {64, 255, 255}, {255, 255, 255},
  };
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 16; i++) {
    long dr = col.rgb.red - rgb[i][0], dg = col.rgb.green - rgb[i][1], db = col.rgb.blue - rgb[i][2];
    long d = dr * dr + dg * dg + db * db;
    // The smallest sum of squared differences wins, and on a tie the lower index. Pure red (255,
    // 0, 0) is 31 * 31 = 961 away from entry 1 and 2 * 64 * 64 = 8192 from entry 9, so it counts
    // as ANSI 1, which is PC colour 4.
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return pc_colour (best);
}

// Builds a fresh copy of libvterm's cells with PC colours, so the result stays as it is while the
// terminal goes on. It reads live state; for a program's terminal the caller must hold the lock
// that the reader thread feeds it under.
screen_t terminal_t::screen () const
{
  screen_t s;
  s.rows = impl_->rows;
  s.cols = impl_->cols;
  s.cells.resize (s.rows * s.cols);
  for (int r = 0; r < s.rows; r++)
    for (int c = 0; c < s.cols; c++) {
      VTermScreenCell vc;
      vterm_screen_get_cell (impl_->vs, VTermPos {r, c}, &vc);
      cell_t &k = s.cells[r * s.cols + c];
      // A cell that was never written has code point 0 and counts as a blank, so searches and
      // comparisons need not tell the two apart.
      k.unicode = vc.chars[0] == 0 ? ' ' : vc.chars[0];
      k.ch = unicode_to_cp437 (k.unicode);
      int fg = colour_of (impl_->vs, vc.fg, true, impl_->default_fg);
      int bg = colour_of (impl_->vs, vc.bg, false, impl_->default_bg);
      // Reverse goes before bold, so that bold brightens the colour that ends up in front. Bold
      // adds 8 to a dark foreground only: 7 becomes 15, and 12 stays 12.
      if (vc.attrs.reverse)
        std::swap (fg, bg);
      if (vc.attrs.bold && fg < 8)
        fg += 8;
      k.fg = fg;
      k.bg = bg;
      k.blink = vc.attrs.blink;
    }
  s.cursor_row = impl_->cursor.row + 1;
  s.cursor_col = impl_->cursor.col + 1;
  s.cursor_visible = impl_->cursor_visible;
  return s;
}

// Leaves out the cursor's position, so that screens differing only there count as one. ch is not
// compared either, because it follows from unicode.
static bool same_cells (const screen_t &a, const screen_t &b)
{
  if (a.cells.size () != b.cells.size ())
    return false;
  for (size_t i = 0; i < a.cells.size (); i++) {
    const cell_t &x = a.cells[i], &y = b.cells[i];
    if (x.unicode != y.unicode || x.fg != y.fg || x.bg != y.bg || x.blink != y.blink)
      return false;
  }
  return a.cursor_visible == b.cursor_visible;
}

// Keeps the screen in the history when it differs from the last one kept.
void terminal_t::snapshot ()
{
  // libvterm may hold damage back and merge it; the flush makes it call damage() now, so that
  // dirty_ is right when it is tested on the next line.
  vterm_screen_flush_damage (impl_->vs);
  if (!dirty_)
    return;
  dirty_ = false;
  screen_t s = screen ();
  // An equal screen replaces the last one, which brings its cursor up to date, but keeps the older
  // time: `at` tells when this picture was first seen.
  if (!history_.empty () && same_cells (history_.back (), s)) {
    s.at = history_.back ().at;
    history_.back () = std::move (s);
    return;
  }
  s.at = std::chrono::steady_clock::now ();
  history_.push_back (std::move (s));
  // Drops the oldest 1000 in one go, so that the costly erase at the front is rare. dropped_ keeps
  // the numbering steady: screen number n of the whole run is at history_[n - dropped_], which
  // wait_for_seen() depends on. The limit must therefore not be below 999.
  if (history_.size () > history_limit) {
    history_.erase (history_.begin (), history_.begin () + 1000);
    dropped_ += 1000;
  }
}

// Feeds libvterm, keeping the screen as it was before every clear of the
// whole screen, so that a screen shown only briefly stays in the history.
void terminal_t::feed_vterm (std::string_view bytes)
{
  static const std::string_view clear = "\x1b[2J";
  size_t at = 0;
  while (at < bytes.size ()) {
    size_t next = bytes.find (clear, at);
    if (next == std::string_view::npos) {
      vterm_input_write (impl_->vt, bytes.data () + at, bytes.size () - at);
      break;
    }
    // What comes before the clear is fed and kept first, and only then the clear itself. Fed in
    // one piece, a screen drawn and cleared within the same read would leave no trace in the
    // history.
    vterm_input_write (impl_->vt, bytes.data () + at, next - at);
    snapshot ();
    vterm_input_write (impl_->vt, bytes.data () + next, clear.size ());
    at = next + clear.size ();
  }
  snapshot ();
}

void terminal_t::feed (std::string_view bytes)
{
  if (bbs_)
    feed_vterm (bbs_adapt (bytes, adapt_state_));
  else
    feed_vterm (bytes);
}

// Fetches and empties in one step, so no answer is sent twice.
std::string terminal_t::take_output ()
{
  std::string out;
  std::swap (out, impl_->output);
  return out;
}

void terminal_t::keyboard_key (int vterm_key, int vterm_mod)
{
  vterm_keyboard_key (impl_->vt, static_cast<VTermKey> (vterm_key), static_cast<VTermModifier> (vterm_mod));
}

void terminal_t::keyboard_char (uint32_t c, int vterm_mod)
{
  vterm_keyboard_unichar (impl_->vt, c, static_cast<VTermModifier> (vterm_mod));
}

// States of the adapter: plain text, after ESC, inside a control sequence.
enum { adapt_text, adapt_escape, adapt_csi };

// Turns a code-page-437 byte stream into the UTF-8 that libvterm is set to read, leaving escape
// sequences as they are. The state belongs to the caller and lasts between calls, since a read may
// end in the middle of a sequence.
std::string terminal_t::bbs_adapt (std::string_view bytes, int &state)
{
  std::string out;
  for (unsigned char b : bytes) {
    // The byte after ESC decides: "[" opens a control sequence, and another printable byte ends
    // the escape at once.
    if (state == adapt_escape && b < 0x80 && b >= 0x20) {
      out += static_cast<char> (b);
      state = b == '[' ? adapt_csi : adapt_text;
      continue;
    }
    // Bytes from 0x20 to 0x3F are parameters and keep the sequence open; one from 0x40 up is its
    // last. In ESC [1;31m the "1;31" stays inside and the "m" returns to plain text.
    if (state == adapt_csi && b >= 0x20 && b < 0x7F) {
      out += static_cast<char> (b);
      if (b >= 0x40)
        state = adapt_text;
      continue;
    }
    // A byte that cannot continue a sequence ends it and is shown as text.
    if (state != adapt_text && b != 27)
      state = adapt_text;
    switch (b) {
    case 0:
      break;  // a BBS terminal ignores NUL
    // Bell, backspace, tab, line feed and carriage return are carried out by the terminal,
    // although the code page also has glyphs for these codes.
    case 7: case 8: case 9: case 10: case 13:
      out += static_cast<char> (b);
      break;
    // A form feed clears the screen on a BBS terminal. It is written as the very clear that
    // feed_vterm() looks for, so the screen before it is kept in the history as well.
    case 12:
      out += "\x1b[2J\x1b[H";
      break;
    case 27:
      out += static_cast<char> (b);
      state = adapt_escape;
      break;
    default:
      if (b >= 0x20 && b < 0x7F)
        out += static_cast<char> (b);
      else
        put_utf8 (out, cp437_to_unicode (b));
    }
  }
  return out;
}

// ---------------------------------------------------------------- files

std::string door_program ()
{
  return ROLVAN_BIN;
}

std::string installer_program ()
{
  return ROLVAN_INSTALL_BIN;
}

std::string door_script_program ()
{
  return ROLVAN_DOOR_SCRIPT;
}

temp_dir_t::temp_dir_t () = default;

// Keeps the directory for a look afterwards when the current test has failed or ROLVAN_E2E_KEEP is
// set. There is no current test info outside a running test, hence the check for null.
temp_dir_t::~temp_dir_t ()
{
  const testing::TestInfo *info = testing::UnitTest::GetInstance ()->current_test_info ();
  bool failed = info && testing::Test::HasFailure ();
  if (failed || getenv ("ROLVAN_E2E_KEEP")) {
    fprintf (stderr, "e2e: kept the test directory %s\n", path ().c_str ());
    dir_.keep ();
  }
}

std::string temp_dir_t::path (std::string_view name) const
{
  return dir_.path (name);
}

// Makes the missing parent directories, so that a name like "node1/door.sys" works in a fresh
// directory. Binary mode keeps each CR LF as given. A file that cannot be opened throws here, so
// that the test does not go on without it.
void temp_dir_t::write (std::string_view name, std::string_view bytes) const
{
  fs::path p = path (name);
  fs::create_directories (p.parent_path ());
  std::ofstream f (p, std::ios::binary | std::ios::trunc);
  f.write (bytes.data (), bytes.size ());
  if (!f)
    throw std::runtime_error ("cannot write " + p.string ());
}

// No value means that the file could not be opened; an existing empty file gives an empty string.
std::optional<std::string> temp_dir_t::read (std::string_view name) const
{
  std::ifstream f (path (name), std::ios::binary);
  if (!f)
    return std::nullopt;
  return std::string (std::istreambuf_iterator<char> (f), std::istreambuf_iterator<char> ());
}

bool temp_dir_t::exists (std::string_view name) const
{
  return fs::exists (path (name));
}

// A file that is not there is no error: the error code is taken and ignored, where the other
// overload would throw.
void temp_dir_t::remove (std::string_view name) const
{
  std::error_code ec;
  fs::remove (path (name), ec);
}

// Lists the top level only, subdirectories by name included. The order in which a directory is
// read is unspecified, so the names are sorted to make them comparable.
std::vector<std::string> temp_dir_t::list () const
{
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator (path ()))
    names.push_back (e.path ().filename ().string ());
  std::sort (names.begin (), names.end ());
  return names;
}

void temp_dir_t::copy_demo () const
{
  fs::path demo = fs::path (ROLVAN_SOURCE_DIR) / "demo";
  int copied = 0;
  if (fs::is_directory (demo))
    for (const auto &e : fs::directory_iterator (demo)) {
      if (!e.is_regular_file () || e.path ().filename () == "README.md")
        continue;
      fs::copy_file (e.path (), fs::path (path ()) / e.path ().filename (),
                     fs::copy_options::overwrite_existing);
      copied++;
    }
  // Stops the test at its cause when the demo directory is missing or has nothing to copy;
  // otherwise the door would start in an empty directory and fail in some less clear way.
  if (copied == 0)
    throw std::runtime_error ("no demo files in " + demo.string ());
}

// ---------------------------------------------------------------- programs

std::string to_string (const exit_t &e)
{
  if (!e.ended)
    return "still running";
  if (e.signalled)
    return "killed by signal " + std::to_string (e.value) + " (" + strsignal (e.value) + ")";
  return "exit code " + std::to_string (e.value);
}

std::ostream &operator<< (std::ostream &o, const exit_t &e)
{
  return o << to_string (e);
}

// One side's terminal and the harness's end of it.
struct program_t::side_io_t {
  terminal_t term;
  int fd = -1;          // the harness's end: a pty master or a socket
  int slave = -1;       // a pty slave the harness keeps open (so the master never reads EIO)
  bool close_requested = false;
  bool reading = true;  // what the program sends is read
  std::string raw;      // every byte received
  unsigned long feeds = 0;  // reads fed to the terminal so far
  bool answers = true;  // what the terminal answers goes back to the program
  int answer_delay_ms = 0;  // ... this long after the terminal gave it
  std::string late;         // answers held back, and when they go
  std::chrono::steady_clock::time_point late_due;
  telnet_client_t telnet = telnet_client_t::none;
  int telnet_state = 0;     // 0 data, 1 after IAC, 2 after a verb, 3 in SB, 4 IAC in SB
  uint8_t telnet_verb = 0;
  int rows, cols;
  side_io_t (int rows_, int cols_, bool bbs) : term (rows_, cols_, bbs), rows (rows_), cols (cols_) {}

  // The caller's telnet client: what reaches the terminal of bytes from the
  // door; its own answers to reply.
  std::string telnet_take (std::string_view in, std::string &reply);
};

// Takes telnet commands out of the stream, byte by byte. telnet_state and telnet_verb live in
// side_io_t because a command may be split between two reads. Without a telnet client the bytes go
// through untouched.
std::string program_t::side_io_t::telnet_take (std::string_view in, std::string &reply)
{
  constexpr uint8_t iac = 255, do_ = 253, will = 251, wont = 252, sb = 250, se = 240, naws = 31;
  if (telnet == telnet_client_t::none)
    return std::string (in);
  std::string data;
  for (char ch : in) {
    uint8_t b = static_cast<uint8_t> (ch);
    switch (telnet_state) {
    case 0:
      if (b == iac)
        telnet_state = 1;
      else
        data.push_back (ch);
      break;
    case 1:
      // IAC twice stands for one data byte 255.
      if (b == iac)
        data.push_back (ch);
      telnet_verb = b;
      // Verbs 251 to 254 are followed by an option byte, 250 opens a subnegotiation that runs to
      // IAC SE, and any other command is complete in itself.
      telnet_state = b == iac ? 0 : b >= will ? 2 : b == sb ? 3 : 0;
      break;
    case 2:
      // A request for the window size is agreed to and answered at once, columns before rows and
      // the high byte first: 80 by 25 is sent as 0, 80, 0, 25 between IAC SB NAWS and IAC SE. A
      // client without the feature refuses with WONT. Requests for other options get no answer.
      if (telnet_verb == do_ && b == naws && telnet == telnet_client_t::naws) {
        reply += std::string {char (iac), char (will), char (naws), char (iac), char (sb), char (naws)};
        for (int v : {cols >> 8, cols & 255, rows >> 8, rows & 255}) {
          reply.push_back (char (v));
          // A size byte of 255 has to be doubled, or the other end would take it for the start of
          // a command.
          if (v == iac)
            reply.push_back (char (iac));
        }
        reply += std::string {char (iac), char (se)};
      } else if (telnet_verb == do_ && b == naws) {
        reply += std::string {char (iac), char (wont), char (naws)};
      }
      telnet_state = 0;
      break;
    case 3:
      telnet_state = b == iac ? 4 : 3;
      break;
    case 4:
      // Only IAC SE ends the subnegotiation; after an IAC with any other byte the skipping goes
      // on.
      telnet_state = b == se ? 0 : 3;
      break;
    }
  }
  return data;
}

// The libfaketime library for LD_PRELOAD.
static std::string faketime_library ()
{
  static const char *patterns[] = {
    "/usr/lib/*/faketime/libfaketimeMT.so.1", "/usr/lib/faketime/libfaketimeMT.so.1",
    "/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
    "/usr/local/lib/faketime/libfaketimeMT.so.1",
  };
  for (const char *p : patterns) {
    glob_t g;
    if (glob (p, 0, nullptr, &g) == 0 && g.gl_pathc > 0) {
      std::string found = g.gl_pathv[0];
      globfree (&g);
      return found;
    }
    globfree (&g);
  }
  throw std::runtime_error ("libfaketime is not installed (Debian package faketime)");
}

// Replaces a value already there instead of adding a second one, since it is not certain which of
// two equal names a program would see. The later call wins.
static void set_env (std::vector<std::pair<std::string, std::string>> &env,
                     const std::string &name, const std::string &value)
{
  for (auto &[n, v] : env)
    if (n == name) {
      v = value;
      return;
    }
  env.emplace_back (name, value);
}

// The size is set when the pair is made, so the program finds it right at its first question. Both
// ends close on exec: a copy left open in some child would keep the other end from ever seeing the
// line end.
static void open_pty (int &master, int &slave, int rows, int cols)
{
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short> (rows);
  ws.ws_col = static_cast<unsigned short> (cols);
  if (openpty (&master, &slave, nullptr, nullptr, &ws) < 0)
    throw std::runtime_error ("openpty: " + std::string (strerror (errno)));
  fcntl (master, F_SETFD, FD_CLOEXEC);
  fcntl (slave, F_SETFD, FD_CLOEXEC);
}

// In a child with its own mount namespace: the directory read-only there.
static bool read_only_bind (const char *dir)
{
  return mount (dir, dir, nullptr, MS_BIND, nullptr) == 0
         && mount (nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Sets up the terminals, the environment and the pipes, forks, and starts the reader thread last,
// when the fields it uses are in place. From then on that thread closes the lines, and the state
// they share is used under lock_.
program_t::program_t (const temp_dir_t &dir, launch_t how)
{
  std::string program = how.program.empty () ? door_program () : how.program;
  // A write to a line the program has closed fails instead of ending the test.
  ::signal (SIGPIPE, SIG_IGN);
  if (how.line == line_t::stdio && how.console == console_t::tty)
    how.console = console_t::named;  // the controlling terminal is the caller's then

  // The environment is built from nothing, so that the tester's own settings cannot change a
  // result. Only the three variables below are passed on, and how.env, applied last, can override
  // any of these.
  std::vector<std::pair<std::string, std::string>> env = {
    {"PATH", "/usr/local/bin:/usr/bin:/bin"},
    {"HOME", dir.path ()},
    {"TERM", "xterm-256color"},
    {"LANG", "C.UTF-8"},
    {"LC_ALL", "C.UTF-8"},
  };
  for (const char *pass : {"TMPDIR", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char *v = getenv (pass))
      set_env (env, pass, v);

  // The console.
  if (how.console != console_t::none) {
    sides_[console].reset (new side_io_t (how.rows, how.cols, false));
    open_pty (sides_[console]->fd, sides_[console]->slave, how.rows, how.cols);
    console_slave_ = sides_[console]->slave;
    // The modes before the program starts, which terminal_restored() later compares with those it
    // left behind.
    tcgetattr (console_slave_, &start_modes_);
    if (how.console == console_t::named)
      set_env (env, "ROLVAN_CONSOLE", ttyname (console_slave_));
  } else {
    set_env (env, "ROLVAN_CONSOLE", "none");
  }

  // The caller's line.
  int child_line = -1;  // the program's end, when it inherits it
  if (how.line != line_t::none) {
    sides_[caller].reset (
        new side_io_t (how.rows, how.cols, how.caller_terminal != caller_terminal_t::xterm));
    side_io_t &c = *sides_[caller];
    c.answers = how.caller_terminal != caller_terminal_t::silent;
    c.answer_delay_ms = how.caller_terminal == caller_terminal_t::late ? 700 : 0;
    if (how.line == line_t::socket)
      c.telnet = how.caller_telnet;
    std::string name = "ROLVAN_COM" + std::to_string (how.com);
    if (how.line == line_t::socket) {
      int sv[2];
      // Both ends close on exec. The child gets its end by a dup2 onto socket_fd, which is the
      // number that the variable below tells it.
      if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) < 0)
        throw std::runtime_error ("socketpair: " + std::string (strerror (errno)));
      c.fd = sv[0];
      child_line = sv[1];
      set_env (env, name, "fd:" + std::to_string (how.socket_fd) + how.line_suffix);
    } else {
      open_pty (c.fd, c.slave, how.rows, how.cols);
      struct termios modes {};
      // B0 means that the test asks for no speed, and the pair then keeps the one it was made
      // with.
      if (how.line_speed != B0 && tcgetattr (c.slave, &modes) == 0) {
        cfsetispeed (&modes, how.line_speed);
        cfsetospeed (&modes, how.line_speed);
        tcsetattr (c.slave, TCSANOW, &modes);
      }
      if (how.line == line_t::pty)
        set_env (env, name, ttyname (c.slave) + how.line_suffix);
      else
        set_env (env, name, "stdio" + how.line_suffix);
      child_line = c.slave;
    }
  }

  if (!how.faketime.empty ()) {
    set_env (env, "LD_PRELOAD", faketime_library ());
    set_env (env, "FAKETIME", how.faketime);
    set_env (env, "FAKETIME_DONT_RESET", "1");
  } else if (!how.faketime_file.empty ()) {
    set_env (env, "LD_PRELOAD", faketime_library ());
    set_env (env, "FAKETIME_TIMESTAMP_FILE", how.faketime_file);
    // The call's time is read at every character written: the file only
    // once a second then.
    if (how.faketime_file_monotonic)
      set_env (env, "FAKETIME_CACHE_DURATION", "1");
    else
      set_env (env, "FAKETIME_NO_CACHE", "1");
    if (!how.faketime_file_monotonic)
      set_env (env, "FAKETIME_DONT_FAKE_MONOTONIC", "1");
    set_env (env, "FAKETIME_DONT_RESET", "1");
  }
  for (auto &[n, v] : how.env)
    set_env (env, n, v);

  // Captured stdout and stderr when they are not a terminal of the harness.
  int out_pipe[2] = {-1, -1};
  if (pipe2 (out_pipe, O_CLOEXEC) < 0)
    throw std::runtime_error ("pipe: " + std::string (strerror (errno)));
  output_fd_ = out_pipe[0];
  // Nonblocking, so that a wake-up cannot hang on a full pipe. One byte ends the reader's poll
  // before its 20 ms are over.
  if (pipe2 (wake_pipe_, O_CLOEXEC | O_NONBLOCK) < 0)
    throw std::runtime_error ("pipe: " + std::string (strerror (errno)));

  // Everything the child needs, made before the fork.
  std::vector<std::string> argv_s = {program};
  argv_s.insert (argv_s.end (), how.args.begin (), how.args.end ());
  // These pointers lead into the strings of argv_s, and those of envp into env_s, so neither
  // vector may change between here and execve. Building them in the child would need memory
  // allocation, which is not allowed after a fork in a process with threads.
  std::vector<char *> argv;
  for (auto &a : argv_s)
    argv.push_back (a.data ());
  argv.push_back (nullptr);
  std::vector<std::string> env_s;
  for (auto &[n, v] : env)
    env_s.push_back (n + "=" + v);
  std::vector<char *> envp;
  for (auto &e : env_s)
    envp.push_back (e.data ());
  envp.push_back (nullptr);
  std::string cwd = dir.path ();

  // With a console on the tty, the program has all three descriptors there. On stdio the caller's
  // line is its input and output, and only stderr goes to the pipe. Otherwise input is /dev/null
  // and both outputs are captured.
  int in_fd, out_fd, err_fd, ctty = -1;
  int null_fd = open ("/dev/null", O_RDWR | O_CLOEXEC);
  if (how.console == console_t::tty) {
    in_fd = out_fd = err_fd = ctty = console_slave_;
  } else if (how.line == line_t::stdio) {
    in_fd = out_fd = ctty = child_line;
    err_fd = out_pipe[1];
  } else {
    in_fd = null_fd;
    out_fd = err_fd = out_pipe[1];
  }
  int socket_target = how.line == line_t::socket ? how.socket_fd : -1;
  const test_support::system_log_socket *system_log = how.system_log;
  const bool read_only = how.read_only_directory;

  pid_ = fork ();
  if (pid_ < 0)
    throw std::runtime_error ("fork: " + std::string (strerror (errno)));
  if (pid_ == 0) {
    // Blocked and ignored signals survive an exec, and the harness itself ignores SIGPIPE. The
    // empty mask and the default handlers give the program a normal start. SIGKILL and SIGSTOP
    // cannot be changed.
    sigset_t all;
    sigemptyset (&all);
    sigprocmask (SIG_SETMASK, &all, nullptr);
    for (int s = 1; s < NSIG; s++)
      if (s != SIGKILL && s != SIGSTOP)
        ::signal (s, SIG_DFL);
    // A new session has no controlling terminal, and only its leader can take one with TIOCSCTTY
    // below.
    setsid ();
    // Out of the way of the numbers they go to.
    int in2 = fcntl (in_fd, F_DUPFD, 200), out2 = fcntl (out_fd, F_DUPFD, 200);
    int err2 = fcntl (err_fd, F_DUPFD, 200);
    int line2 = socket_target >= 0 ? fcntl (child_line, F_DUPFD, 200) : -1;
    // The sources are now numbers from 200 up, so writing 0, 1 and 2 cannot overwrite one that is
    // still to be copied. The copies made by dup2 do not close on exec, whatever the originals do.
    dup2 (in2, 0);
    dup2 (out2, 1);
    dup2 (err2, 2);
    if (line2 >= 0)
      dup2 (line2, socket_target);
    // Also closes the copies from 200 up, which F_DUPFD made without close-on-exec. A line left
    // open here would not be seen to end by the other side.
    for (int fd = 3; fd < 1024; fd++)
      if (fd != socket_target)
        close (fd);
    // In both cases that set ctty, the terminal is the one now on descriptor 0.
    if (ctty >= 0)
      ioctl (0, TIOCSCTTY, 0);
    // The read-only directory needs the child's own mount namespace, so it takes effect only
    // together with a system log socket. Failures end with 125 here, 126 for the directory and 127
    // for the program, so that wait_exit() tells them apart.
    if (system_log != nullptr
        && (!system_log->enter_in_child () || (read_only && !read_only_bind (cwd.c_str ())))) {
      const char msg[] = "e2e: no /dev/log of the test's own\n";
      if (write (2, msg, sizeof msg - 1) < 0)
        _exit (125);
      _exit (125);
    }
    // Must follow the bind: a working directory entered earlier would still lie on the old,
    // writable mount.
    if (chdir (cwd.c_str ()) < 0)
      _exit (126);
    execve (argv[0], argv.data (), envp.data ());
    const char msg[] = "e2e: cannot start the program\n";
    if (write (2, msg, sizeof msg - 1) < 0)
      _exit (127);
    // _exit, not exit: the child holds copies of the test's unwritten stdio buffers and exit
    // handlers, which must not run a second time.
    _exit (127);
  }
  // While the harness held this end itself, the output pipe could never read as ended. When the
  // console is a tty the program does not use the pipe at all, and it ends as soon as the exec
  // closes the child's copy.
  close (out_pipe[1]);
  close (null_fd);
  if (how.line == line_t::socket)
    close (child_line);
  thread_ = std::thread ([this] { reader (); });
}

// Kills a program that is still running, gives the reader up to 5 seconds to collect it, then
// stops the thread. The descriptors are closed only after the join, as the reader may be polling
// them until then.
program_t::~program_t ()
{
  {
    std::lock_guard<std::mutex> g (lock_);
    if (!exit_.ended && !ending_ && pid_ > 0)
      kill (pid_, SIGKILL);
  }
  {
    std::unique_lock<std::mutex> g (lock_);
    changed_.wait_for (g, std::chrono::seconds (5), [this] { return exit_.ended; });
    stop_ = true;
  }
  if (write (wake_pipe_[1], "x", 1) < 0) {
    // The reader sees stop_ at its next round anyway.
  }
  thread_.join ();
  // The reader stopped without having collected the child, so it is waited for here and no zombie
  // stays. After the join no other thread of the harness touches these fields, so no lock is
  // needed.
  if (!exit_.ended && !ending_ && pid_ > 0)
    waitpid (pid_, nullptr, 0);
  for (auto &s : sides_)
    if (s) {
      if (s->fd >= 0)
        close (s->fd);
      if (s->slave >= 0)
        close (s->slave);
    }
  for (int fd : {output_fd_, wake_pipe_[0], wake_pipe_[1]})
    if (fd >= 0)
      close (fd);
}

// Throws when a test uses a side that it did not ask for at the start. The pointer stays valid for
// the program's whole life, but the fields behind it are shared with the reader and need lock_.
program_t::side_io_t *program_t::io (side_t side) const
{
  side_io_t *s = sides_[side].get ();
  if (!s)
    throw std::logic_error (side == console ? "this program has no console" : "this program has no caller's line");
  return s;
}

// The reader thread: everything the program writes goes into the screens.
void program_t::reader ()
{
  char buf[65536];
  for (;;) {
    // Built anew each round, because lines close and sides stop being read as the test goes on.
    // which[i] tells whose descriptor fds[i] is.
    std::vector<pollfd> fds;
    std::vector<int> which;  // 0 console, 1 caller, 2 output, 3 wake
    {
      std::lock_guard<std::mutex> g (lock_);
      if (stop_)
        return;
      for (int s = 0; s < 2; s++) {
        side_io_t *io = sides_[s].get ();
        if (!io)
          continue;
        // Lines are closed here, before the poll and by this thread, so that a descriptor is not
        // closed, and its number perhaps given out again, while the poll is waiting on it.
        if (io->close_requested) {
          if (io->fd >= 0)
            close (io->fd);
          if (io->slave >= 0)
            close (io->slave);
          if (s == console)
            console_slave_ = -1;
          io->fd = -1;
          io->slave = -1;
          io->close_requested = false;
          changed_.notify_all ();
        }
        if (io->fd >= 0 && io->reading) {
          fds.push_back ({io->fd, POLLIN, 0});
          which.push_back (s);
        }
      }
      if (output_fd_ >= 0) {
        fds.push_back ({output_fd_, POLLIN, 0});
        which.push_back (2);
      }
      fds.push_back ({wake_pipe_[0], POLLIN, 0});
      which.push_back (3);
    }
    // Without the lock, so that tests can look and type meanwhile. The 20 ms limit matters too:
    // the program's end, late answers and the 5 second limit are noticed without any descriptor
    // being ready.
    int n = poll (fds.data (), fds.size (), 20);
    std::string answers[2];
    {
      std::lock_guard<std::mutex> g (lock_);
      for (size_t i = 0; n > 0 && i < fds.size (); i++) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
          continue;
        if (which[i] < 2 && !sides_[which[i]]->reading)
          continue;  // stopped since the poll began
        ssize_t r = read (fds[i].fd, buf, sizeof buf);
        // The byte has done its work by ending the poll; the requests themselves are found at the
        // top of the loop.
        if (which[i] == 3)
          continue;
        if (r > 0) {
          if (which[i] == 2) {
            output_.append (buf, r);
          } else {
            side_io_t *io = sides_[which[i]].get ();
            // Kept before the telnet commands are taken out and before the code page is converted,
            // so caller_bytes() is exactly what went over the line.
            if (which[i] == caller)
              io->raw.append (buf, r);
            std::string telnet_reply;
            io->term.feed (io->telnet_take (std::string_view (buf, r), telnet_reply));
            io->feeds++;
            answers[which[i]] = io->term.take_output ();
            // take_output() comes first even for a silent terminal, so that its answers are
            // dropped now and do not turn up later.
            if (!io->answers)
              answers[which[i]].clear ();
            if (io->answer_delay_ms > 0 && !answers[which[i]].empty ()) {
              // The delay counts from the first answer held back; those that follow before it is
              // over join it and go at the same time.
              if (io->late.empty ())
                io->late_due = std::chrono::steady_clock::now ()
                               + std::chrono::milliseconds (io->answer_delay_ms);
              io->late += answers[which[i]];
              answers[which[i]].clear ();
            }
            // The client's telnet answers go before the terminal's.
            answers[which[i]].insert (0, telnet_reply);
          }
        } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
          // End of the pipe or of the socket; a master that reads EIO has lost its slave.
          if (which[i] == 2) {
            close (output_fd_);
            output_fd_ = -1;
          } else {
            close (sides_[which[i]]->fd);
            sides_[which[i]]->fd = -1;
          }
        }
      }
      int status;
      // WNOHANG keeps the lock short. Once the child is collected its number may belong to another
      // process, so ending_ is also what stops signal() and the destructor from using pid_ again.
      if (!exit_.ended && !ending_ && pid_ > 0 && waitpid (pid_, &status, WNOHANG) == pid_) {
        // What the program wrote last can still be on its way to a master:
        // the harness lets go of its slaves, so a master reads EIO only
        // after the last byte.
        ending_ = true;
        ending_exit_ = WIFSIGNALED (status) ? exit_t::signal (WTERMSIG (status))
                                            : exit_t::code (WEXITSTATUS (status));
        // A process that the program left behind can hold a line open for long, so the wait for
        // the last byte has a limit.
        ending_until_ = std::chrono::steady_clock::now () + std::chrono::seconds (5);
        // The last chance to ask for the modes, since the slave is closed just below.
        // console_slave_ is the same descriptor as the console side's slave, so it is only
        // forgotten here and closed in the loop.
        if (console_slave_ >= 0)
          have_end_modes_ = tcgetattr (console_slave_, &end_modes_) == 0;
        console_slave_ = -1;
        for (auto &side : sides_)
          if (side && side->slave >= 0) {
            close (side->slave);
            side->slave = -1;
          }
      }
      if (ending_ && !exit_.ended) {
        bool all_read = output_fd_ < 0;
        for (auto &side : sides_)
          if (side && side->fd >= 0 && side->reading)  // a side not read waits for nothing
            all_read = false;
        // Only now do the waiting calls see the end, so a test that has waited for the exit can
        // rely on the screens and the output being complete, unless the time limit ran out.
        if (all_read || std::chrono::steady_clock::now () >= ending_until_)
          exit_ = ending_exit_;
      }
      for (int s = 0; s < 2; s++) {
        side_io_t *io = sides_[s].get ();
        if (io && !io->late.empty () && std::chrono::steady_clock::now () >= io->late_due) {
          answers[s] += io->late;
          io->late.clear ();
        }
      }
      changed_.notify_all ();
    }
    // Outside the locked block, because send() takes lock_ itself and a std::mutex cannot be
    // locked twice by one thread.
    for (int s = 0; s < 2; s++)
      if (!answers[s].empty ())
        send (static_cast<side_t> (s), answers[s]);
  }
}

// The moment a wait of this many seconds ends.
static std::chrono::steady_clock::time_point deadline_in (double seconds)
{
  return std::chrono::steady_clock::now ()
    + std::chrono::microseconds (static_cast<long long> (seconds * 1e6));
}

// Writes bytes to one side's line, all of them, without ever blocking: a
// line that takes nothing for the default deadline is an error.
void program_t::send (side_t side, std::string_view bytes)
{
  auto until = deadline_in (default_deadline);
  while (!bytes.empty ()) {
    int fd;
    {
      std::lock_guard<std::mutex> g (lock_);
      fd = io (side)->fd;
    }
    if (fd < 0)
      throw std::logic_error ("the line is closed");
    pollfd p {fd, POLLOUT, 0};
    int ready = poll (&p, 1, 20);
    {
      // The write under the lock: the reader closes the descriptor under it.
      std::lock_guard<std::mutex> g (lock_);
      // The reader may have closed the line during the poll; its number could by now mean
      // something else, so it is looked at again under the lock.
      if (io (side)->fd != fd)
        throw std::logic_error ("the line is closed");
      if (ready > 0 && (p.revents & POLLOUT)) {
        // A ready line may still have less room than there are bytes. A blocking write would then
        // wait with the lock held, while the reader could not take in the program's output, and
        // both could stand still. The old flags are put back after the write.
        int flags = fcntl (fd, F_GETFL);
        fcntl (fd, F_SETFL, flags | O_NONBLOCK);
        ssize_t w = write (fd, bytes.data (), bytes.size ());
        int error = errno;
        fcntl (fd, F_SETFL, flags);
        if (w > 0) {
          bytes.remove_prefix (w);
          // Progress starts the time anew, so a long text to a slow program is not an error as
          // long as some of it is taken.
          until = deadline_in (default_deadline);
          continue;
        }
        if (w < 0 && error != EAGAIN && error != EINTR)
          throw std::runtime_error ("write: " + std::string (strerror (error)));
      }
    }
    if (std::chrono::steady_clock::now () > until)
      throw std::runtime_error ("the program has taken no input for " + std::to_string (default_deadline) + " s");
  }
}

void program_t::type (side_t side, std::string_view bytes)
{
  send (side, bytes);
}

// Unlike send(), does not treat a line that stops taking bytes as an error: it returns how many
// went through by the end of the time, 0 for a closed line. It also stops early when the program
// ends or a write fails.
size_t program_t::offer (side_t side, std::string_view bytes, double seconds)
{
  int fd;
  {
    std::lock_guard<std::mutex> g (lock_);
    fd = io (side)->fd;
  }
  if (fd < 0)
    return 0;
  auto until = std::chrono::steady_clock::now ()
    + std::chrono::microseconds (static_cast<long long> (seconds * 1e6));
  size_t sent = 0;
  while (sent < bytes.size () && std::chrono::steady_clock::now () < until) {
    pollfd p {fd, POLLOUT, 0};
    int ready = poll (&p, 1, 20);
    // The write under the lock: the reader closes the descriptor under it.
    std::lock_guard<std::mutex> g (lock_);
    if (exit_.ended || io (side)->fd != fd)
      break;
    if (ready <= 0 || !(p.revents & POLLOUT))
      continue;
    int flags = fcntl (fd, F_GETFL);
    fcntl (fd, F_SETFL, flags | O_NONBLOCK);
    ssize_t w = write (fd, bytes.data () + sent, std::min<size_t> (bytes.size () - sent, 65536));
    int error = errno;
    fcntl (fd, F_SETFL, flags);
    if (w > 0)
      sent += static_cast<size_t> (w);
    else if (w < 0 && error != EAGAIN && error != EINTR)
      break;
  }
  return sent;
}

// The libvterm key of a named key.
static int vterm_key_of (key_t k)
{
  switch (k) {
  case key_t::enter: return VTERM_KEY_ENTER;
  case key_t::escape: return VTERM_KEY_ESCAPE;
  case key_t::backspace: return VTERM_KEY_BACKSPACE;
  case key_t::tab: return VTERM_KEY_TAB;
  case key_t::up: return VTERM_KEY_UP;
  case key_t::down: return VTERM_KEY_DOWN;
  case key_t::left: return VTERM_KEY_LEFT;
  case key_t::right: return VTERM_KEY_RIGHT;
  case key_t::home: return VTERM_KEY_HOME;
  case key_t::end: return VTERM_KEY_END;
  case key_t::page_up: return VTERM_KEY_PAGEUP;
  case key_t::page_down: return VTERM_KEY_PAGEDOWN;
  case key_t::insert: return VTERM_KEY_INS;
  case key_t::del: return VTERM_KEY_DEL;
  // The function keys must follow one another in key_t: f1 gives 1 and f10 gives 10.
  default: return VTERM_KEY_FUNCTION (static_cast<int> (k) - static_cast<int> (key_t::f1) + 1);
  }
}

// What an ANSI BBS terminal sends for a named key.
static std::string ansi_key (key_t k)
{
  // Indexed by the value of key_t, so the order here must be that of the enumeration, from enter
  // to f10.
  static const char *codes[] = {
    "\r", "\x1b", "\b", "\t", "\x1b[A", "\x1b[B", "\x1b[D", "\x1b[C",
    "\x1b[H", "\x1b[K", "\x1b[V", "\x1b[U", "\x1b[@", "\x7f",
    "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1bOt", "\x1bOu", "\x1bOv", "\x1bOl",
    "\x1bOw", "\x1bOx",
  };
  return codes[static_cast<int> (k)];
}

// A console key is encoded by libvterm, since its code can depend on modes that the program has
// set, such as application cursor keys. The caller's terminal sends fixed codes. The bytes are
// fetched under the lock and sent after it is released, as send() locks too.
void program_t::key (side_t side, key_t k)
{
  std::string bytes;
  {
    std::lock_guard<std::mutex> g (lock_);
    side_io_t *s = io (side);
    if (side == console) {
      s->term.keyboard_key (vterm_key_of (k), VTERM_MOD_NONE);
      bytes = s->term.take_output ();
    } else {
      bytes = ansi_key (k);
    }
  }
  send (side, bytes);
}

void program_t::alt (side_t side, char letter)
{
  std::string bytes;
  {
    std::lock_guard<std::mutex> g (lock_);
    side_io_t *s = io (side);
    if (side == console) {
      s->term.keyboard_char (static_cast<unsigned char> (letter), VTERM_MOD_ALT);
      bytes = s->term.take_output ();
    } else {
      bytes = std::string ("\x1b") + letter;
    }
  }
  send (side, bytes);
}

// Asks the reader thread to close one side's end and waits until it has.
static void close_side (std::mutex &lock, std::condition_variable &changed, int wake_fd,
                        bool &requested, const int &fd)
{
  std::unique_lock<std::mutex> g (lock);
  requested = true;
  if (write (wake_fd, "x", 1) < 0) {
    // The reader closes it at its next round anyway.
  }
  changed.wait_for (g, std::chrono::seconds (5), [&] { return fd < 0; });
}

void program_t::hang_up ()
{
  side_io_t *s = io (caller);
  close_side (lock_, changed_, wake_pipe_[1], s->close_requested, s->fd);
}

// The program's output then piles up in the line until its writes no longer go through. The lock
// makes this take effect at once, even for a poll already begun, because the reader tests the flag
// again before it reads.
void program_t::stop_reading (side_t side)
{
  std::lock_guard<std::mutex> g (lock_);
  io (side)->reading = false;
}

void program_t::close_console ()
{
  side_io_t *s = io (console);
  close_side (lock_, changed_, wake_pipe_[1], s->close_requested, s->fd);
}

// ok runs with lock_ held, so it must look only at the screen it is given: a call to screen() or
// seen() from inside it would lock up. It has to hold again after the settling, so for a text that
// soon vanishes use wait_for_seen().
bool program_t::wait_for (side_t side, const std::function<bool (const screen_t &)> &ok, double seconds)
{
  auto until = deadline_in (seconds);
  std::unique_lock<std::mutex> g (lock_);
  side_io_t *s = io (side);
  if (!changed_.wait_until (g, until, [&] { return ok (s->term.screen ()); }))
    return false;
  // A screen can be caught half drawn: let the program finish what it is
  // writing (nothing new for 40 ms, at most 150 ms: tests under a fast fake
  // clock must not lose time here), then look again.
  auto settle_until = std::chrono::steady_clock::now () + std::chrono::milliseconds (150);
  for (;;) {
    // Each new read starts another 40 ms: reads at 10 and 40 ms let the loop end at about 80,
    // while steady output ends it at 150.
    unsigned long before = s->feeds;
    auto quiet = std::chrono::steady_clock::now () + std::chrono::milliseconds (40);
    changed_.wait_until (g, std::min (quiet, settle_until), [&] { return s->feeds != before; });
    if (s->feeds == before || std::chrono::steady_clock::now () >= settle_until)
      break;
  }
  return changed_.wait_until (g, until, [&] { return ok (s->term.screen ()); });
}

bool program_t::wait_for_text (side_t side, std::string_view text, double seconds)
{
  std::string t (text);
  return wait_for (side, [&] (const screen_t &s) { return s.contains (t); }, seconds);
}

// True when the text is on a screen of the history or in the scrollback.
static bool seen_in (const terminal_t &term, std::string_view text)
{
  for (const auto &s : term.history ())
    if (s.contains (text))
      return true;
  for (const auto &line : term.scrollback ())
    if (line.find (text) != std::string::npos)
      return true;
  return term.screen ().contains (text);
}

bool program_t::wait_for_seen (side_t side, std::string_view text, double seconds)
{
  auto until = deadline_in (seconds);
  std::unique_lock<std::mutex> g (lock_);
  side_io_t *s = io (side);
  // Screens and lines already looked at are not looked at again; the last
  // screen of the history is, since it is replaced while only the cursor moves.
  size_t screens = 0, lines = 0;
  auto found = [&] {
    const terminal_t &t = s->term;
    const auto &h = t.history ();
    size_t first = screens > t.history_dropped () ? screens - t.history_dropped () : 0;
    for (size_t i = first; i < h.size (); i++)
      if (h[i].contains (text))
        return true;
    screens = t.history_dropped () + (h.empty () ? 0 : h.size () - 1);
    const auto &sb = t.scrollback ();
    for (; lines < sb.size (); lines++)
      if (sb[lines].find (text) != std::string::npos)
        return true;
    return t.screen ().contains (text);
  };
  return changed_.wait_until (g, until, found);
}

// Searches from the first byte received, so it returns at once for something sent earlier. To wait
// for a repeated text, note the size of caller_bytes() first and search from there.
bool program_t::wait_for_bytes (std::string_view bytes, double seconds)
{
  auto until = deadline_in (seconds);
  std::unique_lock<std::mutex> g (lock_);
  side_io_t *s = io (caller);
  return changed_.wait_until (g, until, [&] { return s->raw.find (bytes) != std::string::npos; });
}

bool program_t::wait_for_output (std::string_view text, double seconds)
{
  auto until = deadline_in (seconds);
  std::unique_lock<std::mutex> g (lock_);
  return changed_.wait_until (g, until, [&] { return output_.find (text) != std::string::npos; });
}

screen_t program_t::screen (side_t side) const
{
  std::lock_guard<std::mutex> g (lock_);
  return io (side)->term.screen ();
}

std::vector<screen_t> program_t::history (side_t side) const
{
  std::lock_guard<std::mutex> g (lock_);
  return io (side)->term.history ();
}

std::vector<std::string> program_t::scrollback (side_t side) const
{
  std::lock_guard<std::mutex> g (lock_);
  return io (side)->term.scrollback ();
}

int program_t::bells (side_t side) const
{
  std::lock_guard<std::mutex> g (lock_);
  return io (side)->term.bells ();
}

bool program_t::seen (side_t side, std::string_view text) const
{
  std::lock_guard<std::mutex> g (lock_);
  return seen_in (io (side)->term, text);
}

std::string program_t::caller_bytes () const
{
  std::lock_guard<std::mutex> g (lock_);
  return io (caller)->raw;
}

std::string program_t::output () const
{
  std::lock_guard<std::mutex> g (lock_);
  return output_;
}

// Meant for failure messages, so it reads sides_ directly: io() would throw for a side that does
// not exist, where this just says "none".
std::string program_t::dump (side_t side) const
{
  std::lock_guard<std::mutex> g (lock_);
  side_io_t *s = sides_[side].get ();
  std::ostringstream o;
  o << (side == console ? "console" : "caller") << " screen";
  if (!s) {
    o << ": none\n";
  } else {
    screen_t sc = s->term.screen ();
    o << " (cursor " << sc.cursor_row << "," << sc.cursor_col
      << (sc.cursor_visible ? "" : ", hidden") << "):\n";
    for (int r = 1; r <= sc.rows; r++) {
      char num[16];
      snprintf (num, sizeof num, "%2d|", r);
      o << num << sc.row_text (r) << "\n";
    }
  }
  o << "program " << to_string (exit_);
  if (!output_.empty ())
    o << "; its output:\n" << output_;
  o << "\n";
  return o.str ();
}

void program_t::signal (int sig)
{
  std::lock_guard<std::mutex> g (lock_);
  if (!exit_.ended && !ending_ && pid_ > 0)
    kill (pid_, sig);
}

// When the time runs out, the result has ended false and prints as "still running", so comparing
// it with an expected exit code fails with a clear message.
exit_t program_t::wait_exit (double seconds)
{
  auto until = deadline_in (seconds);
  std::unique_lock<std::mutex> g (lock_);
  changed_.wait_until (g, until, [this] { return exit_.ended; });
  return exit_;
}

// Still true for a moment after the process is gone, until its last output has been read or the
// limit for that has passed.
bool program_t::running () const
{
  std::lock_guard<std::mutex> g (lock_);
  return !exit_.ended;
}

// After the end, the modes saved by the reader are the answer, since the slave is closed by then;
// before it, the terminal itself is asked.
struct termios program_t::console_modes () const
{
  std::lock_guard<std::mutex> g (lock_);
  struct termios t {};
  if (have_end_modes_)
    return end_modes_;
  if (console_slave_ < 0 || tcgetattr (console_slave_, &t) < 0)
    throw std::logic_error ("no console terminal to look at");
  return t;
}

// Compares the four flag words and the two read settings, VMIN and VTIME. Speeds and the other
// control characters are left out.
bool program_t::terminal_restored () const
{
  struct termios now = console_modes (), was = start_modes_;
  return now.c_iflag == was.c_iflag && now.c_oflag == was.c_oflag
    && now.c_cflag == was.c_cflag && now.c_lflag == was.c_lflag
    && now.c_cc[VMIN] == was.c_cc[VMIN] && now.c_cc[VTIME] == was.c_cc[VTIME];
}

// Reads the bottom row, which has to match from its first column to its last visible character:
// "Guest   Rolvan - Node 1   29:58" gives the name "Guest", 29 minutes and 58 seconds. The name
// needs at least two characters, and the minutes may be negative. For anything else the default
// status_t is returned.
status_t read_status (const screen_t &s)
{
  static const std::regex form ("^(\\S.*\\S) +(Rolvan - Node \\d+) +(-?\\d+):(\\d+)$");
  std::smatch m;
  std::string row = s.row_text (s.rows);
  status_t st;
  if (!std::regex_match (row, m, form))
    return st;
  st.ok = true;
  st.name = m[1];
  st.door = m[2];
  st.minutes = std::stoi (m[3]);
  st.seconds = std::stoi (m[4]);
  return st;
}

}  // namespace e2e
