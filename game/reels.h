// The slot machine without its screen: the symbols, the five reel strips, the
// random stops of a spin, the pay rules and what a spin does to the money.
#pragma once

#include <cstdint>
#include <string>

constexpr int reel_count = 5;
constexpr int stops_per_reel = 25;

// Reel tables, indexed [reel 1-5][stop 1-25] (index 0 unused).
extern int16_t reel_symbol[reel_count + 1][stops_per_reel + 1];
extern std::string reel_label[reel_count + 1][stops_per_reel + 1];
extern int16_t reel_colour[reel_count + 1][stops_per_reel + 1];

// Stops of the last spin, [reel 1-5]; 0 before the first spin.
extern int reel_stop[reel_count + 1];
extern int16_t multiplier;

void setup_reels ();
void draw_stops ();
int16_t spin_multiplier (int s1, int s2, int s3, int s4, int s5);
void apply_payout (int16_t m);
