// The player file rvscore.dat: the 63-byte Player record it shares with the
// hall of fame, the in-memory Score table, the date string and week number,
// finding or adding the player at start-up and saving him after play. The
// roll-over of the week and the bulletins are their own files. Under
// MULTINODE the load and each save hold the shared files' lock, and a save
// reads the file again, so that every node's latest save stays in it.
#include "game/player_file.h"

#include "door/utilities.h"
#include "game/bulletins.h"
#include "game/data_lock.h"
#include "game/game_values.h"
#include "game/rollover.h"
#include "platform/clock.h"
#include "platform/dos_file.h"

std::vector<player_record> score_table;

namespace {

// Field offsets and capacities of the Player record.
constexpr int off_week = 0, off_date = 2, off_won = 13, off_lost = 17;
constexpr int off_turns = 21, off_name = 23, off_money = 59;
constexpr int date_cap = 10;

// The creation values of the two special entries.
constexpr const char *nobody_name = "No One";
constexpr const char *nobody_date = "10-10-92";

// Last week's top entry as this run last read or wrote it; only a roll-over
// changes it, so a different one in the file means that the week has turned
// since. Empty until the player is loaded.
std::string last_week_seen;

// Reads rvscore.dat into the Score table, every entry as it is.
void read_score_file ()
{
  record_reader file;
  file.open (score_file_name, player_record_size);
  score_table.clear ();
  score_table.push_back (decode_player (file.read ()));
  score_table.push_back (decode_player (file.read ()));
  while (!file.eof ())
    score_table.push_back (decode_player (file.read ()));
  file.close ();
}

// Under MULTINODE the save starts from the file as the other nodes left it;
// when the week turned since this player's load, his old entry went with it
// and he is stored as a player of the new week.
void reread_for_save ()
{
  create_data_files ();
  read_score_file ();
  // A player without an entry (new, or dropped by the turn) gets his place
  // at the end, which the save then moves to his place by money.
  const std::string me = stored_name (run.player_name);
  bool found = false;
  for (std::size_t i = 2; i < score_table.size (); ++i)
    found = found || score_table[i].name == me;
  if (!found) {
    player_record r;
    r.name = me;
    score_table.push_back (r);
  }
  const bool turned = !last_week_seen.empty () && encode_player (score_table[1]) != last_week_seen;
  if (turned && week_is_later (week_of_today (), run.player_week))
    run.player_week = week_of_today ();
}

}  // namespace

// Turns a record into its 63 bytes; unused bytes of the strings are zero.
std::string encode_player (const player_record &r)
{
  std::string rec (player_record_size, '\0');
  put_u16 (rec, off_week, static_cast<uint16_t> (r.week_number));
  put_pstring (rec, off_date, date_cap, r.date);
  put_u32 (rec, off_won, static_cast<uint32_t> (r.total_won));
  put_u32 (rec, off_lost, static_cast<uint32_t> (r.total_lost));
  put_u16 (rec, off_turns, static_cast<uint16_t> (r.turns_left));
  put_pstring (rec, off_name, player_name_cap, r.name);
  put_u32 (rec, off_money, static_cast<uint32_t> (r.money));
  return rec;
}

// Reads a record from its 63 bytes (missing bytes read as zero).
player_record decode_player (const std::string &bytes)
{
  std::string rec = bytes;
  rec.resize (player_record_size, '\0');
  player_record r;
  r.week_number = static_cast<int16_t> (get_u16 (rec, off_week));
  r.date = get_pstring (rec, off_date, date_cap);
  r.total_won = static_cast<int32_t> (get_u32 (rec, off_won));
  r.total_lost = static_cast<int32_t> (get_u32 (rec, off_lost));
  r.turns_left = static_cast<int16_t> (get_u16 (rec, off_turns));
  r.name = get_pstring (rec, off_name, player_name_cap);
  r.money = static_cast<int32_t> (get_u32 (rec, off_money));
  return r;
}

// The player's name as the record stores it: its first 35 characters.
std::string stored_name (const std::string &name)
{
  return name.substr (0, player_name_cap);
}

// MM-DD-YY of a date: month and day padded to two digits, the year's third
// and fourth digits.
std::string date_string (int year, int month, int day)
{
  auto two = [] (int n) {
    std::string s = std::to_string (n);
    return s.size () < 2 ? "0" + s : s;
  };
  std::string y = std::to_string (year);
  y = y.size () > 2 ? y.substr (2, 2) : std::string ();
  return two (month) + "-" + two (day) + "-" + y;
}

// Today's date as MM-DD-YY.
std::string today_string ()
{
  dos_date d = get_date ();
  return date_string (d.year, d.month, d.day);
}

// The week number of a date: the days since 1 January of year 1 (a Monday),
// divided into weeks from Monday to Sunday, kept in 16 bits.
int16_t week_of_date (int month, int day, int year)
{
  static const int correction[12] = {0, 1, -1, 0, 0, 1, 1, 2, 3, 3, 4, 4};
  int32_t y = year - 1;
  int32_t days = 365 * y + y / 4 - y / 100 + y / 400;
  if (month >= 1 && month <= 12)
    days += 30 * (month - 1) + correction[month - 1];
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month > 2 && leap)
    days += 1;
  days += day;
  return static_cast<int16_t> (static_cast<uint16_t> ((days - 1) / 7));
}

