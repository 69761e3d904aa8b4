// The board's published results after a write of rvscore.dat: the standings
// bulletins as the game's settings name them, and the league's pass.
#pragma once

#include <vector>

#include "game/data/player_record.h"

// Writes every configured bulletin from the Score table as rvscore.dat now
// holds it, with the board's name of this call.
void write_bulletins (const std::vector<player_record> &table);

// With LEAGUE, the league's pass with this board's standings of the Score
// table as rvscore.dat now holds it: the list and packets taken, the board's
// own sent. A pass that cannot run (a directory missing or not writable) is
// warned of and the game goes on; without LEAGUE nothing is done.
void run_league_pass (const std::vector<player_record> &table);
