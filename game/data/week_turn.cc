// The week's turn on the tables in memory, and its rewrites in their order:
// the hall of fame, the week's file, under MULTINODE the week turned to.
#include "game/data/week_turn.h"

#include <algorithm>

#include "game/data/data_files.h"
#include "game/data/dates.h"
#include "game/data/week_file.h"
#include "platform/dos_file.h"

namespace {

// The header and this many winners at most.
constexpr std::size_t hof_records = 11;

// True when the last winner of the hall of fame is this leader, of the same
// week and name.
bool already_recorded (const std::vector<std::string> &hof, const player_record &leader)
{
  if (hof.size () < 2)
    return false;
  player_record last = decode_player (hof.back ());
  return last.week_number == leader.week_number && last.name == leader.name;
}

// The hall of fame with the week's leader added: an over-long file keeps its
// header and last nine winners, a full one drops its oldest.
void add_winner (std::vector<std::string> &hof, const player_record &leader)
{
  if (hof.size () > hof_records) {
    std::vector<std::string> cut;
    cut.push_back (hof.front ());
    cut.insert (cut.end (), hof.end () - (hof_records - 2), hof.end ());
    hof = cut;
  } else if (hof.size () == hof_records) {
    hof.erase (hof.begin () + 1);
  }
  hof.push_back (encode_player (leader));
}

}  // namespace

// The list is in order of money, so the leader is the first entry of the
// week closed.
week_turn turn_week (const std::vector<player_record> &table, std::vector<std::string> hof,
                     int16_t new_week, bool multinode, const player_record *fresh)
{
  week_turn turn;
  turn.week = new_week;
  turn.shared = multinode;
  std::size_t leader = table.size () > 2 ? 2 : table.size ();
  std::vector<player_record> kept;
  if (multinode) {
    leader = table.size ();
    for (std::size_t i = 2; i < table.size (); ++i) {
      if (week_is_later (new_week, table[i].week_number))
        leader = std::min (leader, i);
      else if (fresh == nullptr || table[i].name != fresh->name)
        kept.push_back (table[i]);
    }
  }

  turn.table.assign (table.begin (), table.begin () + std::min<std::size_t> (2, table.size ()));
  turn.table.resize (2);
  if (leader < table.size ()) {
    turn.has_winner = true;
    turn.winner = table[leader];
    turn.table[1] = turn.winner;
    turn.hof_changed = !already_recorded (hof, turn.winner);
    if (turn.hof_changed)
      add_winner (hof, turn.winner);
  }
  turn.hof = std::move (hof);

  turn.table.insert (turn.table.end (), kept.begin (), kept.end ());
  if (fresh != nullptr) {
    const int32_t money = fresh->money;
    auto place = std::find_if (turn.table.begin () + 2, turn.table.end (),
                               [money] (const player_record &r) { return r.money < money; });
    turn.table.insert (place, *fresh);
  }
  return turn;
}

// The hall of fame, then the week's file.
int write_week_turn (const week_turn &turn)
{
  if (turn.hof_changed) {
    std::string bytes;
    for (const std::string &rec : turn.hof)
      bytes += rec;
    if (int rc = dos_rewrite_file_checked (hof_file_name, bytes); rc != dos_ok)
      return rc;
  }
  if (int rc = dos_rewrite_file_checked (score_file_name, encode_table (turn.table)); rc != dos_ok)
    return rc;
  return turn.shared ? write_turned_week (turn.week) : dos_ok;
}
