// The standings bulletins, ANSI and plain text, for the BBS to show.
#pragma once

#include <vector>

#include "game/data/player_record.h"

// Writes both bulletins from the Score table as rvscore.dat now holds it.
void write_bulletins (const std::vector<player_record> &table);
