// rvscore.dat and rvhof.dat made, read into tables and written from them,
// each write one atomic rewrite of the whole file.
#include "game/data/data_files.h"

#include <algorithm>

#include "game/data/dates.h"
#include "platform/dos_file.h"

namespace {

// The creation values of the two special entries.
constexpr const char *nobody_name = "No One";
constexpr const char *nobody_date = "10-10-92";

}  // namespace

// The two special entries of a new rvscore.dat.
std::vector<player_record> new_score_entries ()
{
  player_record nobody;
  nobody.name = nobody_name;
  nobody.date = nobody_date;
  return {nobody, nobody};
}

// Creates each data file that is missing with its first records.
void create_data_files ()
{
  if (!dos_file_exists (score_file_name))
    dos_rewrite_file (score_file_name, encode_table (new_score_entries ()));
  if (!dos_file_exists (hof_file_name)) {
    player_record header;
    header.name = hof_header_name;
    header.date = today_string ();
    dos_rewrite_file (hof_file_name, encode_player (header));
  }
}

namespace {

// rvscore.dat's entries from the file open into the table: the two special
// entries, then every player's, each decoded from the file's bytes where it
// stands into an entry whose room is kept from the last read.
void read_entries (record_reader &file, std::vector<player_record> &table)
{
  const std::string &bytes = file.contents ();
  const std::size_t whole = bytes.size () / player_record_size;
  if (whole < 2 || bytes.size () % player_record_size != 0) {
    // The record cut short, or missing, stops the program as its read does.
    file.seek (static_cast<int> (whole));
    file.read ();
  }
  table.reserve (whole + 1);  // and a place for a player new to the list
  table.resize (whole);
  for (std::size_t i = 0; i < whole; ++i)
    decode_player_at (bytes, i * player_record_size, table[i]);
  file.close ();
}

}  // namespace

// Reads rvscore.dat.
std::vector<player_record> read_score_file ()
{
  std::vector<player_record> table;
  record_reader file;
  file.open (score_file_name, player_record_size);
  read_entries (file, table);
  return table;
}

// Reads rvscore.dat once: only a file that does not read (missing among
// others) goes through the making of the data files before it is read.
void make_and_read_score_file (std::vector<player_record> &table)
{
  record_reader file;
  if (file.open_checked (score_file_name, player_record_size) != dos_ok) {
    create_data_files ();
    file.open (score_file_name, player_record_size);
  } else if (!dos_file_exists (hof_file_name)) {
    create_data_files ();
  }
  read_entries (file, table);
}

// Reads every record of rvhof.dat.
std::vector<std::string> read_hof_file ()
{
  record_reader file;
  file.open (hof_file_name, player_record_size);
  std::vector<std::string> hof;
  while (!file.eof ())
    hof.push_back (file.read ());
  file.close ();
  return hof;
}

// The records one after another, written into a buffer of their size.
void encode_table (const std::vector<player_record> &table, std::string &bytes)
{
  bytes.assign (table.size () * player_record_size, '\0');
  for (std::size_t i = 0; i < table.size (); ++i)
    encode_player_at (bytes, i * player_record_size, table[i]);
}

// The same in a new buffer.
std::string encode_table (const std::vector<player_record> &table)
{
  std::string bytes;
  encode_table (table, bytes);
  return bytes;
}

// Writes the whole table to rvscore.dat in one atomic rewrite, through a
// buffer kept from one save to the next.
void write_score_file (const std::vector<player_record> &table)
{
  static std::string bytes;
  encode_table (table, bytes);
  dos_rewrite_file (score_file_name, bytes);
}

std::size_t store_entry (std::vector<player_record> &table, const player_record &entry)
{
  // A table that was never loaded still gets its special entries.
  while (table.size () < 2)
    table.push_back (player_record ());
  player_record &top = table[0];
  if (entry.money > top.money) {
    top.name = entry.name;
    top.money = entry.money;
    top.date = entry.date;
  }
  auto mine = std::find_if (table.begin () + 2, table.end (),
                            [&entry] (const player_record &r) { return r.name == entry.name; });
  if (mine != table.end ())
    table.erase (mine);
  auto place = std::find_if (table.begin () + 2, table.end (),
                             [&entry] (const player_record &r) { return r.money < entry.money; });
  const auto stored = table.insert (place, entry);
  return static_cast<std::size_t> (stored - table.begin ());
}
