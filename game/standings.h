// The standings screens: this week's top scores and the weekly winners.
#pragma once

void show_top_scores ();
void show_weekly_winners ();
