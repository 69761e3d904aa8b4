// The machine's picture as the play screen draws it: every run of cells with
// its characters (code page 437) and colours, for the unit and the
// end-to-end tests of the play screen.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace play_screen_picture {

inline std::string rep (int n, int c)
{
  return std::string (static_cast<std::size_t> (n), static_cast<char> (c));
}

inline std::string chars (std::initializer_list<int> cs)
{
  std::string s;
  for (int c : cs)
    s += static_cast<char> (c);
  return s;
}

inline std::string frame (int left, int tee, int right)
{
  std::string s = chars ({left});
  for (int r = 1; r <= 5; ++r)
    s += rep (8, 205) + chars ({r < 5 ? tee : right});
  return s;
}

inline std::string windows ()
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

inline const std::string light = chars ({176, 176, 177, 177, 178, 178, 219, 219, 219, 219,
                                  178, 178, 177, 177, 176, 176});

inline std::vector<cells> picture (const char *sound_label)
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

}  // namespace play_screen_picture
