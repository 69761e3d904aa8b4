// The game-wide values, one instance each for the whole run.
#include "game/game_values.h"

play_values_t play;
run_values_t run;
game_settings_t game_settings;
