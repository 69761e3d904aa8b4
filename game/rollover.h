// The weekly roll-over: the week's leader goes into the hall of fame and the
// week's list starts again.
#pragma once

#include <string>
#include <vector>

#include "game/player_file.h"

void weekly_rollover ();

// The hall of fame's records (the header first) once the week's leader is
// added: the header and at most the ten latest winners.
std::vector<std::string> hof_with_winner (std::vector<std::string> hof, const player_record &leader);
