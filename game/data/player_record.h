// The 63-byte Player record that rvscore.dat and the hall of fame rvhof.dat
// are made of, the data files' names, and a player's name as a record
// stores it.
#pragma once

#include <cstdint>
#include <string>

constexpr int player_record_size = 63;
constexpr std::size_t player_name_cap = 35;

// The data files, in the current directory.
constexpr const char *score_file_name = "rvscore.dat";
constexpr const char *hof_file_name = "rvhof.dat";

// The name field of the hall of fame's first record.
constexpr const char *hof_header_name = "Game Began on: ";

struct player_record {
  int16_t week_number = 0;
  std::string date;        // at most 10 characters
  int32_t total_won = 0;
  int32_t total_lost = 0;
  int16_t turns_left = 0;
  std::string name;        // at most 35 characters
  int32_t money = 0;
};

std::string encode_player (const player_record &r);
player_record decode_player (const std::string &bytes);
// The same at a record's place in a whole file's bytes, which hold the
// record's 63 bytes; a record read so keeps the room of its texts.
void encode_player_at (std::string &bytes, std::size_t at, const player_record &r);
void decode_player_at (const std::string &bytes, std::size_t at, player_record &r);

// The name as a record stores it: its first 35 characters.
std::string stored_name (const std::string &name);
