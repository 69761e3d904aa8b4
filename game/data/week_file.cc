// rvweek.dat: the week number in its two bytes, as a record holds it.
#include "game/data/week_file.h"

#include <string>

#include "game/data/dates.h"
#include "platform/dos_file.h"

namespace {

constexpr std::size_t week_file_size = 2;

}  // namespace

// Reads the stored week; anything but two bytes is none.
std::optional<int16_t> read_turned_week ()
{
  std::string bytes;
  if (dos_read_file_checked (week_file_name, bytes, week_file_size) != dos_ok
      || bytes.size () != week_file_size)
    return std::nullopt;
  return static_cast<int16_t> (get_u16 (bytes, 0));
}

// Writes the week's two bytes.
int write_turned_week (int16_t week)
{
  std::string bytes;
  put_u16 (bytes, 0, static_cast<uint16_t> (week));
  return dos_rewrite_file_checked (week_file_name, bytes);
}

// The later of the node's own week and the stored one.
int16_t playing_week (int16_t own, std::optional<int16_t> stored)
{
  return stored && week_is_later (*stored, own) ? *stored : own;
}

// Only a node whose own week is past the stored one turns.
bool may_turn_week (int16_t own, std::optional<int16_t> stored)
{
  return !stored || week_is_later (own, *stored);
}
