// The title screen and the odds chart.
#pragma once

void show_title ();
void show_odds_chart ();
