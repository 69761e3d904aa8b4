// The play loop: bets and commands at the machine, the result of a spin and
// the money-and-turns panel.
#pragma once

void play_loop ();
void settle_spin ();
void draw_status ();
