// The title screen shown once at start-up and the odds chart of every paying
// combination. Both are plain coloured lines without cursor placement, so
// they look the same at every display level.
#include "game/title.h"

#include <string>
#include <vector>

#include "door/output.h"
#include "game/game_output.h"
#include "game/game_values.h"

namespace {

// One character cell of a drawn row.
struct cell {
  uint8_t ch = ' ';
  int background = 0, foreground = 0;
};

// A row of cells from column 1, written as runs of one colour; blanks join
// the run before them when it is on black.
class row_buffer {
 public:
  // Puts text at a column (1-based) in the given colours.
  void put (int column, int background, int foreground, const std::string &text)
  {
    for (std::size_t i = 0; i < text.size (); ++i)
      at (column + static_cast<int> (i)) = {static_cast<uint8_t> (text[i]), background, foreground};
  }

  cell &at (int column)
  {
    if (static_cast<int> (cells_.size ()) < column)
      cells_.resize (static_cast<std::size_t> (column));
    return cells_[static_cast<std::size_t> (column - 1)];
  }

  // Writes the row and a line end.
  void write () const
  {
    std::string run;
    int bg = 0, fg = 0;
    bool have_run = false;
    for (const cell &c : cells_) {
      bool blank = c.ch == ' ' && c.background == 0;
      if (have_run && (blank ? bg == 0 : c.background == bg && c.foreground == fg)) {
        run += static_cast<char> (c.ch);
        continue;
      }
      if (have_run)
        write_colour (bg, fg, run);
      run = std::string (1, static_cast<char> (c.ch));
      bg = c.background;
      fg = c.foreground;
      have_run = true;
    }
    if (have_run)
      writeln_colour (bg, fg, run);
    else
      door_writeln ("");
  }

 private:
  std::vector<cell> cells_;
};

// The product title in block letters, five rows each, '#' a block.
const char *const title_letters[6][5] = {
  {"##### ", "##  ##", "##### ", "## ## ", "##  ##"},  // R
  {" #### ", "##  ##", "##  ##", "##  ##", " #### "},  // o
  {"##    ", "##    ", "##    ", "##    ", "######"},  // l
  {"##  ##", "##  ##", "##  ##", " #### ", "  ##  "},  // v
  {" #### ", "##  ##", "######", "##  ##", "##  ##"},  // a
  {"##  ##", "### ##", "######", "## ###", "##  ##"},  // n
};

constexpr int title_column = 30;
constexpr int title_rows = 6;      // five of letters, one of shadow alone
constexpr int letter_pitch = 8;    // six columns of letter, shadow, a blank
constexpr int title_width = 6 * letter_pitch;

// Shadow colour of each title row (rows 5-10 of the screen).
constexpr int title_shadow_colour[title_rows] = {1, 1, 9, 9, 11, 11};

// Draws rows 5-10: the letters in light magenta with a half block on
// magenta as the highlight of each top stroke and round tops in lower
// halves, the shadow one down and one right in double lines, and the
// version in the gap of row 7.
void draw_title_letters ()
{
  bool block[title_rows + 1][title_width + 2] = {};
  for (int l = 0; l < 6; ++l)
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 6; ++c)
        if (title_letters[l][r][c] == '#')
          block[r][l * letter_pitch + c] = true;
  auto shadow = [&] (int r, int c) {
    return r >= 1 && c >= 1 && r < title_rows && c <= title_width &&
           !block[r][c] && block[r - 1][c - 1];
  };
  for (int r = 0; r < title_rows; ++r) {
    row_buffer row;
    for (int c = 0; c <= title_width; ++c) {
      int column = title_column + c;
      int letter = c / letter_pitch;
      bool round = letter == 1 || letter == 4;
      if (block[r][c]) {
        // The second block of each top stroke is the highlight.
        bool highlight = r == 0 && !round && c >= 1 && block[r][c - 1] &&
                         (c < 2 || !block[r][c - 2]);
        if (highlight)
          row.put (column, 5, 13, std::string (1, '\xDE'));
        else if (r == 0 && round)
          row.put (column, 0, 13, std::string (1, '\xDC'));
        else
          row.put (column, 0, 13, std::string (1, '\xDB'));
      } else if (shadow (r, c)) {
        bool up = shadow (r - 1, c), down = shadow (r + 1, c);
        bool left = shadow (r, c - 1), right = shadow (r, c + 1);
        uint8_t ch = 205;
        if (up && down)
          ch = 186;
        else if (down)
          ch = left && !right ? 187 : 201;
        else if (up)
          ch = right ? 200 : 188;
        else if (!left && right)
          ch = 200;
        else if (left && !right)
          ch = 188;
        row.put (column, 0, title_shadow_colour[r], std::string (1, static_cast<char> (ch)));
      }
    }
    if (r == 2)
      row.put (35, 0, 12, "   " + run.version_text + "   ");
    row.write ();
  }
}

