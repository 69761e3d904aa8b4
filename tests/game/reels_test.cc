// The slot machine without its screen: the reel tables, the stops of a spin,
// the pay rules over every stop combination and what a spin does to the money.
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "game/game_values.h"
#include "game/reels.h"

namespace {

enum { C = 1, L, O, P, B, S1, S2, S3, J };  // symbol codes; J the sevens

TEST (reels, tables_follow_the_strip_with_labels_and_colours)
{
  setup_reels ();
  const int reel1[26] = {0, 1, 2, 5, 3, 4, 9, 6, 3, 2, 1, 8, 3, 2, 4, 9, 5, 1, 6, 3, 7, 1, 5, 2, 4, 8};
  const int reel5[26] = {0, 1, 4, 3, 6, 1, 8, 2, 5, 4, 6, 3, 8, 9, 7, 2, 5, 1, 6, 4, 8, 7, 3, 2, 1, 2};
  for (int s = 1; s <= 25; ++s) {
    EXPECT_EQ (reel_symbol[1][s], reel1[s]) << "reel 1 stop " << s;
    EXPECT_EQ (reel_symbol[5][s], reel5[s]) << "reel 5 stop " << s;
  }
  const struct {
    int symbol;
    const char *label;
    int colour;
  } symbols[] = {
    {C, " Cherry ", 12}, {L, " Lemon  ", 14}, {O, " Orange ", 6},
    {P, "  Plum  ", 13}, {B, "  Bell  ", 11}, {S1, " -BAR-  ", 15},
    {S2, " =BAR=  ", 15}, {S3, " \xF0" "BAR\xF0  ", 15}, {J, " 7 7 7  ", 4},
  };
  for (int r = 1; r <= 5; ++r)
    for (int s = 1; s <= 25; ++s) {
      int sym = reel_symbol[r][s];
      ASSERT_GE (sym, 1);
      ASSERT_LE (sym, 9);
      EXPECT_EQ (reel_label[r][s], symbols[sym - 1].label);
      EXPECT_EQ (reel_colour[r][s], symbols[sym - 1].colour);
    }
}

TEST (reels, every_stop_combination_gives_the_designed_multiplier_counts)
{
  setup_reels ();
  long counts[101] = {};
  long total = 0;
  const auto &t = reel_symbol;
  for (int a = 1; a <= 25; ++a)
    for (int b = 1; b <= 25; ++b)
      for (int c = 1; c <= 25; ++c)
        for (int d = 1; d <= 25; ++d) {
          const int s1 = t[1][a], s2 = t[2][b], s3 = t[3][c], s4 = t[4][d];
          for (int e = 1; e <= 25; ++e) {
            int m = spin_multiplier (s1, s2, s3, s4, t[5][e]);
            ++counts[m >= 0 && m <= 100 ? m : 0];
            ++total;
            if (m < 0 || m > 100)
              ADD_FAILURE () << "multiplier " << m;
          }
        }
  std::map<int, long> by_multiplier;
  for (int m = 0; m <= 100; ++m)
    if (counts[m] != 0)
      by_multiplier[m] = counts[m];
  const std::map<int, long> expected = {
    {0, 6505373}, {2, 2768176}, {4, 379720}, {5, 30200}, {6, 45300},
    {8, 6048}, {10, 17208}, {20, 9350}, {30, 3456}, {40, 432},
    {50, 192}, {60, 72}, {70, 2}, {80, 72}, {100, 24},
  };
  EXPECT_EQ (total, 9765625);
  EXPECT_EQ (by_multiplier, expected);
}

TEST (reels, single_spins)
{
  const struct {
    int s[5];
    int multiplier;
  } cases[] = {
    {{C, L, P, B, O}, 2},
    {{O, L, P, B, C}, 2},
    {{C, L, P, B, C}, 2},
    {{C, C, P, B, C}, 4},
    {{L, C, C, C, C}, 8},
    {{C, C, C, C, C}, 10},
    {{L, L, L, L, L}, 20},
    {{P, L, L, L, L}, 10},
    {{L, O, P, B, L}, 0},
    {{O, O, P, B, B}, 0},
    {{O, O, O, P, C}, 10},
    {{P, P, P, P, B}, 30},
    {{S1, S2, S3, S1, S1}, 20},
    {{S3, S3, S3, S3, S3}, 80},
    {{J, J, J, J, B}, 0},
    {{J, J, J, J, J}, 100},
    // Beyond the design's own table: the larger of two runs, bars mixed
    // with a run, and the right-hand run of lemons.
    {{L, L, L, B, L}, 5},
    {{S2, S2, S2, S2, S2}, 70},
    {{S1, S1, S1, S1, S1}, 60},
    {{S2, S1, S1, S1, S1}, 20},
    {{B, B, B, B, B}, 50},
    {{P, P, P, P, P}, 40},
    {{O, O, O, O, O}, 30},
    {{O, O, O, O, P}, 20},
    {{B, L, L, L, L}, 10},
    {{B, B, L, L, L}, 5},
    {{B, B, B, L, L}, 2},
    {{B, B, B, B, O}, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ (spin_multiplier (c.s[0], c.s[1], c.s[2], c.s[3], c.s[4]), c.multiplier)
      << c.s[0] << c.s[1] << c.s[2] << c.s[3] << c.s[4];
}

TEST (reels, payout_changes_money_and_turns)
{
  const struct {
    const char *what;
    int16_t m;
    play_values_t before;
    play_values_t after;
  } cases[] = {
    // bankroll, turns left, turns today, winnings, losses, bet, last bet
    {"loss of the whole bankroll", 0, {1000, 19, 20, 0, 500, 1000, 1000}, {0, 19, 20, 0, 1500, 1000, 1000}},
    {"win gives the turn back", 2, {1000, 19, 20, 300, 0, 100, 100}, {1200, 20, 21, 500, 0, 100, 100}},
    {"jackpot", 100, {5000, 5, 20, 0, 0, 50, 50}, {10000, 6, 21, 5000, 0, 50, 50}},
    {"win above the largest amount is held", 100,
     {INT32_MAX - 5, 3, 20, INT32_MAX - 10, 0, 30000000, 30000000},
     {INT32_MAX, 4, 21, INT32_MAX, 0, 30000000, 30000000}},
    {"whole bankroll at 100 times is held", 100,
     {INT32_MAX, 1, 1, 0, 0, INT32_MAX, INT32_MAX},
     {INT32_MAX, 2, 2, INT32_MAX, 0, INT32_MAX, INT32_MAX}},
    {"losses are held too", 0,
     {INT32_MAX, 1, 1, 0, INT32_MAX - 1, 100, 100},
     {INT32_MAX - 100, 1, 1, 0, INT32_MAX, 100, 100}},
  };
  for (const auto &c : cases) {
    play = c.before;
    apply_payout (c.m);
    EXPECT_EQ (play.bankroll, c.after.bankroll) << c.what;
    EXPECT_EQ (play.turns_remaining, c.after.turns_remaining) << c.what;
    EXPECT_EQ (play.turns_today, c.after.turns_today) << c.what;
    EXPECT_EQ (play.total_winnings, c.after.total_winnings) << c.what;
    EXPECT_EQ (play.total_losses, c.after.total_losses) << c.what;
  }
}

TEST (reels, stops_cover_the_whole_strip_and_nothing_else)
{
  bool seen[6][26] = {};
  for (int spin = 0; spin < 2000; ++spin) {
    draw_stops ();
    for (int r = 1; r <= 5; ++r) {
      ASSERT_GE (reel_stop[r], 1);
      ASSERT_LE (reel_stop[r], 25);
      seen[r][reel_stop[r]] = true;
    }
  }
  for (int r = 1; r <= 5; ++r)
    for (int s = 1; s <= 25; ++s)
      EXPECT_TRUE (seen[r][s]) << "reel " << r << " never stopped at " << s;
}

}  // namespace
