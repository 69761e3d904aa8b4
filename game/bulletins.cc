// The standings bulletins after every save: the paths of the game's settings
// and the board's name of the call, the bulletins themselves the game's
// data's (game/data/bulletins).
#include "game/bulletins.h"

#include "door/door_state.h"
#include "game/data/bulletins.h"
#include "game/game_values.h"

void write_bulletins (const std::vector<player_record> &table)
{
  write_standings_bulletins (game_settings.bulletins, door_state.bbs_name, table);
}
