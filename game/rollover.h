// The game's weekly roll-over: the week turned for the player who is loading,
// who starts the new week with its money and turns.
#pragma once

#include <vector>

#include "game/data/player_record.h"

// Turns the week of the Score table at the player's load.
void weekly_rollover (std::vector<player_record> &score_table);
