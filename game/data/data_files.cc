// rvscore.dat and rvhof.dat made, read into tables and written from them,
// each write one atomic rewrite of the whole file.
#include "game/data/data_files.h"

#include "game/data/dates.h"
#include "platform/dos_file.h"

namespace {

// The creation values of the two special entries.
constexpr const char *nobody_name = "No One";
constexpr const char *nobody_date = "10-10-92";

}  // namespace

// Creates each data file that is missing with its first records.
void create_data_files ()
{
  if (!dos_file_exists (score_file_name)) {
    player_record nobody;
    nobody.name = nobody_name;
    nobody.date = nobody_date;
    dos_rewrite_file (score_file_name, encode_player (nobody) + encode_player (nobody));
  }
  if (!dos_file_exists (hof_file_name)) {
    player_record header;
    header.name = hof_header_name;
    header.date = today_string ();
    dos_rewrite_file (hof_file_name, encode_player (header));
  }
}

// Reads rvscore.dat: the two special entries, then every player's.
std::vector<player_record> read_score_file ()
{
  record_reader file;
  file.open (score_file_name, player_record_size);
  std::vector<player_record> table;
  table.push_back (decode_player (file.read ()));
  table.push_back (decode_player (file.read ()));
  while (!file.eof ())
    table.push_back (decode_player (file.read ()));
  file.close ();
  return table;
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

// The records one after another.
std::string encode_table (const std::vector<player_record> &table)
{
  std::string bytes;
  bytes.reserve (table.size () * player_record_size);
  for (const player_record &r : table)
    bytes += encode_player (r);
  return bytes;
}

// Writes the whole table to rvscore.dat in one atomic rewrite.
void write_score_file (const std::vector<player_record> &table)
{
  dos_rewrite_file (score_file_name, encode_table (table));
}
