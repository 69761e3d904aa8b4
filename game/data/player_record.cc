// The Player record's layout: each field at its offset, little-endian
// numbers and length-prefixed strings, unused bytes zero.
#include "game/data/player_record.h"

#include <algorithm>

#include "platform/dos_file.h"

namespace {

// Field offsets and capacities of the Player record.
constexpr int off_week = 0, off_date = 2, off_won = 13, off_lost = 17;
constexpr int off_turns = 21, off_name = 23, off_money = 59;
constexpr int date_cap = 10;

}  // namespace

// Writes a record's 63 bytes at `at` of a buffer that holds them already;
// unused bytes of the strings are zero.
void encode_player_at (std::string &bytes, std::size_t at, const player_record &r)
{
  const int base = static_cast<int> (at);
  put_u16 (bytes, base + off_week, static_cast<uint16_t> (r.week_number));
  put_pstring (bytes, base + off_date, date_cap, r.date);
  put_u32 (bytes, base + off_won, static_cast<uint32_t> (r.total_won));
  put_u32 (bytes, base + off_lost, static_cast<uint32_t> (r.total_lost));
  put_u16 (bytes, base + off_turns, static_cast<uint16_t> (r.turns_left));
  put_pstring (bytes, base + off_name, player_name_cap, r.name);
  put_u32 (bytes, base + off_money, static_cast<uint32_t> (r.money));
}

// Reads the record at `at` of a buffer that holds all of it into r, whose
// texts keep their room.
void decode_player_at (const std::string &bytes, std::size_t at, player_record &r)
{
  const int base = static_cast<int> (at);
  auto text = [&bytes, at] (int offset, std::size_t cap, std::string &s) {
    const std::size_t from = at + static_cast<std::size_t> (offset);
    s.assign (bytes, from + 1, std::min<std::size_t> (static_cast<uint8_t> (bytes[from]), cap));
  };
  r.week_number = static_cast<int16_t> (get_u16 (bytes, base + off_week));
  text (off_date, date_cap, r.date);
  r.total_won = static_cast<int32_t> (get_u32 (bytes, base + off_won));
  r.total_lost = static_cast<int32_t> (get_u32 (bytes, base + off_lost));
  r.turns_left = static_cast<int16_t> (get_u16 (bytes, base + off_turns));
  text (off_name, player_name_cap, r.name);
  r.money = static_cast<int32_t> (get_u32 (bytes, base + off_money));
}

// Turns a record into its 63 bytes.
std::string encode_player (const player_record &r)
{
  std::string rec (player_record_size, '\0');
  encode_player_at (rec, 0, r);
  return rec;
}

// Reads a record from its 63 bytes (missing bytes read as zero).
player_record decode_player (const std::string &bytes)
{
  std::string rec = bytes.substr (0, player_record_size);
  rec.resize (player_record_size, '\0');
  player_record r;
  decode_player_at (rec, 0, r);
  return r;
}

// The player's name as the record stores it: its first 35 characters.
std::string stored_name (const std::string &name)
{
  return name.substr (0, player_name_cap);
}
