// The play screen: the picture of the five-reel machine in code-page-437
// block and box characters, written row by row from column 1, and the spin
// animation (lever pull, blurred and rolling reels, the final symbols). The
// bets, results and money panel placed on it belong to the play loop.
#include "game/play_screen.h"

#include <initializer_list>
#include <string>

#include "door/door_state.h"
#include "door/output.h"
#include "game/game_output.h"
#include "game/game_values.h"
#include "game/reels.h"
#include "platform/clock.h"

namespace {

// One piece of a row: its start column, colours and characters.
struct piece {
  int column;
  int background, foreground;
  std::string text;
};

std::string rep (int count, uint8_t ch)
{
  return repeat_char (count, ch);
}

std::string ch (uint8_t c)
{
  return std::string (1, static_cast<char> (c));
}

// Writes a row from column 1: each piece carries the blanks before it; the
// last piece ends the line unless line_end is false.
void draw_row (std::initializer_list<piece> pieces, bool line_end = true)
{
  int column = 1;
  std::size_t left = pieces.size ();
  for (const piece &p : pieces) {
    std::string text = rep (p.column - column, ' ') + p.text;
    // Blanks before a piece on a coloured background stay on black.
    if (p.background != 0 && p.column > column) {
      write_colour (0, p.foreground, rep (p.column - column, ' '));
      text = p.text;
    }
    column = p.column + static_cast<int> (p.text.size ());
    if (--left == 0 && line_end)
      writeln_colour (p.background, p.foreground, text);
    else
      write_colour (p.background, p.foreground, text);
  }
}

// The reel windows' frame: a corner, five times 8 double lines separated by
// the tee, the other corner.
std::string reel_frame (uint8_t left, uint8_t tee, uint8_t right)
{
  std::string s = ch (left);
  for (int r = 1; r <= 5; ++r)
    s += rep (8, 205) + (r < 5 ? ch (tee) : ch (right));
  return s;
}

const std::string light_top = "\xDE\xDB\xDB\xDD";
const std::string light_bottom =
  "\xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB\xDB\xDB\xB2\xB2\xB1\xB1\xB0\xB0";

// The lever knob at the cursor: 222, 21 on red, 221, in yellow.
void draw_knob ()
{
  write_colour (0, 14, ch (222));
  write_colour (4, 14, ch (21));
  write_colour (0, 14, ch (221));
}

}  // namespace

