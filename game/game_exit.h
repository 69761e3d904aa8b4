// The game's way out and the in-use flag: the farewells, the flag file and
// the save after a lost carrier.
#pragma once

void install_game_exit ();
void in_use_check ();
void game_exit ();

enum class farewell_kind { in_use, normal, normal_with_line_end, carrier };
void farewell (farewell_kind kind);
