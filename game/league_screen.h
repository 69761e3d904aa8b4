// The league screen: the league list as this board last took or made it.
#pragma once

// The league's top ten with each player's board, then each board's leader,
// in the look of the top-scores screen; one line when no list has come yet.
void show_league_standings ();
