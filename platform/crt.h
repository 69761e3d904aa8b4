// The PC's colour text screen and its CRT services: a virtual 80-column page
// of character and attribute cells (25 rows, or 50 in the 43/50-line mode),
// a window, a cursor, the current attribute and teletype writing. Where the
// page is shown (ROLVAN_CONSOLE) is the console's business, not the caller's.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int crt_columns = 80;
constexpr int crt_max_rows = 50;

// Video modes: 80x25 colour text, and the same with the 8x8 font (50 rows).
constexpr int crt_mode_co80 = 3;
constexpr int crt_mode_font8x8 = 0x103;

// The window, in screen columns and rows (1-based, inclusive).
void crt_window (int x1, int y1, int x2, int y2);
int crt_window_top ();
int crt_window_bottom ();

// Cursor position relative to the window (1-based).
void crt_goto_xy (int x, int y);
int crt_where_x ();
int crt_where_y ();

// Current attribute: foreground bits 0-3, background bits 4-6, blink bit 7.
void crt_text_attr (uint8_t attr);
uint8_t crt_get_text_attr ();
void crt_text_color (int fore);       // 0-15; 16 and above set blink
void crt_text_background (int back);  // 0-7

// Teletype writing inside the window in the current attribute: BEL sounds,
// BS moves left, CR to column 1, LF down, wrap at the right edge, scroll at
// the bottom. With bios_output (NODIRECT) the same cells result.
void crt_write (std::string_view bytes);
void crt_write_char (uint8_t ch);

// Clears the window in the current attribute and homes the cursor.
void crt_clr_scr ();
// Clears from the cursor to the end of the window's line.
void crt_clr_eol ();

// Cursor shape: start and end scan lines; start 0x20 hides it.
void crt_set_cursor_shape (int start, int end);

// The cursor as the screen shows it: screen column and row (1-based), hidden
// when the shape's start line has bit 5 set, and the shape's scan lines.
int crt_cursor_x ();
int crt_cursor_y ();
bool crt_cursor_hidden ();
int crt_cursor_start ();
int crt_cursor_end ();

// Video mode: crt_mode_co80 (25 rows) or crt_mode_font8x8 (50 rows).
void crt_set_mode (int mode);
int crt_mode ();
int crt_rows ();

// Output through the BIOS instead of direct video memory (same results).
void crt_set_bios_output (bool on);

// The page: crt_columns * crt_rows () cells, each a character and an
// attribute byte, as in text memory at segment B800h.
uint8_t *crt_page ();

// The cell at a screen position (1-based), for readers of the page.
uint8_t crt_char_at (int x, int y);
uint8_t crt_attr_at (int x, int y);
