// The text page's CRT services: teletype writing, wrap, scroll, window,
// clear to end of line, attributes, modes and the video BIOS over them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/crt.h"
#include "platform/video_bios.h"

namespace {

// The characters of a screen row from column x1 to x2, trailing blanks cut.
std::string row_text (int y, int x1 = 1, int x2 = crt_columns)
{
  std::string s;
  for (int x = x1; x <= x2; x++)
    s += static_cast<char> (crt_char_at (x, y));
  return s.substr (0, s.find_last_not_of (' ') + 1);
}

class crt_test : public ::testing::Test {
 protected:
  void SetUp () override
  {
    crt_set_mode (crt_mode_co80);
    crt_text_attr (0x07);
  }
};

TEST_F (crt_test, teletype_writing)
{
  struct {
    const char *name;
    int x1, y1, x2, y2;  // window
    std::string text;
    std::vector<std::string> rows;  // screen rows from the window's top, in its columns
    int where_x, where_y;
  } cases[] = {
    {"plain", 1, 1, 80, 25, "hello", {"hello", ""}, 6, 1},
    {"cr lf", 1, 1, 80, 25, "ab\r\ncd", {"ab", "cd"}, 3, 2},
    {"lf keeps column", 1, 1, 80, 25, "ab\ncd", {"ab", "  cd"}, 5, 2},
    {"backspace", 1, 1, 80, 25, "abc\b\bX", {"aXc"}, 3, 1},
    {"backspace at column 1", 1, 1, 80, 25, "\b\bA", {"A"}, 2, 1},
    {"wrap at the right edge", 1, 1, 80, 25, std::string (83, 'w'), {std::string (80, 'w'), "www"}, 4, 2},
    {"full line wraps at once", 1, 1, 80, 25, std::string (80, 'w'), {std::string (80, 'w'), ""}, 1, 2},
    {"scroll at the bottom", 1, 1, 80, 3, "1\r\n2\r\n3\r\n4", {"2", "3", "4"}, 2, 3},
    {"window", 11, 5, 20, 7, "0123456789abc", {"0123456789", "abc", ""}, 4, 2},
    {"window scroll", 11, 5, 20, 6, "one\r\ntwo\r\nthree", {"two", "three"}, 6, 2},
    {"control glyphs", 1, 1, 80, 25, "\x01\x1b\xdb", {"\x01\x1b\xdb"}, 4, 1},
  };
  for (const auto &c : cases) {
    crt_set_mode (crt_mode_co80);
    crt_window (c.x1, c.y1, c.x2, c.y2);
    crt_write (c.text);
    for (std::size_t i = 0; i < c.rows.size (); i++)
      EXPECT_EQ (row_text (c.y1 + static_cast<int> (i), c.x1, c.x2), c.rows[i]) << c.name << " row " << i;
    EXPECT_EQ (crt_where_x (), c.where_x) << c.name;
    EXPECT_EQ (crt_where_y (), c.where_y) << c.name;
  }
}

TEST_F (crt_test, scroll_stays_inside_the_window)
{
  crt_goto_xy (1, 25);
  crt_write ("status");
  crt_goto_xy (1, 1);
  crt_write ("top");
  crt_window (1, 1, 80, 24);
  crt_goto_xy (1, 24);
  crt_write ("last\r\nnew");
  EXPECT_EQ (row_text (23), "last");
  EXPECT_EQ (row_text (24), "new");
  EXPECT_EQ (row_text (25), "status");
  EXPECT_EQ (row_text (1), "");
  EXPECT_EQ (crt_window_top (), 1);
  EXPECT_EQ (crt_window_bottom (), 24);
}

TEST_F (crt_test, attributes_clear_and_clear_to_end_of_line)
{
  crt_text_color (14);
  crt_text_background (1);
  EXPECT_EQ (crt_get_text_attr (), 0x1e);
  crt_text_color (16 + 4);
  EXPECT_EQ (crt_get_text_attr (), 0x94);
  crt_text_background (9);
  EXPECT_EQ (crt_get_text_attr (), 0x94);
  crt_text_attr (0x1e);
  crt_write ("abcdef");
  EXPECT_EQ (crt_attr_at (1, 1), 0x1e);
  EXPECT_EQ (crt_attr_at (7, 1), 0x07);

  crt_window (1, 1, 10, 25);
  crt_goto_xy (3, 1);
  crt_text_attr (0x40);
  crt_clr_eol ();
  EXPECT_EQ (row_text (1), "ab");
  EXPECT_EQ (crt_attr_at (3, 1), 0x40);
  EXPECT_EQ (crt_attr_at (10, 1), 0x40);
  EXPECT_EQ (crt_attr_at (11, 1), 0x07);
  EXPECT_EQ (crt_where_x (), 3);

  crt_window (2, 2, 5, 3);
  crt_text_attr (0x17);
  crt_clr_scr ();
  EXPECT_EQ (crt_attr_at (2, 2), 0x17);
  EXPECT_EQ (crt_attr_at (5, 3), 0x17);
  EXPECT_EQ (crt_attr_at (6, 3), 0x07);
  EXPECT_EQ (crt_attr_at (2, 4), 0x07);
  EXPECT_EQ (crt_where_x (), 1);
  EXPECT_EQ (crt_where_y (), 1);
}

TEST_F (crt_test, goto_and_window_ignore_positions_outside)
{
  crt_window (11, 5, 20, 7);
  crt_goto_xy (3, 2);
  crt_goto_xy (11, 1);
  crt_goto_xy (1, 4);
  crt_goto_xy (0, 1);
  EXPECT_EQ (crt_where_x (), 3);
  EXPECT_EQ (crt_where_y (), 2);
  crt_window (5, 1, 4, 3);
  crt_window (1, 1, 81, 3);
  crt_window (1, 1, 80, 26);
  EXPECT_EQ (crt_window_top (), 5);
  EXPECT_EQ (crt_window_bottom (), 7);
}

TEST_F (crt_test, fifty_row_mode_and_the_video_bios)
{
  registers r;
  r.ax = 0x1130;
  int10 (r);
  EXPECT_EQ (r.cx, 16);
  crt_set_mode (crt_mode_font8x8);
  EXPECT_EQ (crt_mode (), crt_mode_font8x8);
  EXPECT_EQ (crt_rows (), 50);
  EXPECT_EQ (crt_window_bottom (), 50);
  r.ax = 0x1130;
  int10 (r);
  EXPECT_EQ (r.cx, 8);
  crt_goto_xy (1, 50);
  crt_write ("bottom");
  EXPECT_EQ (row_text (50), "bottom");
  crt_set_mode (crt_mode_co80);
  EXPECT_EQ (crt_rows (), 25);
  EXPECT_EQ (crt_char_at (1, 50), 0);

  r = registers ();
  r.set_ah (0x12);
  r.bx = 0x0010;
  int10 (r);
  EXPECT_EQ (r.bh (), 0);
  EXPECT_NE (r.bx, 0x0010);
  r = registers ();
  r.set_ah (0x0f);
  int10 (r);
  EXPECT_EQ (r.al (), 3);
  EXPECT_EQ ((int11 () >> 4) & 3, 2);
  EXPECT_EQ (text_memory (0xb800), crt_page ());
  EXPECT_NE (text_memory (0xb000), nullptr);
  EXPECT_NE (text_memory (0xb000), crt_page ());
}

TEST_F (crt_test, text_memory_is_the_page)
{
  uint8_t *mem = text_memory (0xb800);
  crt_goto_xy (3, 2);
  crt_text_attr (0x4f);
  crt_write ("Z");
  EXPECT_EQ (mem[(80 * 1 + 2) * 2], 'Z');
  EXPECT_EQ (mem[(80 * 1 + 2) * 2 + 1], 0x4f);
  mem[0] = 'Q';
  EXPECT_EQ (crt_char_at (1, 1), 'Q');
}

TEST_F (crt_test, cursor_shape_through_int10)
{
  registers r;
  r.set_ah (0x01);
  r.cx = 0x2000;
  int10 (r);
  r = registers ();
  r.set_ah (0x03);
  int10 (r);
  EXPECT_EQ (r.cx, 0x2000);
  r.set_ah (0x01);
  r.cx = 0x0e0f;
  int10 (r);
  r = registers ();
  r.set_ah (0x03);
  int10 (r);
  EXPECT_EQ (r.cx, 0x0e0f);
}

}  // namespace
