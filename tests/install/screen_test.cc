// The installer's frame, cell by cell: characters and attributes of every
// row as the screen paints them.
#include <gtest/gtest.h>

#include "install/screen.h"
#include "platform/crt.h"
#include "tests/install/install_fixture.h"

namespace {

// A stretch of cells: from column x of row y, the characters and one attribute.
struct cells {
  int x, y;
  std::string text;
  uint8_t attr;
};

std::string times (int n, char ch) { return std::string (n, ch); }

const std::string arrow = "\x12";
const std::string upper_half = "\xdf";
const std::string lower_half = "\xdc";

std::string repeat (const std::string &s, int n)
{
  std::string r;
  for (int i = 0; i < n; i++)
    r += s;
  return r;
}

// Row of arrows in the odd columns 3 to 77 (columns 3 to 77, 75 cells).
std::string arrow_cells ()
{
  std::string r;
  for (int x = 3; x <= 77; x++)
    r += (x % 2) ? arrow : " ";
  return r;
}

const cells frame_cells[] = {
  {1, 1, times (80, ' '), 0x1E},
  {1, 2, "  ", 0x1E},
  {3, 2, arrow_cells (), 0x1C},
  {78, 2, "   ", 0x1C},
  {1, 3, "  " + arrow, 0x1C},
  {4, 3, "-*-*-*-*-*-*-", 0x10},
  {17, 3, "Install Program for Any Tavrix Door Programs", 0x1E},
  {61, 3, "-*-*-*-*-*-*-", 0x10},
  {74, 3, "   " + arrow + "   ", 0x1C},
  {3, 4, arrow_cells (), 0x1C},
  {3, 5, arrow + " ", 0x1C},
  {5, 5, repeat (upper_half, 26) + " Data Entry Screen " + repeat (upper_half, 26), 0x61},
  {76, 5, " " + arrow, 0x1C},
  {1, 6, "  " + arrow + " ", 0x1C},
  {5, 6, times (71, ' '), 0x6C},
  {76, 6, " " + arrow + "   ", 0x1C},
  {5, 9, times (71, ' '), 0x6C},
  {3, 10, arrow + " ", 0x1C},
  {5, 10, repeat (lower_half, 71), 0x61},
  {76, 10, " " + arrow, 0x1C},
  {3, 11, arrow_cells (), 0x1C},
  {5, 12, repeat (upper_half, 29) + " Help Screen " + repeat (upper_half, 29), 0x71},
  {76, 12, " " + arrow, 0x1C},
  {3, 13, arrow + " ", 0x1C},
  {5, 13, times (71, ' '), 0x7C},
  {5, 21, times (71, ' '), 0x7C},
  {76, 21, " " + arrow, 0x1C},
  {5, 22, repeat (lower_half, 71), 0x71},
  {3, 22, arrow, 0x1C},
  {77, 22, arrow, 0x1C},
  {3, 23, arrow_cells (), 0x1C},
  {1, 24, times (80, ' '), 0x1C},
  {1, 25, times (80, ' '), 0x00},
};

class frame_test : public install_test,
                   public ::testing::WithParamInterface<cells> {};

TEST_P (frame_test, cells)
{
  const cells &c = GetParam ();
  draw_install_screen ();
  EXPECT_EQ (screen_text (c.x, c.y, c.text.size ()), c.text);
  EXPECT_TRUE (screen_attr_is (c.x, c.y, c.text.size (), c.attr));
}

INSTANTIATE_TEST_SUITE_P (rows, frame_test, ::testing::ValuesIn (frame_cells),
                          [] (const auto &info) {
                            return "row" + std::to_string (info.param.y) + "col" +
                                   std::to_string (info.param.x);
                          });

// Every row of the frame is painted whole, over whatever the screen held.
TEST_F (install_test, frame_covers_old_screen)
{
  crt_text_attr (0x4F);
  for (int y = 1; y <= 25; y++) {
    crt_goto_xy (1, y);
    crt_write (std::string (y == 25 ? 79 : 80, 'X'));
  }
  draw_install_screen ();
  for (int y = 1; y <= 25; y++)
    for (int x = 1; x <= 80; x++)
      EXPECT_NE (crt_char_at (x, y), 'X') << x << "," << y;
}

}  // namespace
