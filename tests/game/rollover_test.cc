// The weekly roll-over: the hall of fame after its three cases, a winner
// recorded once, rvscore.dat after the week turns, and the turn set off by a
// returning player.
#include "game/rollover.h"

#include <gtest/gtest.h>

#include "game/game_values.h"
#include "game/player_visit.h"
#include "tests/game/players_fixture.h"

namespace {

class rollover_test : public players_test {
 protected:
  void SetUp () override
  {
    players_test::SetUp ();
    run.player_name = "LOADING PLAYER";
    game_settings.turns_text = "12";
    game_settings.money_text = "2500";
    play.bankroll = 777;
    play.turns_remaining = 3;
    play.turns_today = 9;
    play.total_winnings = 50;
    play.total_losses = 60;
  }

  static player_record header () { return rec ("Game Began on: ", 0, 0, "01-02-93"); }

  static player_record winner (int i)
  {
    player_record r = rec ("WINNER " + std::to_string (i), 1000 * i, static_cast<int16_t> (i),
                           "02-0" + std::to_string (i % 10) + "-93", static_cast<int16_t> (i));
    r.total_won = i;
    r.total_lost = -i;
    return r;
  }

  static player_record leader ()
  {
    player_record r = rec ("LEADER", 98765, 4000, "03-04-93", 5);
    r.total_won = 11;
    r.total_lost = 22;
    return r;
  }
};

TEST_F (rollover_test, hall_of_fame_cases)
{
  struct {
    const char *what;
    int winners_before;
    std::vector<int> winners_after;
  } cases[] = {
      {"only the header", 0, {}},
      {"the header and three winners", 3, {1, 2, 3}},
      {"the header and ten winners drops the oldest", 10, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"fifteen records keep the header and the last nine", 14,
       {6, 7, 8, 9, 10, 11, 12, 13, 14}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    std::vector<player_record> hof = {header ()};
    for (int i = 1; i <= c.winners_before; ++i)
      hof.push_back (winner (i));
    write_bytes ("rvhof.dat", encode_all (hof));
    score_table = {rec ("TOP", 99999, 1, "01-01-93"), rec ("LAST", 5, 2, "01-01-93"), leader (),
                   rec ("LOADING PLAYER", 10, 4000)};

    weekly_rollover (score_table);

    std::vector<player_record> expected = {header ()};
    for (int i : c.winners_after)
      expected.push_back (winner (i));
    expected.push_back (leader ());
    EXPECT_EQ (read_bytes ("rvhof.dat"), encode_all (expected));
    EXPECT_FALSE (exists ("rvhof.bak"));
  }
}

TEST_F (rollover_test, the_week_list_starts_again)
{
  write_bytes ("rvhof.dat", encode_player (header ()));
  const player_record top = rec ("TOP", 99999, 1, "01-01-93");
  score_table = {top, rec ("LAST", 5, 2, "01-01-93"), leader (), rec ("OTHER", 50, 4000),
                 rec ("LOADING PLAYER", 10, 4000)};

  weekly_rollover (score_table);

  player_record fresh = rec ("LOADING PLAYER", 2500, week_of_today (), today_string (), 12);
  const std::string expected = encode_all ({top, leader (), fresh});
  EXPECT_EQ (read_bytes ("rvscore.dat"), expected);
  EXPECT_EQ (encode_all (score_table), expected);
  EXPECT_EQ (play.bankroll, 2500);
  EXPECT_EQ (play.turns_remaining, 12);
  EXPECT_EQ (play.turns_today, 9);
  EXPECT_EQ (play.total_winnings, 0);
  EXPECT_EQ (play.total_losses, 0);
}

TEST_F (rollover_test, a_returning_player_of_another_week_turns_it)
{
  write_bytes ("rvhof.dat", encode_player (header ()));
  const int16_t old_week = static_cast<int16_t> (week_of_today () - 1);
  const player_record top = rec ("TOP", 99999, 1, "01-01-93");
  std::vector<player_record> file = {top, rec ("LAST", 5, 2, "01-01-93"),
                                     rec ("LEADER", 9000, old_week),
                                     rec ("NEW THIS WEEK", 3000, week_of_today ()),
                                     rec ("LOADING PLAYER", 400, old_week)};
  write_bytes ("rvscore.dat", encode_all (file));
  play = play_values_t ();
  play.bankroll = 2500;
  play.turns_remaining = play.turns_today = 12;

  load_player ();

  EXPECT_FALSE (run.new_player);
  EXPECT_EQ (play.bankroll, 2500);
  std::vector<player_record> now = read_records ("rvscore.dat");
  ASSERT_EQ (now.size (), 3u);
  EXPECT_EQ (encode_player (now[0]), encode_player (top));
  EXPECT_EQ (now[1].name, "LEADER");
  EXPECT_EQ (now[2].name, "LOADING PLAYER");
  EXPECT_EQ (now[2].money, 2500);
  std::vector<player_record> hof = read_records ("rvhof.dat");
  ASSERT_EQ (hof.size (), 2u);
  EXPECT_EQ (encode_player (hof[1]), encode_player (file[2]));
}

TEST_F (rollover_test, a_winner_already_recorded_for_his_week_is_not_recorded_again)
{
  struct {
    const char *what;
    player_record last;
    bool appended;
  } cases[] = {
      {"the leader of the same week: a roll-over stopped after the hall of fame",
       leader (), false},
      {"the same name of an earlier week: a winner two weeks running",
       rec ("LEADER", 5000, 3999, "02-25-93"), true},
      {"another winner of the same week", rec ("OTHER", 5000, 4000, "03-04-93"), true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    const std::vector<player_record> hof = {header (), winner (1), c.last};
    write_bytes ("rvhof.dat", encode_all (hof));
    const player_record top = rec ("TOP", 99999, 1, "01-01-93");
    score_table = {top, rec ("LAST", 5, 2, "01-01-93"), leader (), rec ("LOADING PLAYER", 10, 4000)};

    weekly_rollover (score_table);

    std::vector<player_record> expected = hof;
    if (c.appended)
      expected.push_back (leader ());
    EXPECT_EQ (read_bytes ("rvhof.dat"), encode_all (expected));
    // The week turns all the same.
    std::vector<player_record> now = read_records ("rvscore.dat");
    ASSERT_EQ (now.size (), 3u);
    EXPECT_EQ (encode_player (now[1]), encode_player (leader ()));
    EXPECT_EQ (now[2].name, "LOADING PLAYER");
    EXPECT_EQ (now[2].week_number, week_of_today ());
  }
}

}  // namespace

TEST_F (rollover_test, under_multinode_the_new_weeks_players_stay_and_the_old_weeks_best_wins)
{
  const int16_t now = week_of_today ();
  const int16_t old_week = static_cast<int16_t> (now - 1);
  const player_record top = rec ("TOP", 99999, 1, "01-01-93");
  // Two players came new this week before the week turned, one of them now
  // leading the list; the loading player's fresh entry has as much money as
  // the other.
  const player_record came_new = rec ("CAME NEW", 9000, now);
  const player_record best_old = rec ("BEST OLD", 5000, old_week);
  const player_record as_much = rec ("AS MUCH", 2500, now);
  const player_record fresh = rec ("LOADING PLAYER", 2500, now, today_string (), 12);
  struct {
    bool multinode;
    player_record winner;
    std::vector<player_record> list;
  } cases[] = {
      {false, came_new, {top, came_new, fresh}},
      {true, best_old, {top, best_old, came_new, as_much, fresh}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.multinode ? "MULTINODE" : "one node");
    game_settings.multinode = c.multinode;
    write_bytes ("rvhof.dat", encode_player (header ()));
    score_table = {top, rec ("LAST", 5, 2, "01-01-93"), came_new, best_old, as_much,
                   rec ("OTHER", 100, old_week), rec ("LOADING PLAYER", 10, old_week)};

    weekly_rollover (score_table);

    EXPECT_EQ (read_bytes ("rvhof.dat"), encode_all ({header (), c.winner}));
    EXPECT_EQ (read_bytes ("rvscore.dat"), encode_all (c.list));
    EXPECT_EQ (play.bankroll, 2500);
    EXPECT_EQ (run.player_week, now);
  }
}
