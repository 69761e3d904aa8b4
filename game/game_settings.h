// The game's own reader of the control file and the node parameter.
#pragma once

void read_game_settings ();
