// The board's published results after every write of rvscore.dat: the paths
// of the game's settings and the board's name of the call; the bulletins
// themselves are the game's data's (game/data/bulletins), and so is the
// league's exchange (game/data/league_exchange).
#include "game/bulletins.h"

#include "door/door_state.h"
#include "game/data/bulletins.h"
#include "game/data/league_exchange.h"
#include "game/game_values.h"
#include "platform/sysop_error.h"

void write_bulletins (const std::vector<player_record> &table)
{
  write_standings_bulletins (game_settings.bulletins, door_state.bbs_name, table);
}

void run_league_pass (const std::vector<player_record> &table)
{
  if (!game_settings.league.on ())
    return;
  const league_pass_result result
    = league_pass (game_settings.league, league_own_of (door_state.bbs_name, table));
  if (result.code != 0)
    sysop_warning ("league: " + result.error);
}
