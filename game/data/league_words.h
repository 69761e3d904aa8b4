// The league list's words, one text each for the game's league screen and
// rolvan-admin's printed list.
#pragma once

// The heading: "League <name> top ten for the week of <week's Monday>:".
inline constexpr const char *league_heading_start = "League ";
inline constexpr const char *league_heading_week = " top ten for the week of ";
// The column line's head of the players' boards (beside the standings'
// "Name:" and "Score:").
inline constexpr const char *board_column = "Board:";
// The heading of the boards' leaders.
inline constexpr const char *league_leaders_heading = "Each board's leader this week:";
// A board whose week has no player yet.
inline constexpr const char *league_no_leader = "nobody yet";
// Before the hub's first list reaches this board.
inline constexpr const char *league_no_list = "No league standings have come from the hub yet.";
