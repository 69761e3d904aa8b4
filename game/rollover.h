// The game's weekly roll-over: the week turned for the player who is loading,
// who starts the new week with its money and turns.
#pragma once

void weekly_rollover ();
