// The pending-save journal rvpending.d/ (MULTINODE only): a save that finds
// the shared files' lock held writes the player's entry after his visit as
// a file of one Player record, <hex of the stored name>.<n>, and goes on;
// whoever next holds the lock folds the journal's saves into the Score table,
// each player's in order of n, and removes them. The journal's files are
// read as untrusted: a name or contents that are not a pending save are
// left alone. Taking the lock and rewriting rvscore.dat are the data lock's
// and the data files'.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/player_record.h"

// The journal's directory, beside the data files.
constexpr const char *pending_directory_name = "rvpending.d";

// The highest number a player's pending save may carry.
constexpr unsigned pending_number_limit = 999999999;

// One pending save: the journal's file and the entry it holds.
struct pending_save {
  std::string file;      // its name in rvpending.d
  unsigned number = 0;   // n, which orders one player's saves
  player_record entry;
};

// The file name of a player's n-th pending save: the stored name's bytes in
// hexadecimal, a dot and n in decimal.
std::string pending_save_name (const std::string &stored_name, unsigned number);

// The stored name and n a journal file's name gives; false for any other
// name (a temporary file of a rewrite, a file put there by hand).
bool parse_pending_save_name (const std::string &file, std::string &stored_name, unsigned &number);

// Writes the entry as its player's next pending save (n one more than his
// highest), atomically; makes rvpending.d when it is missing. Returns 0 or
// a DOS error code.
int write_pending_save (const player_record &entry);

// The journal's pending saves, each player's in order of n; rvpending.d is
// made when missing, and one that is no directory (a link) has none. Files
// whose name or contents are not a pending save (its one record, of the
// player its name gives) are left out.
std::vector<pending_save> read_pending_saves ();

// Folds pending saves into the Score table, in their order, as their saves
// would have stored them one by one (store_entry), in one pass over the
// table; an entry of a week before list_week (the week the list was turned
// to) is stored in that week, as a late save after a roll-over is.
void fold_pending_saves (std::vector<player_record> &table, const std::vector<pending_save> &saves,
                         std::optional<int16_t> list_week);

// Removes the journal's files of the pending saves once they are folded in;
// a file already gone is fine. Returns 0 or the first DOS error code.
int remove_pending_saves (const std::vector<pending_save> &saves);
