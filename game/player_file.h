// The player file rvscore.dat and the hall-of-fame records: the 63-byte
// Player record, the Score table, dates and week numbers, loading and saving
// the player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The Score table: entry 1 (index 0) all-time top, entry 2 last week's top,
// then this week's players by money, highest first.
extern std::vector<player_record> score_table;

// The name as a record stores it: its first 35 characters.
std::string stored_name (const std::string &name);

// A date as MM-DD-YY; today_string is this for the system date.
std::string date_string (int year, int month, int day);
std::string today_string ();
int16_t week_of_date (int month, int day, int year);
int16_t week_of_today ();
// True when week a comes after week b, counted in 16 bits with wrap-around.
bool week_is_later (int16_t a, int16_t b);
void create_data_files ();
void load_player ();
void save_player ();

// Rewrites rvscore.dat from the Score table in one atomic rewrite.
void write_score_file ();
