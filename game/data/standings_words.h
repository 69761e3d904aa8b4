// The standings' words, one text each for the top-scores and weekly-winners
// screens and every bulletin form that shows them.
#pragma once

// The bulletins' title.
inline constexpr const char *standings_title = "Rolvan SLOT Machine standings";
// The headings, without the indent the screens and text bulletins give them.
inline constexpr const char *all_time_heading = "The all time top Slots score is:";
inline constexpr const char *last_week_heading = "Last weeks top Slots score was:";
inline constexpr const char *this_week_heading = "This weeks top ten scores are:";
inline constexpr const char *hall_of_fame_heading = "All Time High Weekly Scores are:";
// A score line's words: "name with a score of $money on date".
inline constexpr const char *score_with = " with a score of";
inline constexpr const char *score_on = " on ";
// The tables' column heads.
inline constexpr const char *date_column = "Date:";
inline constexpr const char *name_column = "Name:";
inline constexpr const char *score_column = "Score:";
// The column line of the screens and text bulletins, without its indent.
inline constexpr const char *column_line_text = "Date:     Name:                              Score:";
// How many of the week's players the standings list.
inline constexpr int standings_rows = 10;
