// The CRT services over the virtual text page: the window, the cursor, the
// current attribute, teletype writing and scrolling, the cursor shape and the
// video mode. Changes are announced to the console, which shows the page.
#include "platform/crt.h"

#include <cstring>

#include "platform/host/host.h"

namespace {

struct crt_state {
  uint8_t page[crt_columns * crt_max_rows * 2];
  int rows = 25;
  int mode = crt_mode_co80;
  // Window and cursor in 0-based screen coordinates.
  int wx1 = 0, wy1 = 0, wx2 = crt_columns - 1, wy2 = 24;
  int cx = 0, cy = 0;
  uint8_t attr = 0x07;
  int cursor_start = 14, cursor_end = 15;
  bool bios_output = false;
};

crt_state crt = [] {
  crt_state s;
  for (int i = 0; i < crt_columns * crt_max_rows; i++) {
    s.page[2 * i] = ' ';
    s.page[2 * i + 1] = 0x07;
  }
  return s;
}();

uint8_t *cell (int x, int y)
{
  return &crt.page[(y * crt_columns + x) * 2];
}

void fill (int x1, int x2, int y)
{
  for (int x = x1; x <= x2; x++) {
    cell (x, y)[0] = ' ';
    cell (x, y)[1] = crt.attr;
  }
}

// Scrolls the window up one line, the new bottom line blank.
void scroll_up ()
{
  int width = (crt.wx2 - crt.wx1 + 1) * 2;
  for (int y = crt.wy1; y < crt.wy2; y++)
    std::memmove (cell (crt.wx1, y), cell (crt.wx1, y + 1), width);
  fill (crt.wx1, crt.wx2, crt.wy2);
}

void line_feed ()
{
  if (crt.cy < crt.wy2)
    crt.cy++;
  else
    scroll_up ();
}

void put (uint8_t ch)
{
  switch (ch) {
  case 7:
    console_bell ();
    return;
  case 8:
    if (crt.cx > crt.wx1)
      crt.cx--;
    return;
  case 10:
    line_feed ();
    return;
  case 13:
    crt.cx = crt.wx1;
    return;
  default:
    cell (crt.cx, crt.cy)[0] = ch;
    cell (crt.cx, crt.cy)[1] = crt.attr;
    if (++crt.cx > crt.wx2) {
      crt.cx = crt.wx1;
      line_feed ();
    }
  }
}

}  // namespace

void crt_window (int x1, int y1, int x2, int y2)
{
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > crt_columns || y2 > crt.rows)
    return;
  crt.wx1 = x1 - 1;
  crt.wy1 = y1 - 1;
  crt.wx2 = x2 - 1;
  crt.wy2 = y2 - 1;
  crt.cx = crt.wx1;
  crt.cy = crt.wy1;
  console_page_changed ();
}

int crt_window_top ()
{
  return crt.wy1 + 1;
}

int crt_window_bottom ()
{
  return crt.wy2 + 1;
}

void crt_goto_xy (int x, int y)
{
  int sx = crt.wx1 + x - 1, sy = crt.wy1 + y - 1;
  if (x < 1 || y < 1 || sx > crt.wx2 || sy > crt.wy2)
    return;
  crt.cx = sx;
  crt.cy = sy;
  console_page_changed ();
}

int crt_where_x ()
{
  return crt.cx - crt.wx1 + 1;
}

int crt_where_y ()
{
  return crt.cy - crt.wy1 + 1;
}

void crt_text_attr (uint8_t attr)
{
  crt.attr = attr;
}

uint8_t crt_get_text_attr ()
{
  return crt.attr;
}

void crt_text_color (int fore)
{
  crt.attr = static_cast<uint8_t> ((crt.attr & 0x70) | (fore & 0x0f) | (fore > 15 ? 0x80 : 0));
}

void crt_text_background (int back)
{
  crt.attr = static_cast<uint8_t> ((crt.attr & 0x8f) | ((back & 0x07) << 4));
}

void crt_write (std::string_view bytes)
{
  for (char c : bytes)
    put (static_cast<uint8_t> (c));
  console_page_changed ();
}

void crt_write_char (uint8_t ch)
{
  put (ch);
  console_page_changed ();
}

void crt_clr_scr ()
{
  for (int y = crt.wy1; y <= crt.wy2; y++)
    fill (crt.wx1, crt.wx2, y);
  crt.cx = crt.wx1;
  crt.cy = crt.wy1;
  console_page_changed ();
}

void crt_clr_eol ()
{
  fill (crt.cx, crt.wx2, crt.cy);
  console_page_changed ();
}

void crt_set_cursor_shape (int start, int end)
{
  crt.cursor_start = start;
  crt.cursor_end = end;
  console_page_changed ();
}

// The cursor shape, for the console: true when it is hidden.
bool crt_cursor_hidden ()
{
  return (crt.cursor_start & 0x20) != 0;
}

int crt_cursor_x ()
{
  return crt.cx + 1;
}

int crt_cursor_y ()
{
  return crt.cy + 1;
}

void crt_set_mode (int mode)
{
  crt.mode = mode == crt_mode_font8x8 ? crt_mode_font8x8 : crt_mode_co80;
  crt.rows = crt.mode == crt_mode_font8x8 ? crt_max_rows : 25;
  crt.wx1 = 0;
  crt.wy1 = 0;
  crt.wx2 = crt_columns - 1;
  crt.wy2 = crt.rows - 1;
  for (int y = 0; y < crt_max_rows; y++)
    fill (0, crt_columns - 1, y);
  crt.cx = 0;
  crt.cy = 0;
  console_page_changed ();
}

int crt_mode ()
{
  return crt.mode;
}

int crt_rows ()
{
  return crt.rows;
}

void crt_set_bios_output (bool on)
{
  crt.bios_output = on;
}

uint8_t *crt_page ()
{
  return crt.page;
}

uint8_t crt_char_at (int x, int y)
{
  if (x < 1 || y < 1 || x > crt_columns || y > crt.rows)
    return 0;
  return cell (x - 1, y - 1)[0];
}

uint8_t crt_attr_at (int x, int y)
{
  if (x < 1 || y < 1 || x > crt_columns || y > crt.rows)
    return 0;
  return cell (x - 1, y - 1)[1];
}

int crt_cursor_start ()
{
  return crt.cursor_start;
}

int crt_cursor_end ()
{
  return crt.cursor_end;
}
