// What every form of the standings shows, from the Score table and the hall
// of fame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/player_record.h"

// What the bulletins show, each record as its file holds it (texts cut to
// their fields).
struct standings {
  std::string bbs_name;
  int16_t week = 0;                       // the week the standings are of
  player_record all_time, last_week;
  std::vector<player_record> top;         // this week's first ten
  player_record hall_of_fame_header;      // "Game Began on: " and the date
  std::vector<player_record> hall_of_fame;  // the weekly winners
};

// The standings of a Score table and the hall of fame's records (its header
// first, as rvhof.dat holds them; none when it is missing).
standings standings_of (const std::string &bbs_name, const std::vector<player_record> &table,
                        const std::vector<player_record> &hof_records);
