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

namespace {

std::string rep (int n, int c)
{
  return std::string (static_cast<std::size_t> (n), static_cast<char> (c));
}

std::string chars (std::initializer_list<int> cs)
{
  std::string s;
  for (int c : cs)
    s += static_cast<char> (c);
  return s;
}

std::string frame (int left, int tee, int right)
{
  std::string s = chars ({left});
  for (int r = 1; r <= 5; ++r)
    s += rep (8, 205) + chars ({r < 5 ? tee : right});
  return s;
}

std::string windows ()
{
  std::string s = chars ({186});
  for (int r = 1; r <= 5; ++r)
    s += rep (8, ' ') + chars ({186});
  return s;
}

// A run of cells of the picture: row, first column, characters, colours.
struct cells {
  int row, column;
  std::string text;
  int foreground, background;
};

const std::string light = chars ({176, 176, 177, 177, 178, 178, 219, 219, 219, 219,
                                  178, 178, 177, 177, 176, 176});

std::vector<cells> picture (const char *sound_label)
{
  const std::string side_l = chars ({186}) + rep (4, 219), side_r = rep (4, 219) + chars ({186});
  return {
    {2, 31, "R ", 10, 0}, {2, 33, "O L V A ", 7, 0}, {2, 41, "N    ", 11, 0},
    {2, 46, "S ", 14, 0}, {2, 48, "L ", 13, 0}, {2, 50, "O ", 12, 0},
    {2, 52, "T ", 2, 0}, {2, 54, "S", 5, 0},
    {4, 38, chars ({222, 219, 219, 221}), 4, 5},
    {5, 19, rep (13, 220), 9, 0}, {5, 33, "Turn   of      ", 14, 0}, {5, 48, rep (13, 220), 9, 0},
    {6, 18, rep (12, 219) + chars ({201, 205}), 9, 0}, {6, 32, light, 4, 5},
    {6, 48, chars ({205, 187}) + rep (12, 219), 9, 0},
    {7, 16, chars ({201}) + rep (13, 205) + chars ({188}), 9, 0}, {7, 31, rep (18, 205), 15, 0},
    {7, 49, chars ({200}) + rep (13, 205) + chars ({187}), 9, 0},
    {8, 16, chars ({186}), 9, 0}, {8, 17, frame (201, 203, 187), 6, 0}, {8, 63, chars ({186}), 9, 0},
    {8, 65, chars ({222}), 14, 0}, {8, 66, chars ({21}), 14, 4}, {8, 67, chars ({221}), 14, 0},
    {9, 16, chars ({186}), 9, 0}, {9, 17, windows (), 6, 0}, {9, 63, chars ({186}), 9, 0},
    {9, 66, chars ({219}), 8, 0},
    {10, 16, chars ({186}), 9, 0}, {10, 17, frame (200, 202, 188), 6, 0}, {10, 63, chars ({186}), 9, 0},
    {10, 66, chars ({219}), 8, 0},
    {11, 16, side_l, 9, 0}, {11, 21, chars ({201}) + rep (36, 205) + chars ({187}), 3, 0},
    {11, 59, side_r, 9, 0}, {11, 66, chars ({219}), 8, 0},
    {12, 16, side_l, 9, 0}, {12, 21, chars ({186}), 3, 0}, {12, 22, rep (36, ' '), 14, 0},
    {12, 58, chars ({186}), 3, 0}, {12, 59, side_r, 9, 0}, {12, 64, chars ({174, 220, 219}), 8, 0},
    {13, 16, side_l, 9, 0}, {13, 21, chars ({186}), 3, 0}, {13, 22, rep (36, ' '), 14, 0},
    {13, 58, chars ({186}), 3, 0}, {13, 59, side_r, 9, 0}, {13, 64, chars ({174, 223, 223}), 8, 0},
    {14, 16, side_l, 9, 0}, {14, 21, chars ({200}) + rep (36, 205) + chars ({188}), 3, 0},
    {14, 59, side_r, 9, 0},
    {15, 16, chars ({186, 219, 219, 223}), 9, 0}, {15, 21, rep (38, 157), 12, 0},
    {15, 60, chars ({223, 219, 219, 186}), 9, 0},
    {16, 16, chars ({200}) + rep (46, 205) + chars ({188}), 9, 0},
    {17, 6, "Your Last Bet Was:", 11, 0}, {17, 26, rep (28, 240), 1, 0}, {17, 56, "Your BankRoll:", 11, 0},
    {18, 6, "$", 12, 0}, {18, 25, rep (30, 244), 1, 0}, {18, 56, "$", 12, 0},
    {19, 25, rep (30, 245), 1, 0},
    {20, 23, rep (3, 244), 1, 0}, {20, 27, "[", 15, 0}, {20, 28, "I", 10, 0}, {20, 29, "]", 15, 0},
    {20, 30, "nstructions   ", 2, 0}, {20, 44, "[", 15, 0}, {20, 45, "R", 10, 0}, {20, 46, "]", 15, 0},
    {20, 47, "edraw  ", 2, 0}, {20, 54, rep (3, 244), 1, 0},
    {21, 4, rep (15, 240) + rep (4, 244) + rep (3, 245), 1, 0},
    {21, 27, "[", 15, 0}, {21, 28, "S", 10, 0}, {21, 29, "]", 15, 0}, {21, 30, "ound", 2, 0},
    {21, 34, sound_label, 2, 0}, {21, 38, rep (6, ' '), 2, 0},
    {21, 44, "[", 15, 0}, {21, 45, "O", 10, 0}, {21, 46, "]", 15, 0}, {21, 47, "dds    ", 2, 0},
    {21, 54, rep (3, 245) + rep (4, 244) + rep (15, 240), 1, 0},
    {22, 4, "Total Winnings: ", 11, 0}, {22, 20, "$", 12, 0},
    {22, 44, "Total Losses: ", 11, 0}, {22, 58, "$", 12, 0},
  };
}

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
        if (c.text[i] != ' ')
          EXPECT_EQ (crt_attr_at (x, c.row), c.background * 16 + c.foreground)
            << "row " << c.row << " column " << x;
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
