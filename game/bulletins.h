// The standings bulletins after a save, as the game's settings name them.
#pragma once

#include <vector>

#include "game/data/player_record.h"

// Writes every configured bulletin from the Score table as rvscore.dat now
// holds it, with the board's name of this call.
void write_bulletins (const std::vector<player_record> &table);
