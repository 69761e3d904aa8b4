// The Player record's layout: each field at its offset, little-endian
// numbers and length-prefixed strings, unused bytes zero.
#include "game/data/player_record.h"

#include "platform/dos_file.h"

namespace {

// Field offsets and capacities of the Player record.
constexpr int off_week = 0, off_date = 2, off_won = 13, off_lost = 17;
constexpr int off_turns = 21, off_name = 23, off_money = 59;
constexpr int date_cap = 10;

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
