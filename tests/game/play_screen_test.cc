// The play screen: the machine's picture cell by cell on the local page, and
// the spin animation at the ANSI level and as plain scrolling text.
#include <gtest/gtest.h>

#include <string>

#include "door/door_state.h"
#include "game/game_output.h"
#include "game/play_screen.h"
#include "game/reels.h"
#include "platform/clock.h"
#include "platform/crt.h"
#include "tests/game/game_fixture.h"
#include "tests/game/play_screen_picture.h"

namespace {

using namespace play_screen_picture;

class play_screen : public game_fixture {
 protected:
  // Every cell of the picture as drawn, and every other cell of rows 1-22 blank.
  void expect_picture (const char *sound_label)
  {
    bool listed[23][81] = {};
    for (const cells &c : picture (sound_label)) {
      for (std::size_t i = 0; i < c.text.size (); ++i) {
        int x = c.column + static_cast<int> (i);
        listed[c.row][x] = true;
        EXPECT_EQ (crt_char_at (x, c.row), static_cast<uint8_t> (c.text[i]))
          << "row " << c.row << " column " << x;
        if (c.text[i] != ' ') {
          EXPECT_EQ (crt_attr_at (x, c.row), c.background * 16 + c.foreground)
            << "row " << c.row << " column " << x;
        }
      }
    }
    for (int y = 1; y <= 22; ++y)
      for (int x = 1; x <= 80; ++x)
        if (!listed[y][x]) {
          EXPECT_EQ (crt_char_at (x, y), ' ') << "row " << y << " column " << x;
          EXPECT_EQ (crt_attr_at (x, y) & 0x70, 0) << "row " << y << " column " << x;
        }
  }
};

TEST_F (play_screen, picture_rows_cell_by_cell)
{
  const struct {
    bool sound_on;
    const char *label;
  } cases[] = {{true, "=On "}, {false, "=Off"}};
  for (const auto &c : cases) {
    run.sound_on = c.sound_on;
    draw_play_screen ();
    expect_picture (c.label);
    EXPECT_FALSE (door_state.more_on);
  }
}

TEST_F (play_screen, picture_looks_the_same_on_a_plain_terminal)
{
  door_state.graphics = 0;
  draw_play_screen ();
  expect_picture ("=On ");
  // Written line by line: no cursor placement reaches the caller.
  const std::string &s = fake_port.sent;
  for (std::size_t p = s.find ("\x1b["); p != std::string::npos; p = s.find ("\x1b[", p + 1))
    EXPECT_EQ (s[s.find_first_not_of ("0123456789;", p + 2)], 'm') << p;
}

TEST_F (play_screen, spin_at_the_ansi_level_ends_with_the_stops_and_the_lever_at_rest)
{
  for (int spin = 0; spin < 20; ++spin) {
    draw_play_screen ();
    spin_reels ();
    for (int r = 1; r <= 5; ++r) {
      ASSERT_GE (reel_stop[r], 1);
      ASSERT_LE (reel_stop[r], 25);
      const std::string &label = reel_label[r][reel_stop[r]];
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ (crt_char_at (9 * r + 9 + i, 9), static_cast<uint8_t> (label[i]));
        EXPECT_EQ (crt_attr_at (9 * r + 9 + i, 9), reel_colour[r][reel_stop[r]]);
      }
    }
    // The knob is back on row 8 and the stick fills rows 9 to 11.
    EXPECT_EQ (crt_char_at (65, 8), 222);
    EXPECT_EQ (crt_char_at (66, 8), 21);
    EXPECT_EQ (crt_attr_at (66, 8), 4 * 16 + 14);
    EXPECT_EQ (crt_char_at (67, 8), 221);
    for (int y = 9; y <= 11; ++y) {
      EXPECT_EQ (crt_char_at (65, y), ' ');
      EXPECT_EQ (crt_char_at (66, y), 219);
      EXPECT_EQ (crt_attr_at (66, y), 8);
      EXPECT_EQ (crt_char_at (67, y), ' ');
    }
  }
}

TEST_F (play_screen, roll_never_starts_beyond_stop_19)
{
  // Every label written into a reel window during the roll must be one of
  // six successive stops of that reel starting at 1-19, followed by the stop.
  randomize_with (7);
  for (int spin = 0; spin < 50; ++spin) {
    fake_port.sent.clear ();
    spin_reels ();
    for (int r = 1; r <= 5; ++r) {
      std::string at = "\x1b[9;" + std::to_string (9 * r + 9) + "f";
      std::vector<std::string> shown;
      for (std::size_t p = fake_port.sent.find (at); p != std::string::npos;
           p = fake_port.sent.find (at, p + 1)) {
        std::size_t q = fake_port.sent.find ('m', fake_port.sent.find ("\x1b[", p + at.size () + 1));
        shown.push_back (fake_port.sent.substr (q + 1, 8));
      }
      ASSERT_EQ (shown.size (), 7u);
      bool found = false;
      for (int k0 = 1; k0 <= 19 && !found; ++k0) {
        bool all = true;
        for (int i = 0; i < 6; ++i)
          all = all && shown[static_cast<std::size_t> (i)] == reel_label[r][k0 + i];
        found = all;
      }
      EXPECT_TRUE (found) << "reel " << r;
      EXPECT_EQ (shown[6], reel_label[r][reel_stop[r]]);
    }
  }
}

TEST_F (play_screen, plain_spin_is_one_line_of_six_blanks_and_five_labels)
{
  door_state.graphics = 1;
  spin_reels ();
  std::string labels;
  for (int r = 1; r <= 5; ++r)
    labels += reel_label[r][reel_stop[r]];
  EXPECT_EQ (sent_text (), "\r\n      " + labels + "\r\n");
}

}  // namespace
