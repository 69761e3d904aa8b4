// The weekly roll-over: the week's leader goes into the hall of fame rvhof.dat
// (the header and at most the last ten winners) and becomes last week's top
// score, and the week's list starts again with the player who is loading.
#include "game/rollover.h"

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

  record_reader file;
  file.open (hof_file_name, player_record_size);
  std::vector<std::string> hof;
  while (!file.eof ())
    hof.push_back (file.read ());
  file.close ();

  // A roll-over stopped between its two rewrites left this winner as the
  // last record already: the week is closed once.
  if (!already_recorded (hof, t[2])) {
    std::string bytes;
    for (const std::string &rec : hof_with_winner (hof, t[2]))
      bytes += rec;
    dos_rewrite_file (hof_file_name, bytes);
  }

  t[1] = t[2];

  const int32_t money = text_to_int (game_settings.money_text);
  const int16_t turns = static_cast<int16_t> (text_to_int (game_settings.turns_text));
  player_record &fresh = t[2];
  fresh = player_record ();
  fresh.name = stored_name (run.player_name);
  fresh.date = today_string ();
  fresh.week_number = week_of_today ();
  run.player_week = fresh.week_number;
  fresh.money = money;
  fresh.turns_left = turns;
  play.bankroll = money;
  play.turns_remaining = turns;
  play.total_winnings = 0;
  play.total_losses = 0;

  t.resize (3);
  write_score_file ();
}
