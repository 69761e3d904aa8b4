// rvweek.dat under MULTINODE: the week of the last roll-over, read and
// written under the data lock, so that nodes whose clocks disagree by a few
// minutes turn a week once. It decides: a node whose own date falls in an
// earlier week never turns the week and saves into the stored one.
#pragma once

#include <cstdint>
#include <optional>

// The file, in the current directory.
constexpr const char *week_file_name = "rvweek.dat";

// The stored week; none when the file is missing or is not one week number
// (the next roll-over writes it anew).
std::optional<int16_t> read_turned_week ();
// Stores the week a roll-over turned to, in one atomic rewrite; 0 or the
// DOS error code.
int write_turned_week (int16_t week);

// The week a node plays in: its own, or the stored one when that is later.
int16_t playing_week (int16_t own, std::optional<int16_t> stored);
// True when a node of this week may turn the week: no week is stored, or
// its own is later than the stored one.
bool may_turn_week (int16_t own, std::optional<int16_t> stored);
