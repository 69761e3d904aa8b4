// The data files as tables: rvscore.dat (entry 1 the all-time top, entry 2
// last week's top, then the week's players by money, highest first) and the
// hall of fame rvhof.dat (its header, then the weekly winners), created when
// missing, read whole and rewritten in one atomic rewrite.
#pragma once

#include <string>
#include <vector>

#include "game/data/player_record.h"

// The two special entries of a new rvscore.dat ("No One", "10-10-92").
std::vector<player_record> new_score_entries ();
// Creates rvscore.dat with its two special entries and rvhof.dat with its
// header, each only when it is missing.
void create_data_files ();

// rvscore.dat's entries, every one as it is (at least the two special ones);
// a record cut short stops with error 100.
std::vector<player_record> read_score_file ();
// The same into a table (its entries' room kept) after create_data_files,
// with rvscore.dat read once however large it is.
void make_and_read_score_file (std::vector<player_record> &table);
// The hall of fame's records as they are; a record cut short stops with
// error 100.
std::vector<std::string> read_hof_file ();

// The bytes of a table's records, in a new buffer or in one kept.
std::string encode_table (const std::vector<player_record> &table);
void encode_table (const std::vector<player_record> &table, std::string &bytes);
// Rewrites rvscore.dat from a table in one atomic rewrite.
void write_score_file (const std::vector<player_record> &table);

// Stores a player's entry in a Score table as a save does: the all-time top
// when it has more money (strictly), and his entry (his first one taken out)
// before the first entry with less money. Returns the entry's place.
std::size_t store_entry (std::vector<player_record> &table, const player_record &entry);