// Draws rows 12-17: SLOTS in block letters with its shadow.
void draw_slots_letters ()
{
  const std::string b2 = repeat_char (2, 219), b3 = repeat_char (3, 219);
  const std::string half_r (1, '\xDE'), half_l (1, '\xDD');
  auto box = [] (int n, uint8_t c) { return repeat_char (n, c); };
  row_buffer r12, r13, r14, r15, r16, r17;

  r12.put (21, 0, 15, b2);
  r12.put (23, 7, 15, half_r);
  r12.put (24, 0, 15, b3);
  r12.put (27, 0, 1, box (1, 187));
  r12.put (30, 0, 15, b2);
  r12.put (32, 0, 1, box (1, 187));
  r12.put (38, 7, 15, box (1, 219) + half_r + b3);
  r12.put (43, 0, 1, box (1, 187));
  r12.put (45, 7, 15, box (1, 219) + half_l + repeat_char (4, 219));
  r12.put (51, 0, 1, box (1, 187));
  r12.put (53, 7, 15, b2 + half_r + b3);
  r12.put (59, 0, 1, box (1, 187));

  r13.put (21, 0, 15, b2);
  r13.put (23, 0, 1, box (4, 205) + box (1, 188));
  r13.put (30, 0, 15, b2);
  r13.put (32, 0, 1, box (1, 186));
  r13.put (37, 0, 15, b2);
  r13.put (39, 0, 1, box (1, 201) + box (2, 205));
  r13.put (42, 0, 15, b2);
  r13.put (44, 0, 1, box (1, 187) + box (1, 200) + box (1, 205));
  r13.put (47, 0, 15, b2);
  r13.put (49, 0, 1, box (1, 201) + box (1, 205) + box (1, 188));
  r13.put (53, 0, 15, b2);
  r13.put (55, 0, 1, box (4, 205) + box (1, 188));

  r14.put (21, 7, 15, b2 + half_r + b3);
  r14.put (27, 0, 9, box (1, 187));
  r14.put (30, 0, 15, b2);
  r14.put (32, 0, 9, box (1, 186));
  r14.put (37, 0, 15, b2);
  r14.put (39, 0, 9, box (1, 186));
  r14.put (42, 0, 15, b2);
  r14.put (44, 0, 9, box (1, 186));
  r14.put (47, 0, 15, b2);
  r14.put (49, 0, 9, box (1, 186));
  r14.put (53, 7, 15, b2 + half_r + b3);
  r14.put (59, 0, 9, box (1, 187));

  r15.put (21, 0, 9, box (1, 200) + box (3, 205));
  r15.put (25, 0, 15, b2);
  r15.put (27, 0, 9, box (1, 186));
  r15.put (30, 0, 15, b2);
  r15.put (32, 0, 9, box (1, 186));
  r15.put (37, 0, 15, b2);
  r15.put (39, 0, 9, box (1, 186));
  r15.put (42, 0, 15, b2);
  r15.put (44, 0, 9, box (1, 186));
  r15.put (47, 0, 15, b2);
  r15.put (49, 0, 9, box (1, 186) + "   " + box (1, 200) + box (3, 205));
  r15.put (57, 0, 15, b2);
  r15.put (59, 0, 9, box (1, 186));

  r16.put (21, 7, 15, b2 + half_r + b3);
  r16.put (27, 0, 11, box (1, 186));
  r16.put (30, 7, 15, b2 + half_r + b3);
  r16.put (36, 0, 11, box (1, 187));
  r16.put (37, 0, 9, box (1, 200));
  r16.put (38, 7, 15, box (1, 219) + half_r + b3);
  r16.put (43, 0, 11, box (1, 201));
  r16.put (44, 0, 9, box (1, 188));
  r16.put (47, 0, 15, b2);
  r16.put (49, 0, 11, box (1, 186));
  r16.put (53, 7, 15, b2 + half_r + b3);
  r16.put (59, 0, 11, box (1, 186));

  const std::string bottom = box (1, 200) + box (5, 205) + box (1, 188);
  r17.put (21, 0, 11, bottom + "  " + bottom + " " + box (1, 200) + box (4, 205) + box (1, 188) +
                        "   " + box (1, 200) + box (1, 205) + box (1, 188) + "   " + bottom);

  for (const row_buffer *r : {&r12, &r13, &r14, &r15, &r16, &r17})
    r->write ();
}

}  // namespace

