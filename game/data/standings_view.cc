// The standings of the Score table and the hall of fame: each record as its
// file holds it, this week's first ten, and the week they are of.
#include "game/data/standings_view.h"

#include <optional>

#include "game/data/dates.h"
#include "game/data/standings_words.h"
#include "game/data/week_file.h"

namespace {

// The record as its file holds it.
player_record as_stored (const player_record &r)
{
  return decode_player (encode_player (r));
}

}  // namespace

standings standings_of (const std::string &bbs_name, const std::vector<player_record> &table,
                        const std::vector<player_record> &hof_records)
{
  standings s;
  s.bbs_name = bbs_name;
  auto entry = [&table] (std::size_t i) {
    return as_stored (i < table.size () ? table[i] : player_record ());
  };
  s.all_time = entry (0);
  s.last_week = entry (1);
  for (std::size_t i = 2; i < table.size () && i < 2 + standings_rows; ++i)
    s.top.push_back (entry (i));

  // The week: the stored one of the nodes' roll-overs, else the latest of
  // the week's entries, else today's.
  std::optional<int16_t> week = read_turned_week ();
  if (!week)
    for (std::size_t i = 2; i < table.size (); ++i)
      if (!week || week_is_later (table[i].week_number, *week))
        week = table[i].week_number;
  s.week = week ? *week : week_of_today ();

  if (!hof_records.empty ()) {
    s.hall_of_fame_header = as_stored (hof_records[0]);
    for (std::size_t i = 1; i < hof_records.size (); ++i)
      s.hall_of_fame.push_back (as_stored (hof_records[i]));
  }
  return s;
}
