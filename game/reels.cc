// The slot machine without its screen: the nine symbols with their labels and
// colours, the five reel strips built from the reel-strip text, the random
// stops of a spin, the three pay rules and what a spin does to the money.
#include "game/reels.h"

#include <algorithm>
#include <climits>

#include "game/game_values.h"
#include "platform/clock.h"

int16_t reel_symbol[reel_count + 1][stops_per_reel + 1];
std::string reel_label[reel_count + 1][stops_per_reel + 1];
int16_t reel_colour[reel_count + 1][stops_per_reel + 1];
int reel_stop[reel_count + 1];
int16_t multiplier;

namespace {

enum symbol_code : int {
  cherry = 1, lemon, orange, plum, bell, single_bar, double_bar, triple_bar, sevens,
};

// Label and colour by symbol code (index 0 unused).
const struct {
  const char *label;
  int16_t colour;
} symbols[10] = {
  {"", 0},
  {" Cherry ", 12},
  {" Lemon  ", 14},
  {" Orange ", 6},
  {"  Plum  ", 13},
  {"  Bell  ", 11},
  {" -BAR-  ", 15},
  {" =BAR=  ", 15},
  {" \xF0" "BAR\xF0  ", 15},
  {" 7 7 7  ", 4},
};

// Reel 1 first, each reel's stops 1 to 25 in order.
const char reel_strip_text[] =
  "12534963218324951637152484251438135256174524961328146945324851497586492514338491532682953148963169271436182546389725164873212";

// Pays of a run from the left by symbol and run length 1-5 (0: no pay).
const int16_t left_pays[10][6] = {
  {0, 0, 0, 0, 0, 0},
  {0, 2, 4, 6, 8, 10},     // cherry
  {0, 0, 2, 5, 10, 20},    // lemon
  {0, 0, 0, 10, 20, 30},   // orange
  {0, 0, 0, 0, 30, 40},    // plum
  {0, 0, 0, 0, 0, 50},     // bell
  {0, 0, 0, 0, 0, 60},     // single bar
  {0, 0, 0, 0, 0, 70},     // double bar
  {0, 0, 0, 0, 0, 80},     // triple bar
  {0, 0, 0, 0, 0, 100},    // sevens
};

// Pays of a run from the right; a run of five pays as four.
const int16_t right_pays[10][6] = {
  {0, 0, 0, 0, 0, 0},
  {0, 2, 4, 6, 8, 8},      // cherry
  {0, 0, 2, 5, 10, 10},    // lemon
};

bool is_bar (int s)
{
  return s == single_bar || s == double_bar || s == triple_bar;
}

bool is_symbol (int s)
{
  return s >= cherry && s <= sevens;
}

// Holds a sum at the largest 32-bit amount.
int32_t capped (int64_t sum)
{
  return static_cast<int32_t> (std::clamp<int64_t> (sum, INT32_MIN, INT32_MAX));
}

}  // namespace

// Builds the three reel tables from the reel-strip text.
void setup_reels ()
{
  for (int r = 1; r <= reel_count; ++r) {
    for (int s = 1; s <= stops_per_reel; ++s) {
      int d = reel_strip_text[stops_per_reel * (r - 1) + s - 1] - '0';
      reel_symbol[r][s] = static_cast<int16_t> (d);
      reel_label[r][s] = symbols[d].label;
      reel_colour[r][s] = symbols[d].colour;
    }
  }
}

// Re-seeds from the clock and draws the five stops of a spin.
void draw_stops ()
{
  randomize ();
  for (int r = 1; r <= reel_count; ++r)
    reel_stop[r] = random_int (stops_per_reel) + 1;
}

// The multiplier the five symbols pay: the largest of the all-bars rule and
// the runs from the left and from the right; 0 for a loss.
int16_t spin_multiplier (int s1, int s2, int s3, int s4, int s5)
{
  const int s[5] = {s1, s2, s3, s4, s5};
  int16_t best = 0;
  if (is_bar (s1) && is_bar (s2) && is_bar (s3) && is_bar (s4) && is_bar (s5))
    best = 20;
  if (is_symbol (s1)) {
    int run = 1;
    while (run < 5 && s[run] == s1)
      ++run;
    if (left_pays[s1][run] > best)
      best = left_pays[s1][run];
  }
  if (s5 == cherry || s5 == lemon) {
    int run = 1;
    while (run < 5 && s[4 - run] == s5)
      ++run;
    if (right_pays[s5][run] > best)
      best = right_pays[s5][run];
  }
  return best;
}

// A loss takes the bet; a win gives the turn back and adds m times the bet,
// computed in 64 bits and held at the largest 32-bit amount.
void apply_payout (int16_t m)
{
  if (m == 0) {
    play.bankroll = capped (int64_t {play.bankroll} - play.bet);
    play.total_losses = capped (int64_t {play.total_losses} + play.bet);
    return;
  }
  ++play.turns_today;
  ++play.turns_remaining;
  int64_t win = int64_t {m} * play.bet;
  play.bankroll = capped (play.bankroll + win);
  play.total_winnings = capped (play.total_winnings + win);
}
