// The weekly roll-over at a load: the week's turn (game/data/week_turn.h)
// with the loading player's fresh entry of this week, the hall of fame and
// rvscore.dat rewritten, and the play values of the new week.
#include "game/rollover.h"

#include "game/data/data_files.h"
#include "game/data/dates.h"
#include "game/data/week_turn.h"
#include "game/game_values.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "platform/text_conversions.h"

// Closes the old week and starts the loading player in the new one; a stop
// between the two rewrites leaves the winner recorded and the old week in
// place, and the next visit turns the week without recording him again.
void weekly_rollover (std::vector<player_record> &score_table)
{
  while (score_table.size () < 3)
    score_table.push_back (player_record ());

  player_record fresh;
  fresh.name = stored_name (run.player_name);
  fresh.date = today_string ();
  fresh.week_number = week_of_today ();
  fresh.money = text_to_int (game_settings.money_text);
  fresh.turns_left = static_cast<int16_t> (text_to_int (game_settings.turns_text));

  week_turn turn = turn_week (score_table, read_hof_file (), fresh.week_number,
                              game_settings.multinode, &fresh);
  if (int rc = write_week_turn (turn); rc != dos_ok)
    run_error_with (rc, dos_failure_detail ());
  score_table = std::move (turn.table);

  run.player_week = fresh.week_number;
  play.bankroll = fresh.money;
  play.turns_remaining = fresh.turns_left;
  play.total_winnings = 0;
  play.total_losses = 0;
}
