// The weekly roll-over: the week's leader goes into the hall of fame rvhof.dat
// (the header and at most the last ten winners) and becomes last week's top
// score, and the week's list starts again with the player who is loading.
// Under MULTINODE the players who came new in the new week before it turned
// keep their entries, and the leader is the old weeks' best.
#include "game/rollover.h"

#include <algorithm>

#include "door/utilities.h"
#include "game/game_values.h"
#include "game/player_file.h"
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

// Adds the week's leader to the hall of fame in one atomic rewrite; a
// roll-over stopped between its two rewrites left him as the last record
// already, and the week is closed once.
void record_winner (const player_record &leader)
{
  record_reader file;
  file.open (hof_file_name, player_record_size);
  std::vector<std::string> hof;
  while (!file.eof ())
    hof.push_back (file.read ());
  file.close ();
  if (already_recorded (hof, leader))
    return;
  std::string bytes;
  for (const std::string &rec : hof_with_winner (hof, leader))
    bytes += rec;
  dos_rewrite_file (hof_file_name, bytes);
}

}  // namespace

// The hall of fame's records with the week's leader added: an over-long file
// keeps its header and last nine winners, a full one drops its oldest; a
// leader already recorded last (a roll-over stopped between its rewrites) is
// not added again.
std::vector<std::string> hof_with_winner (std::vector<std::string> hof, const player_record &leader)
{
  if (already_recorded (hof, leader))
    return hof;
  if (hof.size () > hof_records) {
    std::vector<std::string> cut;
    cut.push_back (hof.front ());
    cut.insert (cut.end (), hof.end () - (hof_records - 2), hof.end ());
    hof = cut;
  } else if (hof.size () == hof_records) {
    hof.erase (hof.begin () + 1);
  }
  hof.push_back (encode_player (leader));
  return hof;
}

// Closes the old week: the hall of fame gets the leader, written in one
// atomic rewrite before rvscore.dat; a stop between the two leaves the
// winner recorded and the old week in place, and the next visit turns the
// week without recording him again.
void weekly_rollover ()
{
  std::vector<player_record> &t = score_table;
  while (t.size () < 3)
    t.push_back (player_record ());
  const int16_t week = week_of_today ();
  const std::string me = stored_name (run.player_name);

  // The list is in order of money, so the leader is the first entry of the
  // week closed: entry 3, or under MULTINODE the first of an earlier week;
  // there the entries of this week or later stay, but for the loading
  // player's own.
  std::size_t leader = 2;
  std::vector<player_record> kept;
  if (game_settings.multinode) {
    leader = t.size ();
    for (std::size_t i = 2; i < t.size (); ++i) {
      if (week_is_later (week, t[i].week_number))
        leader = std::min (leader, i);
      else if (t[i].name != me)
        kept.push_back (t[i]);
    }
  }
  if (leader < t.size ()) {
    record_winner (t[leader]);
    t[1] = t[leader];
  }

  const int32_t money = text_to_int (game_settings.money_text);
  const int16_t turns = static_cast<int16_t> (text_to_int (game_settings.turns_text));
  player_record fresh;
  fresh.name = me;
  fresh.date = today_string ();
  fresh.week_number = week;
  run.player_week = fresh.week_number;
  fresh.money = money;
  fresh.turns_left = turns;
  play.bankroll = money;
  play.turns_remaining = turns;
  play.total_winnings = 0;
  play.total_losses = 0;

  // The fresh entry stands after every kept one with as much money.
  t.resize (2);
  t.insert (t.end (), kept.begin (), kept.end ());
  auto place = std::find_if (t.begin () + 2, t.end (), [money] (const player_record &r) {
    return r.money < money;
  });
  t.insert (place, fresh);
  write_score_file ();
}
