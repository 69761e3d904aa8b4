// The pending-save journal: the names of its files, writing one player's
// next save, reading the journal back (names and contents checked, as from
// any other program) and folding its saves into the Score table the way a
// save stores its entry.
#include "game/data/pending_saves.h"

#include <algorithm>
#include <map>

#include "game/data/dates.h"
#include "platform/dos_file.h"
#include "platform/text_conversions.h"

namespace {

// The DOS name of a file in the journal.
std::string in_journal (const std::string &file)
{
  return std::string (pending_directory_name) + "\\" + file;
}

// The entry a journal file holds, when it is a pending save of the player
// its name gives: exactly one record, which encodes back to its own bytes.
bool read_entry (const std::string &file, const std::string &name, player_record &entry)
{
  std::string bytes;
  if (dos_read_file_checked (in_journal (file), bytes, player_record_size) != dos_ok
      || bytes.size () != static_cast<std::size_t> (player_record_size))
    return false;
  entry = decode_player (bytes);
  return entry.name == name && encode_player (entry) == bytes;
}

}  // namespace

std::string pending_save_name (const std::string &stored_name, unsigned number)
{
  return hex_text (stored_name) + "." + std::to_string (number);
}

bool parse_pending_save_name (const std::string &file, std::string &stored_name, unsigned &number)
{
  const std::size_t dot = file.find ('.');
  if (dot == std::string::npos || dot % 2 != 0 || dot > 2 * player_name_cap)
    return false;
  const std::string digits = file.substr (dot + 1);
  if (digits.empty () || digits.size () > 9 || digits[0] == '0'
      || !std::all_of (digits.begin (), digits.end (), [] (char c) { return c >= '0' && c <= '9'; }))
    return false;
  std::string name;
  for (std::size_t i = 0; i < dot; i += 2) {
    const int high = hex_digit_value (file[i]), low = hex_digit_value (file[i + 1]);
    if (high < 0 || low < 0)
      return false;
    name += static_cast<char> (high * 16 + low);
  }
  stored_name = name;
  number = static_cast<unsigned> (std::stoul (digits));
  return number <= pending_number_limit;
}

int write_pending_save (const player_record &entry)
{
  int code = dos_make_directory_checked (pending_directory_name);
  std::vector<std::string> files;
  if (code == dos_ok)
    code = dos_list_directory_checked (pending_directory_name, files);
  if (code != dos_ok)
    return code;
  // The player's highest number, whatever its file holds.
  unsigned highest = 0;
  for (const std::string &file : files) {
    std::string name;
    unsigned number = 0;
    if (parse_pending_save_name (file, name, number) && name == entry.name)
      highest = std::max (highest, number);
  }
  if (highest >= pending_number_limit)
    return dos_access_denied;
  return dos_rewrite_file_checked (in_journal (pending_save_name (entry.name, highest + 1)),
                                   encode_player (entry));
}

std::vector<pending_save> read_pending_saves ()
{
  std::vector<pending_save> saves;
  std::vector<std::string> files;
  // Made when missing, so that a link of that name is never read through.
  if (dos_make_directory_checked (pending_directory_name) != dos_ok
      || dos_list_directory_checked (pending_directory_name, files) != dos_ok)
    return saves;
  for (const std::string &file : files) {
    pending_save save;
    std::string name;
    if (parse_pending_save_name (file, name, save.number) && read_entry (file, name, save.entry)) {
      save.file = file;
      saves.push_back (save);
    }
  }
  std::sort (saves.begin (), saves.end (), [] (const pending_save &a, const pending_save &b) {
    if (a.entry.name != b.entry.name)
      return a.entry.name < b.entry.name;
    return a.number != b.number ? a.number < b.number : a.file < b.file;
  });
  return saves;
}

void fold_pending_saves (std::vector<player_record> &table, const std::vector<pending_save> &saves,
                         std::optional<int16_t> list_week)
{
  if (saves.empty ())
    return;
  while (table.size () < 2)
    table.push_back (player_record ());
  // Every save in turn may be the all-time top; of a player's saves his last
  // stands, placed as it would have been when it was made.
  struct last_save {
    std::size_t order;
    player_record entry;
    bool taken_out = false;  // his first entry of the table
  };
  std::map<std::string, last_save> players;
  for (std::size_t i = 0; i < saves.size (); ++i) {
    player_record entry = saves[i].entry;
    if (list_week && week_is_later (*list_week, entry.week_number))
      entry.week_number = *list_week;
    player_record &top = table[0];
    if (entry.money > top.money) {
      top.name = entry.name;
      top.money = entry.money;
      top.date = entry.date;
    }
    players[entry.name] = last_save {i, entry};
  }
  std::vector<const last_save *> placed;
  for (const auto &[name, last] : players)
    placed.push_back (&last);
  // By money, and among equal amounts in the order they were saved.
  std::sort (placed.begin (), placed.end (), [] (const last_save *a, const last_save *b) {
    return a->entry.money != b->entry.money ? a->entry.money > b->entry.money : a->order < b->order;
  });

  // One pass: each player's first entry out, each save before the first
  // entry with less money.
  std::vector<player_record> folded;
  folded.reserve (table.size () + placed.size ());
  folded.push_back (std::move (table[0]));
  folded.push_back (std::move (table[1]));
  std::size_t next = 0;
  for (std::size_t i = 2; i < table.size (); ++i) {
    auto mine = players.find (table[i].name);
    if (mine != players.end () && !mine->second.taken_out) {
      mine->second.taken_out = true;
      continue;
    }
    while (next < placed.size () && table[i].money < placed[next]->entry.money)
      folded.push_back (placed[next++]->entry);
    folded.push_back (std::move (table[i]));
  }
  while (next < placed.size ())
    folded.push_back (placed[next++]->entry);
  table = std::move (folded);
}

int remove_pending_saves (const std::vector<pending_save> &saves)
{
  int first = dos_ok;
  for (const pending_save &save : saves) {
    const int code = dos_delete_checked (in_journal (save.file));
    if (code != dos_ok && code != dos_file_not_found && first == dos_ok)
      first = code;
  }
  return first;
}
