// The player's visit in the data files: finding or adding him in the Score
// table at start-up (turning the week when his entry is of an earlier one)
// and saving him after play, with the bulletins. The records, their files and
// the week's turn are the game's data (game/data/).
#pragma once

#include <vector>

#include "game/data/data_files.h"
#include "game/data/dates.h"
#include "game/data/player_record.h"

// The Score table: entry 1 (index 0) all-time top, entry 2 last week's top,
// then this week's players by money, highest first.
extern std::vector<player_record> score_table;

void load_player ();
void save_player ();