// Switches the page pause off for good and draws the machine, reels empty.
void draw_play_screen ()
{
  door_state.more_on = false;
  door_clear_screen ();
  door_writeln ("");
  draw_row ({{31, 0, 10, "R "}, {33, 0, 7, "O L V A "}, {41, 0, 11, "N    "},
             {46, 0, 14, "S "}, {48, 0, 13, "L "}, {50, 0, 12, "O "},
             {52, 0, 2, "T "}, {54, 0, 5, "S"}});
  door_writeln ("");
  draw_row ({{38, 5, 4, light_top}});
  draw_row ({{19, 0, 9, rep (13, 220)}, {33, 0, 14, "Turn   of      "},
             {48, 0, 9, rep (13, 220)}});
  draw_row ({{18, 0, 9, rep (12, 219) + ch (201) + ch (205)},
             {32, 5, 4, light_bottom},
             {48, 0, 9, ch (205) + ch (187) + rep (12, 219)}});
  draw_row ({{16, 0, 9, ch (201) + rep (13, 205) + ch (188)},
             {31, 0, 15, rep (18, 205)},
             {49, 0, 9, ch (200) + rep (13, 205) + ch (187)}});
  draw_row ({{16, 0, 9, ch (186)}, {17, 0, 6, reel_frame (201, 203, 187)},
             {63, 0, 9, ch (186)}, {65, 0, 14, ch (222)}, {66, 4, 14, ch (21)},
             {67, 0, 14, ch (221)}});
  std::string windows = ch (186);
  for (int r = 1; r <= 5; ++r)
    windows += rep (8, ' ') + ch (186);
  draw_row ({{16, 0, 9, ch (186)}, {17, 0, 6, windows}, {63, 0, 9, ch (186)},
             {66, 0, 8, ch (219)}});
  draw_row ({{16, 0, 9, ch (186)}, {17, 0, 6, reel_frame (200, 202, 188)},
             {63, 0, 9, ch (186)}, {66, 0, 8, ch (219)}});
  const std::string side_left = ch (186) + rep (4, 219);
  const std::string side_right = rep (4, 219) + ch (186);
  draw_row ({{16, 0, 9, side_left}, {21, 0, 3, ch (201) + rep (36, 205) + ch (187)},
             {59, 0, 9, side_right}, {66, 0, 8, ch (219)}});
  draw_row ({{16, 0, 9, side_left}, {21, 0, 3, ch (186)}, {22, 0, 14, rep (36, ' ')},
             {58, 0, 3, ch (186)}, {59, 0, 9, side_right},
             {64, 0, 8, ch (174) + ch (220) + ch (219)}});
  draw_row ({{16, 0, 9, side_left}, {21, 0, 3, ch (186)}, {22, 0, 14, rep (36, ' ')},
             {58, 0, 3, ch (186)}, {59, 0, 9, side_right},
             {64, 0, 8, ch (174) + ch (223) + ch (223)}});
  draw_row ({{16, 0, 9, side_left}, {21, 0, 3, ch (200) + rep (36, 205) + ch (188)},
             {59, 0, 9, side_right}});
  draw_row ({{16, 0, 9, ch (186) + rep (2, 219) + ch (223)}, {21, 0, 12, rep (38, 157)},
             {60, 0, 9, ch (223) + rep (2, 219) + ch (186)}});
  draw_row ({{16, 0, 9, ch (200) + rep (46, 205) + ch (188)}});
  draw_row ({{6, 0, 11, "Your Last Bet Was:"}, {26, 0, 1, rep (28, 240)},
             {56, 0, 11, "Your BankRoll:"}});
  draw_row ({{6, 0, 12, "$"}, {25, 0, 1, rep (30, 244)}, {56, 0, 12, "$"}});
  draw_row ({{25, 0, 1, rep (30, 245)}});
  draw_row ({{23, 0, 1, rep (3, 244)},
             {27, 0, 15, "["}, {28, 0, 10, "I"}, {29, 0, 15, "]"}, {30, 0, 2, "nstructions   "},
             {44, 0, 15, "["}, {45, 0, 10, "R"}, {46, 0, 15, "]"}, {47, 0, 2, "edraw  "},
             {54, 0, 1, rep (3, 244)}});
  draw_row ({{4, 0, 1, rep (15, 240) + rep (4, 244) + rep (3, 245)},
             {27, 0, 15, "["}, {28, 0, 10, "S"}, {29, 0, 15, "]"}, {30, 0, 2, "ound"},
             {34, 0, 2, run.sound_on ? "=On " : "=Off"}, {38, 0, 2, rep (6, ' ')},
             {44, 0, 15, "["}, {45, 0, 10, "O"}, {46, 0, 15, "]"}, {47, 0, 2, "dds    "},
             {54, 0, 1, rep (3, 245) + rep (4, 244) + rep (15, 240)}});
  draw_row ({{4, 0, 11, "Total Winnings: "}, {20, 0, 12, "$"},
             {44, 0, 11, "Total Losses: "}, {58, 0, 12, "$"}},
            false);
}

// One spin: pulls the lever, draws the stops and rolls the reels to a stop,
// left to right; below the ANSI level the five labels follow on one line.
void spin_reels ()
{
  const bool ansi = door_state.graphics >= 3;
  if (ansi) {
    for (int r = 1; r <= 5; ++r) {
      if (r < 4) {
        goto_if_ansi (r + 7, 65);
        write_colour (0, 14, "   ");
        goto_if_ansi (r + 8, 65);
        draw_knob ();
      }
      goto_if_ansi (9, 9 * r + 10);
      write_colour (0, 5, rep (6, 176));
    }
  } else {
    door_writeln ("");
    write_colour (0, 13, rep (6, ' '));
  }
  draw_stops ();
  for (int r = 1; r <= 5; ++r) {
    if (ansi) {
      // Six successive stops pass the window, never wrapping past stop 25.
      int k0 = random_int (19) + 1;
      for (int k = k0; k <= k0 + 5; ++k) {
        goto_if_ansi (9, 9 * r + 9);
        write_colour (0, reel_colour[r][k], reel_label[r][k]);
      }
      if (r < 4) {
        goto_if_ansi (11 - r, 65);
        draw_knob ();
        goto_if_ansi (12 - r, 65);
        write_colour (0, 8, " " + ch (219) + " ");
      }
    }
    goto_if_ansi (9, 9 * r + 9);
    write_colour (0, reel_colour[r][reel_stop[r]], reel_label[r][reel_stop[r]]);
  }
  if (!ansi)
    door_writeln ("");
}
