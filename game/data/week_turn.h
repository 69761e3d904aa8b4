// The turn of the week, one rule for the game's roll-over and rolvan-admin:
// the week's leader goes into the hall of fame (the header and at most the
// ten latest winners) and becomes last week's top score, and the week's list
// starts again. Under MULTINODE the players who came new in the new week
// before it turned keep their entries, and the leader is the old weeks' best.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/player_record.h"

// What the turn leaves: the files' new contents and the week's winner.
struct week_turn {
  int16_t week = 0;               // the new week
  bool shared = false;            // MULTINODE: rvweek.dat stores the week
  bool has_winner = false;        // a leader of the closed week was found
  player_record winner;
  bool hof_changed = false;       // the winner was not recorded already
  std::vector<std::string> hof;   // the hall of fame's records
  std::vector<player_record> table;
};

// Turns the week of a Score table (its two special entries first) into
// new_week. The leader is entry 3, or under MULTINODE the first entry of an
// earlier week; there the entries of new_week or later stay. fresh, when
// given, is the loading player's new entry: his old entries go, and it
// stands after every kept entry with as much money. A winner already
// recorded last for his week (a turn stopped between its two rewrites) is
// not recorded again.
week_turn turn_week (const std::vector<player_record> &table, std::vector<std::string> hof,
                     int16_t new_week, bool multinode, const player_record *fresh);

// Writes the turn: the hall of fame first (when it changed), then
// rvscore.dat, each in one atomic rewrite, so that a stop between the two
// leaves the winner recorded and the old week in place; under MULTINODE then
// rvweek.dat. Returns 0 or the DOS error code of the rewrite that failed
// (dos_failure_detail says why).
int write_week_turn (const week_turn &turn);
