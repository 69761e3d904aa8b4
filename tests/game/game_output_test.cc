// The game's output routines: number formatting, coloured writes as the
// caller receives them, and cursor placement for ANSI callers only.
#include <gtest/gtest.h>

#include <climits>

#include "door/door_state.h"
#include "door/input.h"
#include "game/game_output.h"
#include "tests/game/game_fixture.h"
#include "tests/support/fake_port.h"

namespace {

TEST (int_text, decimal_without_padding)
{
  EXPECT_EQ (int_text (0), "0");
  EXPECT_EQ (int_text (21), "21");
  EXPECT_EQ (int_text (-7), "-7");
  EXPECT_EQ (int_text (INT32_MIN), "-2147483648");
}

TEST (repeat_char, count_copies)
{
  EXPECT_EQ (repeat_char (3, 219), "\xDB\xDB\xDB");
  EXPECT_EQ (repeat_char (0, 'x'), "");
  EXPECT_EQ (repeat_char (-4, 'x'), "");
}

TEST (decimal_value, whole_text_in_range_or_zero)
{
  const struct {
    const char *text;
    long value;
  } cases[] = {
    {"500", 500}, {"1000", 1000}, {"+7", 7}, {"-5", -5}, {"0", 0}, {"", 0},
    {"R", 0}, {"1,000", 0}, {"12x", 0}, {" 5", 0}, {"$10", 0}, {"-", 0},
    {"2147483647", INT32_MAX}, {"2147483648", 0}, {"9999999999999", 0},
    {"-2147483648", INT32_MIN},
  };
  for (const auto &c : cases)
    EXPECT_EQ (decimal_value (c.text, INT32_MIN, INT32_MAX), c.value) << '"' << c.text << '"';
}

class game_output : public game_fixture {};

TEST_F (game_output, coloured_writes_reach_the_caller_with_their_sequences)
{
  const struct {
    int background, foreground;
    bool line_end;
    const char *sent;
  } cases[] = {
    {0, 14, false, "\x1b[40m\x1b[1;33mab"},
    {0, 4, true, "\x1b[40m\x1b[0;31mab\r\n"},
    {4, 14, false, "\x1b[41m\x1b[1;33mab"},
    // A dark foreground resets the caller's background; it is sent again.
    {5, 4, false, "\x1b[45m\x1b[0;31m\x1b[45mab"},
    {5, 4, true, "\x1b[45m\x1b[0;31m\x1b[45mab\r\n"},
  };
  for (const auto &c : cases) {
    fake_port.sent.clear ();
    if (c.line_end)
      writeln_colour (c.background, c.foreground, "ab");
    else
      write_colour (c.background, c.foreground, "ab");
    EXPECT_EQ (fake_port.sent, c.sent) << c.background << " " << c.foreground;
    EXPECT_EQ (door_state.local_fore, c.foreground);
    EXPECT_EQ (door_state.local_back, c.background);
  }
}

TEST_F (game_output, cursor_placed_only_for_ansi_callers)
{
  const struct {
    int graphics;
    const char *sent;
  } cases[] = {
    {0, ""}, {1, ""}, {2, ""}, {3, "\x1b[12;44f"}, {4, "\x1b[12;44f"},
  };
  for (const auto &c : cases) {
    fake_port.sent.clear ();
    door_state.graphics = static_cast<uint8_t> (c.graphics);
    crt_goto_xy (1, 1);
    goto_if_ansi (12, 44);
    EXPECT_EQ (fake_port.sent, c.sent) << c.graphics;
    EXPECT_EQ (crt_where_y (), c.graphics >= 3 ? 12 : 1);
    EXPECT_EQ (crt_where_x (), c.graphics >= 3 ? 44 : 1);
  }
}

TEST_F (game_output, flush_keys_empties_the_line)
{
  fake_port.incoming = "abc\r";
  flush_keys ();
  EXPECT_EQ (fake_port.incoming, "");
  EXPECT_FALSE (door_key_waiting ());
}

}  // namespace