// The week number of today.
int16_t week_of_today ()
{
  dos_date d = get_date ();
  return week_of_date (d.month, d.day, d.year);
}

// Week a follows week b when the 16-bit distance from b to a is positive, so
// the order holds across the wrap of the stored week numbers.
bool week_is_later (int16_t a, int16_t b)
{
  return static_cast<int16_t> (static_cast<uint16_t> (a) - static_cast<uint16_t> (b)) > 0;
}

// Creates rvscore.dat with its two special entries and rvhof.dat with its
// header, each only when it is missing.
void create_data_files ()
{
  if (!file_exists (score_file_name)) {
    player_record nobody;
    nobody.name = nobody_name;
    nobody.date = nobody_date;
    dos_rewrite_file (score_file_name, encode_player (nobody) + encode_player (nobody));
  }
  if (!file_exists (hof_file_name)) {
    player_record header;
    header.name = hof_header_name;
    header.date = today_string ();
    dos_rewrite_file (hof_file_name, encode_player (header));
  }
}

// Reads rvscore.dat into the Score table, finds the player or adds him, sets
// the play values from his entry (the last one of his name) and turns the
// week when today's week is later than his entry's; an entry of a later week
// (a clock set back) is kept as it is.
void load_player ()
{
  data_lock_hold lock;
  create_data_files ();
  run.new_player = true;
  const std::string today = today_string ();
  const std::string me = stored_name (run.player_name);
  const int16_t start_turns = play.turns_remaining;
  const int16_t start_turns_today = play.turns_today;

  read_score_file ();
  for (std::size_t i = 2; i < score_table.size (); ++i) {
    const player_record &r = score_table[i];
    if (r.name == me) {
      // Every field comes from this entry: an earlier one of the same name
      // leaves nothing behind.
      play.bankroll = r.money;
      play.total_winnings = r.total_won;
      play.total_losses = r.total_lost;
      play.turns_remaining = r.date == today ? r.turns_left : start_turns;
      play.turns_today = r.date == today ? r.turns_left : start_turns_today;
      run.player_week = r.week_number;
      run.new_player = false;
    }
  }

  if (run.new_player) {
    player_record r;
    r.name = me;
    r.date = today;
    r.week_number = week_of_today ();
    r.money = play.bankroll;
    r.turns_left = play.turns_remaining;
    score_table.push_back (r);
    run.player_week = r.week_number;
  }

  if (week_is_later (week_of_today (), run.player_week))
    weekly_rollover ();
  last_week_seen = encode_player (score_table[1]);
}

// Writes the whole Score table to rvscore.dat in one atomic rewrite.
void write_score_file ()
{
  std::string bytes;
  for (const player_record &r : score_table)
    bytes += encode_player (r);
  dos_rewrite_file (score_file_name, bytes);
}

// Records the all-time top, moves the player's entry, with his own week, to
// its place by money (after every entry with as much money), rewrites
// rvscore.dat and the bulletins.
void save_player ()
{
  data_lock_hold lock;
  if (game_settings.multinode)
    reread_for_save ();
  std::vector<player_record> &t = score_table;
  const int32_t m = play.bankroll;
  const std::string today = today_string ();
  const std::string me = stored_name (run.player_name);

  // A table that was never loaded still gets its special entries and a
  // place for the player.
  while (t.size () < 3)
    t.push_back (player_record ());

  if (m > t[0].money) {
    t[0].name = me;
    t[0].money = m;
    t[0].date = today;
  }

  std::size_t slot = 2;
  if (t.size () > 3) {
    // Take the player's entry out; the last place keeps a copy of the entry
    // before it, which the insertion below overwrites.
    std::size_t i = 2;
    while (i < t.size () && t[i].name != me)
      ++i;
    if (i < t.size ()) {
      for (std::size_t j = i; j + 1 < t.size (); ++j)
        t[j] = t[j + 1];
    } else {
      // Not in the table: make room rather than overwrite another player.
      t.push_back (t.back ());
    }

    std::size_t k = 2;
    while (k < t.size () && t[k].money >= m)
      ++k;
    if (k < t.size ()) {
      for (std::size_t j = t.size () - 1; j > k; --j)
        t[j] = t[j - 1];
      slot = k;
    } else {
      slot = t.size () - 1;
    }
  }

  // The entry carries the player's own week, whatever the slot held before.
  player_record &e = t[slot];
  e.week_number = run.player_week;
  e.name = me;
  e.money = m;
  e.total_won = play.total_winnings;
  e.total_lost = play.total_losses;
  e.date = today;
  e.turns_left = play.turns_remaining;

  write_score_file ();
  if (!last_week_seen.empty ())
    last_week_seen = encode_player (t[1]);
  write_bulletins ();
}
