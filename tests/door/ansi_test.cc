// The local ANSI interpreter on the virtual screen: bytes in, cells and
// cursor out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/ansi.h"
#include "platform/crt.h"
#include "platform/speaker.h"

namespace {

struct cell {
  int x, y;
  char ch;
  int attr;
};

struct ansi_case {
  const char *name;
  std::string bytes;
  std::vector<cell> cells;
  int cursor_x = 0, cursor_y = 0; // 0: not checked
};

const std::string esc = "\x1b";

const ansi_case ansi_cases[] = {
    // Colours.
    {"bold_yellow_on_blue", esc + "[1;33;44mA", {{1, 1, 'A', 0x1e}}},
    {"reset_after_colours", esc + "[1;33;44m" + esc + "[0mA", {{1, 1, 'A', 0x07}}},
    {"red_then_bold_red", esc + "[31mA" + esc + "[1mB", {{1, 1, 'A', 0x04}, {2, 1, 'B', 0x0c}}},
    {"bold_carries_to_next_colour", esc + "[1m" + esc + "[32mA", {{1, 1, 'A', 0x0a}}},
    {"background_alone_keeps_text_colour", esc + "[44mA", {{1, 1, 'A', 0x17}}},
    {"reset_with_background_only", esc + "[31m" + esc + "[0;44mA", {{1, 1, 'A', 0x17}}},
    {"reset_with_foreground_only_clears_background",
     esc + "[1;44m" + esc + "[0;32mA",
     {{1, 1, 'A', 0x02}}},
    {"blink_red", esc + "[5;31mA", {{1, 1, 'A', 0x84}}},
    {"bold_blink_red", esc + "[1;5;31mA", {{1, 1, 'A', 0x8c}}},
    {"reset_blink_without_colour", esc + "[0;5mA", {{1, 1, 'A', 0x87}}},
    {"reset_bold_blink_without_colour_ends_bright", esc + "[0;1;5mA", {{1, 1, 'A', 0x0f}}},
    {"reset_then_bold_is_white", esc + "[31m" + esc + "[0;1mA", {{1, 1, 'A', 0x0f}}},
    {"reset_blink_background_only", esc + "[0;5;44mA", {{1, 1, 'A', 0x97}}},
    {"clear_without_parameter_gives_bright", esc + "[34m" + esc + "[JA", {{1, 1, 'A', 0x09}}},
    {"no_parameter_gives_bright_of_last", esc + "[32m" + esc + "[mA", {{1, 1, 'A', 0x0a}}},
    {"bold_alone_at_start_is_dark_grey", esc + "[1mA", {{1, 1, 'A', 0x08}}},
    {"unknown_parameter_ignored", esc + "[31m" + esc + "[7;31mA", {{1, 1, 'A', 0x04}}},
    {"bold_reset_by_zero", esc + "[1;31m" + esc + "[0m" + esc + "[31mA", {{1, 1, 'A', 0x04}}},
    // Clearing.
    {"clear_screen_2J", "AB" + esc + "[2JC", {{1, 1, 'C', 0x07}, {2, 1, ' ', 0x07}}, 2, 1},
    {"clear_screen_2m", "AB" + esc + "[2mC", {{1, 1, 'C', 0x07}, {2, 1, ' ', 0x07}}, 2, 1},
    {"form_feed", "AB\fC", {{1, 1, 'C', 0x07}, {2, 1, ' ', 0x07}}, 2, 1},
    {"form_feed_inside_sequence", "AB" + esc + "[3\f1mC", {{1, 1, 'C', 0x04}, {2, 1, ' ', 0x07}}},
    {"clear_to_end_of_line",
     "ABCDE" + esc + "[1;3H" + esc + "[K",
     {{2, 1, 'B', 0x07}, {3, 1, ' ', 0x07}, {5, 1, ' ', 0x07}},
     3,
     1},
    {"clear_to_end_of_line_k",
     "ABCDE" + esc + "[1;3H" + esc + "[k",
     {{2, 1, 'B', 0x07}, {3, 1, ' ', 0x07}},
     3,
     1},
    // Cursor position.
    {"goto_row_column", esc + "[10;5HX", {{5, 10, 'X', 0x07}}, 6, 10},
    {"goto_home", esc + "[10;5H" + esc + "[HX", {{1, 1, 'X', 0x07}}, 2, 1},
    {"goto_f", esc + "[2;3fX", {{3, 2, 'X', 0x07}}, 4, 2},
    {"goto_row_only", esc + "[3HX", {{1, 3, 'X', 0x07}}},
    {"goto_row_and_separator", esc + "[3;HX", {{1, 3, 'X', 0x07}}},
    {"goto_column_only", esc + "[;7HX", {{7, 1, 'X', 0x07}}},
    {"goto_three_digits_read_as_two", esc + "[100;5H", {}, 1, 10},
    {"goto_past_screen_kept_on_it", esc + "[30;90H", {}, 80, 25},
    {"goto_row_zero", esc + "[5;5H" + esc + "[0;0H", {}, 1, 1},
    // Relative moves stay on the screen or do not happen.
    {"right", esc + "[3C", {}, 4, 1},
    {"right_default_one", esc + "[C", {}, 2, 1},
    {"right_to_last_column", esc + "[1;75H" + esc + "[5C", {}, 80, 1},
    {"right_past_edge_does_nothing", esc + "[1;78H" + esc + "[5C", {}, 78, 1},
    {"up", esc + "[5;5H" + esc + "[4A", {}, 5, 1},
    {"up_past_top_does_nothing", esc + "[5;5H" + esc + "[5A", {}, 5, 5},
    {"down_to_bottom", esc + "[20;1H" + esc + "[5B", {}, 1, 25},
    {"down_past_bottom_does_nothing", esc + "[21;1H" + esc + "[5B", {}, 1, 21},
    {"left", esc + "[1;5H" + esc + "[4D", {}, 1, 1},
    {"left_past_edge_does_nothing", esc + "[1;5H" + esc + "[5D", {}, 5, 1},
    // Saved position.
    {"save_restore",
     esc + "[5;10H" + esc + "[s" + esc + "[1;1HAB" + esc + "[uX",
     {{1, 1, 'A', 0x07}, {10, 5, 'X', 0x07}},
     11,
     5},
    // Tabs: stops at columns 8, 16, 24...
    {"tab_from_first_column", "\tX", {{7, 1, ' ', 0x07}, {8, 1, 'X', 0x07}}},
    {"tab_on_a_stop_goes_to_next", "ABCDEFG\tX", {{8, 1, ' ', 0x07}, {16, 1, 'X', 0x07}}},
    // Not sequences, abandoned and malformed ones.
    {"esc_not_bracket_shows_glyph", esc + "xA", {{1, 1, '\x1b', 0x07}, {2, 1, 'A', 0x07}}, 3, 1},
    {"esc_not_bracket_resets_bold", esc + "[1m" + esc + "x" + esc + "[31mA", {{2, 1, 'A', 0x04}}},
    {"carriage_return_abandons", "AB" + esc + "[31\rC", {{1, 1, 'A', 0x07}, {3, 1, 'C', 0x07}}},
    {"new_esc_restarts_sequence", esc + "[5" + esc + "[2;3HX", {{3, 2, 'X', 0x07}}},
    {"unfinished_then_text_collected", esc + "[6nxyz" + esc + "[mQ", {{1, 1, 'Q', 0x08}}, 2, 1},
    {"over_long_sequence_cut",
     esc + "[" + std::string (300, ';') + "31mX",
     {{1, 1, 'X', 0x08}},
     2,
     1},
    {"over_long_digits_cut",
     esc + "[" + std::string (1000, '3') + "HX",
     {{33, 25, 'X', 0x07}},
     34,
     25},
    // Music ends only at Ctrl-N, whatever letters its notes are.
    {"music_draws_nothing",
     "A" + esc + "[MT240L8CDE\x0e" + "B",
     {{1, 1, 'A', 0x07}, {2, 1, 'B', 0x07}},
     3,
     1},
};

class ansi_write_test : public ::testing::TestWithParam<ansi_case> {
 protected:
  void SetUp () override
  {
    delay_set_real (false);
    crt_set_mode (crt_mode_co80);
    crt_window (1, 1, crt_columns, 25);
    crt_text_attr (0x07);
    ansi_install ();
    crt_text_attr (0x07);
    crt_clr_scr ();
  }
};

TEST_P (ansi_write_test, cells_and_cursor)
{
  const ansi_case &c = GetParam ();
  ansi_write (c.bytes);
  for (const cell &e : c.cells) {
    EXPECT_EQ (crt_char_at (e.x, e.y), static_cast<uint8_t> (e.ch))
        << "char at " << e.x << "," << e.y;
    EXPECT_EQ (crt_attr_at (e.x, e.y), e.attr) << "attr at " << e.x << "," << e.y;
  }
  if (c.cursor_x != 0) {
    EXPECT_EQ (crt_where_x (), c.cursor_x);
    EXPECT_EQ (crt_where_y (), c.cursor_y);
  }
}

INSTANTIATE_TEST_SUITE_P (table, ansi_write_test, ::testing::ValuesIn (ansi_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

// The start-up announcement, and a sequence left open before it is dropped.
TEST_F (ansi_write_test, install_announces_and_resets)
{
  ansi_write (esc + "[1;31");
  ansi_install ();
  EXPECT_EQ (crt_char_at (1, 1), 'L');
  EXPECT_EQ (crt_where_x (), 1);
  EXPECT_EQ (crt_where_y (), 2);
  ansi_write ("mX");
  EXPECT_EQ (crt_char_at (1, 2), 'm');
  EXPECT_EQ (crt_attr_at (1, 2), 0x07);
}

// A sequence split over several writes is the same as one write.
TEST_F (ansi_write_test, sequence_split_across_writes)
{
  ansi_write (esc);
  ansi_write ("[1;3");
  ansi_write ("3;44");
  ansi_write ("mA");
  EXPECT_EQ (crt_attr_at (1, 1), 0x1e);
  EXPECT_EQ (crt_char_at (1, 1), 'A');
}

// Cursor moves count inside the text window, as the file display uses it.
TEST_F (ansi_write_test, moves_stay_in_window)
{
  crt_window (1, 1, crt_columns, 24);
  ansi_write (esc + "[24;1H" + esc + "[B");
  EXPECT_EQ (crt_where_y (), 24);
  ansi_write (esc + "[40;1H");
  EXPECT_EQ (crt_where_y (), 24);
}

} // namespace