// Clears the screen and draws the title; the caller asks for ENTER.
void show_title ()
{
  door_clear_screen ();
  door_writeln ("");
  write_colour (0, 11, repeat_char (24, ' ') + "W  ");
  write_colour (0, 12, "E  ");
  write_colour (0, 10, "L  ");
  write_colour (0, 6, "C  ");
  write_colour (0, 9, "O  ");
  write_colour (0, 14, "M  ");
  write_colour (0, 2, "E");
  write_colour (0, 4, "       T  ");
  writeln_colour (0, 3, "O");
  door_writeln ("");
  door_writeln ("");
  draw_title_letters ();
  door_writeln ("");
  draw_slots_letters ();
  door_writeln ("");
  writeln_colour (0, 8, repeat_char (24, ' ') + "PROGRAMMED BY:  Rolvan Developers");
  writeln_colour (0, 8, repeat_char (30, ' ') + "ANSI BY:  Rolvan Developers");
  door_writeln ("");
}

// Clears the screen and writes the odds chart; the caller asks for ENTER.
void show_odds_chart ()
{
  struct half {
    int colour;
    const char *pattern;
    const char *pay;
  };
  struct line {
    half left, right;
  };
  const std::string triple_bar = std::string ("\xF0" "BAR" "\xF0") + "  ";
  std::string triple_bars;
  for (int i = 0; i < 5; ++i)
    triple_bars += triple_bar;
  static const line lines[] = {
    {{12, "Cherry ------ ------ ------ ------ ", "2    "}, {12, "------ ------ ------ ------ Cherry ", "2"}},
    {{12, "Cherry Cherry ------ ------ ------ ", "4    "}, {12, "------ ------ ------ Cherry Cherry ", "4"}},
    {{12, "Cherry Cherry Cherry ------ ------ ", "6    "}, {12, "------ ------ Cherry Cherry Cherry ", "6"}},
    {{12, "Cherry Cherry Cherry Cherry ------ ", "8    "}, {12, "------ Cherry Cherry Cherry Cherry ", "8"}},
    {{12, "Cherry Cherry Cherry Cherry Cherry ", "10"}, {0, nullptr, nullptr}},
    {{14, "Lemon  Lemon  ------ ------ ------ ", "2    "}, {14, "------ ------ ------ Lemon  Lemon  ", "2"}},
    {{14, "Lemon  Lemon  Lemon  ------ ------ ", "5    "}, {14, "------ ------ Lemon  Lemon  Lemon  ", "5"}},
    {{14, "Lemon  Lemon  Lemon  Lemon  ------ ", "10   "}, {14, "------ Lemon  Lemon  Lemon  Lemon  ", "10"}},
    {{14, "Lemon  Lemon  Lemon  Lemon  Lemon  ", "20"}, {0, nullptr, nullptr}},
    {{6, "Orange Orange Orange ------ ------ ", "10   "}, {6, "Orange Orange Orange Orange ------ ", "20"}},
    {{6, "Orange Orange Orange Orange Orange ", "30"}, {0, nullptr, nullptr}},
    {{13, " Plum   Plum   Plum   Plum  ------ ", "30    "}, {13, "Plum   Plum   Plum   Plum   Plum  ", "40"}},
    {{11, " Bell   Bell   Bell   Bell   Bell  ", "50"}, {0, nullptr, nullptr}},
    {{15, "anyBAR anyBAR anyBAR anyBAR anyBAR ", "20   "}, {15, "-BAR-  -BAR-  -BAR-  -BAR-  -BAR-  ", "60"}},
  };

  door_clear_screen ();
  writeln_colour (0, 14, "                       Odds Chart for Rolvan Slot Machine");
  write_colour (0, 11, "  Roll");
  write_colour (0, 14, "               Pays");
  write_colour (0, 11, "                 Roll");
  writeln_colour (0, 10, "               Pays");
  write_colour (0, 9, "------ ------ ------ ------ ------ ");
  write_colour (0, 10, "-1   ");
  write_colour (0, 9, "------ ------ ------ ------ ------ ");
  writeln_colour (0, 10, "-1");
  for (const line &l : lines) {
    write_colour (0, l.left.colour, l.left.pattern);
    if (!l.right.pattern) {
      writeln_colour (0, 10, l.left.pay);
      continue;
    }
    write_colour (0, 10, l.left.pay);
    write_colour (0, l.right.colour, l.right.pattern);
    writeln_colour (0, 10, l.right.pay);
  }
  write_colour (0, 15, "=BAR=  =BAR=  =BAR=  =BAR=  =BAR=  ");
  write_colour (0, 10, "70   ");
  write_colour (0, 15, triple_bars);
  writeln_colour (0, 10, "80");
  door_writeln ("");
  write_colour (0, 15, "JACKPOT!!    ");
  write_colour (0, 4, "7 7 7  7 7 7  7 7 7  7 7 7  7 7 7    ");
  write_colour (0, 15, "JACKPOT!!  ");
  writeln_colour (0, 10, "100 to 1");
}
