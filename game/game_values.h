// The game-wide values: the Play values the play loop works on, the run
// values of the whole run, and the game's settings from the control file.
#pragma once

#include <cstdint>
#include <string>

#include "game/data/bulletins.h"
#include "game/data/league_settings.h"

struct play_values_t {
  int32_t bankroll = 0;
  int16_t turns_remaining = 0;
  int16_t turns_today = 0;
  int32_t total_winnings = 0;
  int32_t total_losses = 0;
  int32_t bet = 0;
  int32_t last_bet = 0;
};

struct run_values_t {
  std::string player_name;
  int16_t node_number = 0;
  std::string version_text;
  bool sound_on = false;
  bool has_played = false;
  bool new_player = false;
  int16_t player_week = 0;   // the week of the player's entry, after any roll-over
};

// The game's keys of the control file, as text, and the node of parameter 1.
struct game_settings_t {
  std::string node_text;     // one or two characters
  int node_number = 0;       // 1-99
  std::string turns_text;    // at most 2 characters
  std::string money_text;    // at most 9 characters
  bulletin_paths bulletins;  // ANSBUL, ASCBUL, HTMLBUL, JSONBUL: at most 60 characters each
  bool multinode = false;    // every node plays at once, the shared files under one lock
  league_settings league;    // the LEAGUE keys; off without LEAGUE
};

extern play_values_t play;
extern run_values_t run;
extern game_settings_t game_settings;
