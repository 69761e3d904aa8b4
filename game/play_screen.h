// The play screen: the machine's picture and the spin animation.
#pragma once

void draw_play_screen ();
void spin_reels ();
