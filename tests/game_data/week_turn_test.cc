// The week's turn on the tables: who wins, who stays, where the loading
// player's fresh entry stands, a winner recorded once, and the two rewrites.
#include "game/data/week_turn.h"

#include <gtest/gtest.h>

#include "game/data/dates.h"
#include "tests/game_data/data_fixture.h"

namespace {

using week_turn_test = data_test;

TEST_F (week_turn_test, winner_and_new_list)
{
  const int16_t now = 4000, before = 3999;
  const player_record top = rec ("TOP", 99999, 1), last = rec ("LAST", 5, 2);
  const player_record came_new = rec ("CAME NEW", 9000, now);
  const player_record best_old = rec ("BEST OLD", 5000, before);
  const player_record loading = rec ("LOADING", 10, before);
  const player_record fresh = rec ("LOADING", 2500, now);
  const std::vector<player_record> table = {top, last, came_new, best_old, loading};
  struct {
    const char *what;
    std::vector<player_record> table;
    bool multinode;
    const player_record *fresh;
    const char *winner;  // nullptr: none
    std::vector<player_record> after;
  } cases[] = {
      {"one node: entry 3 wins, the list starts with the loading player", table, false, &fresh,
       "CAME NEW", {top, came_new, fresh}},
      {"one node, no loading player: the list empties", table, false, nullptr, "CAME NEW",
       {top, came_new}},
      {"MULTINODE: the old week's best wins, this week's players stay", table, true, &fresh,
       "BEST OLD", {top, best_old, came_new, fresh}},
      {"MULTINODE, no loading player", table, true, nullptr, "BEST OLD", {top, best_old, came_new}},
      {"MULTINODE, only this week's players: no winner", {top, last, came_new}, true, nullptr,
       nullptr, {top, last, came_new}},
      {"no player at all", {top, last}, false, nullptr, nullptr, {top, last}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    const std::vector<std::string> hof = {encode_player (rec (hof_header_name, 0))};
    week_turn turn = turn_week (c.table, hof, now, c.multinode, c.fresh);
    EXPECT_EQ (turn.has_winner, c.winner != nullptr);
    EXPECT_EQ (turn.hof_changed, c.winner != nullptr);
    if (c.winner != nullptr) {
      EXPECT_EQ (turn.winner.name, c.winner);
      ASSERT_EQ (turn.hof.size (), 2u);
      EXPECT_EQ (turn.hof[1], encode_player (turn.winner));
    } else {
      EXPECT_EQ (turn.hof, hof);
    }
    EXPECT_EQ (encode_all (turn.table), encode_all (c.after));
  }
}

TEST_F (week_turn_test, written_hall_of_fame_first_and_only_when_it_changed)
{
  const player_record leader = rec ("LEADER", 700, 3999);
  const std::vector<player_record> table = {rec ("TOP", 1), rec ("LAST", 2), leader};
  const std::vector<std::string> hof = {encode_player (rec (hof_header_name, 0)),
                                        encode_player (leader)};
  // The winner recorded already (a turn stopped between its rewrites): the
  // hall of fame stays, rvscore.dat turns.
  week_turn turn = turn_week (table, hof, 4000, false, nullptr);
  EXPECT_FALSE (turn.hof_changed);
  write_bytes (hof_file_name, "untouched");
  ASSERT_EQ (write_week_turn (turn), 0);
  EXPECT_EQ (read_bytes (hof_file_name), "untouched");
  EXPECT_EQ (read_bytes (score_file_name), encode_all ({rec ("TOP", 1), leader}));

  // A hall of fame that cannot be written leaves rvscore.dat as it was.
  turn = turn_week (table, {hof[0]}, 4000, false, nullptr);
  ASSERT_TRUE (turn.hof_changed);
  std::filesystem::remove (hof_file_name);
  std::filesystem::create_directory (hof_file_name);
  write_bytes (score_file_name, "old week");
  EXPECT_NE (write_week_turn (turn), 0);
  EXPECT_EQ (read_bytes (score_file_name), "old week");
}

}  // namespace
