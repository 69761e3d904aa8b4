// The player's visit: loading him from rvscore.dat (found, added, the week
// turned) and saving him, on one node and under MULTINODE.
#include "game/player_visit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "game/game_values.h"
#include "tests/game/players_fixture.h"

namespace {

using ::testing::ElementsAreArray;

class load_player_test : public players_test {
 protected:
  void SetUp () override
  {
    players_test::SetUp ();
    run.player_name = "JOHN SMITH";
    game_settings.turns_text = "10";
    game_settings.money_text = "1000";
    play.turns_remaining = play.turns_today = 10;
    play.bankroll = 1000;
    write_bytes ("rvhof.dat", encode_player (rec ("Game Began on: ", 0, 0, "01-01-80")));
  }
};

TEST_F (load_player_test, finds_or_adds_the_player)
{
  const std::string today = today_string ();
  const int16_t week = week_of_today ();
  const std::string long_name = std::string (35, 'L') + "X";
  struct {
    const char *what;
    std::string player;
    std::vector<player_record> players;
    bool new_player;
    int32_t bankroll;
    int16_t turns_remaining, turns_today;
    int32_t won, lost;
  } cases[] = {
      {"same day continues with the turns left", "JOHN SMITH",
       {rec ("JOHN SMITH", 1500, week, today, 3)}, false, 1500, 3, 3, 700, 200},
      {"next day gets the turns again", "JOHN SMITH",
       {rec ("JOHN SMITH", 1500, week, "01-01-80", 3)}, false, 1500, 10, 10, 700, 200},
      {"the last duplicate wins", "JOHN SMITH",
       {rec ("JOHN SMITH", 1500, week, today, 3), rec ("JOHN SMITH", 40, week, today, 4)},
       false, 40, 4, 4, 700, 200},
      {"names are compared exactly", "john smith",
       {rec ("JOHN SMITH", 1500, week, today, 3)}, true, 1000, 10, 10, 0, 0},
      {"a 36-character name matches its first 35", long_name,
       {rec (long_name.substr (0, 35), 60, week, today, 2)}, false, 60, 2, 2, 700, 200},
      {"a new player keeps the start values", "NEW ONE",
       {rec ("JOHN SMITH", 1500, week, today, 3)}, true, 1000, 10, 10, 0, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (c.what);
    for (player_record &r : c.players) {
      r.total_won = 700;
      r.total_lost = 200;
    }
    std::vector<player_record> file = specials ();
    file.insert (file.end (), c.players.begin (), c.players.end ());
    write_bytes ("rvscore.dat", encode_all (file));
    run.player_name = c.player;
    play = play_values_t ();
    play.turns_remaining = play.turns_today = 10;
    play.bankroll = 1000;

    load_player ();
    EXPECT_EQ (run.new_player, c.new_player);
    EXPECT_EQ (play.bankroll, c.bankroll);
    EXPECT_EQ (play.turns_remaining, c.turns_remaining);
    EXPECT_EQ (play.turns_today, c.turns_today);
    EXPECT_EQ (play.total_winnings, c.won);
    EXPECT_EQ (play.total_losses, c.lost);
    ASSERT_EQ (score_table.size (), file.size () + (c.new_player ? 1 : 0));
    if (c.new_player) {
      const player_record &added = score_table.back ();
      EXPECT_EQ (added.name, c.player.substr (0, 35));
      EXPECT_EQ (added.date, today);
      EXPECT_EQ (added.week_number, week);
      EXPECT_EQ (added.total_won, 0);
      EXPECT_EQ (added.total_lost, 0);
    }
    // Loading alone changes no file when the week stays.
    EXPECT_EQ (read_bytes ("rvscore.dat"), encode_all (file));
  }
}

TEST_F (load_player_test, a_duplicate_name_takes_every_field_from_its_last_entry)
{
  const int16_t week = week_of_today ();
  player_record today_entry = rec ("MARY SMITH", 700000, week, today_string (), 3);
  today_entry.total_won = 11;
  today_entry.total_lost = 22;
  player_record yesterday_entry = rec ("MARY SMITH", 600000, week, "01-01-80", 9);
  yesterday_entry.total_won = 33;
  yesterday_entry.total_lost = 44;
  std::vector<player_record> file = specials ();
  file.push_back (today_entry);
  file.push_back (yesterday_entry);
  write_bytes ("rvscore.dat", encode_all (file));
  run.player_name = "MARY SMITH";

  load_player ();

  // The last entry is of another day: the day's turns, its money and totals.
  EXPECT_FALSE (run.new_player);
  EXPECT_EQ (play.bankroll, 600000);
  EXPECT_EQ (play.turns_remaining, 10);
  EXPECT_EQ (play.turns_today, 10);
  EXPECT_EQ (play.total_winnings, 33);
  EXPECT_EQ (play.total_losses, 44);
}

TEST_F (load_player_test, only_a_later_week_turns_the_week)
{
  const int16_t week = week_of_today ();
  struct {
    const char *what;
    int16_t entry_week;
    bool turns;
  } cases[] = {
      {"the week before", static_cast<int16_t> (week - 1), true},
      {"many weeks before", static_cast<int16_t> (week - 400), true},
      {"this week", week, false},
      {"a later week: the clock was set back", static_cast<int16_t> (week + 1), false},
      {"much later", static_cast<int16_t> (week + 3000), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    write_bytes ("rvhof.dat", encode_player (rec ("Game Began on: ", 0, 0, "01-01-80")));
    std::vector<player_record> file = specials ();
    file.push_back (rec ("JOHN SMITH", 4321, c.entry_week, "01-01-80", 3));
    write_bytes ("rvscore.dat", encode_all (file));
    play = play_values_t ();
    play.turns_remaining = play.turns_today = 10;
    play.bankroll = 1000;

    load_player ();

    EXPECT_EQ (read_records ("rvhof.dat").size (), c.turns ? 2u : 1u);
    if (c.turns) {
      EXPECT_EQ (play.bankroll, 1000);
      EXPECT_EQ (run.player_week, week);
    } else {
      // The entry is kept as it is, its week included.
      EXPECT_EQ (play.bankroll, 4321);
      EXPECT_EQ (run.player_week, c.entry_week);
      EXPECT_EQ (read_bytes ("rvscore.dat"), encode_all (file));
    }
  }
}

TEST_F (load_player_test, a_new_player_saved_over_last_weeks_leader_keeps_his_week)
{
  // Last week's only player; this week nobody has come back yet.
  const int16_t last_week = static_cast<int16_t> (week_of_today () - 1);
  const player_record mary = rec ("MARY SMITH", 500400, last_week, "01-01-80", 12);
  std::vector<player_record> file = specials ();
  file.push_back (mary);
  write_bytes ("rvscore.dat", encode_all (file));

  // A new player wins enough to lead the list and quits.
  run.player_name = "DAVE NEW";
  load_player ();
  ASSERT_TRUE (run.new_player);
  play.bankroll = 512000;
  play.turns_remaining = 17;
  play.total_winnings = 15000;
  play.total_losses = 3000;
  save_player ();
  std::vector<player_record> saved = read_records ("rvscore.dat");
  ASSERT_EQ (saved.size (), 4u);
  EXPECT_EQ (saved[2].name, "DAVE NEW");
  EXPECT_EQ (saved[2].week_number, week_of_today ());
  EXPECT_EQ (encode_player (saved[3]), encode_player (mary));

  // The same day again: no roll-over; his turns and money are his.
  play = play_values_t ();
  play.turns_remaining = play.turns_today = 10;
  play.bankroll = 1000;
  load_player ();
  EXPECT_FALSE (run.new_player);
  EXPECT_EQ (play.bankroll, 512000);
  EXPECT_EQ (play.turns_remaining, 17);
  EXPECT_EQ (play.total_winnings, 15000);
  EXPECT_EQ (read_records ("rvhof.dat").size (), 1u);
  EXPECT_EQ (read_bytes ("rvscore.dat"), encode_all (saved));
}

TEST_F (load_player_test, a_new_player_in_a_new_week_does_not_turn_it)
{
  std::vector<player_record> file = specials ();
  file.push_back (rec ("OLD ONE", 5000, week_of_today () - 1));
  write_bytes ("rvscore.dat", encode_all (file));
  run.player_name = "NEW ONE";
  load_player ();
  EXPECT_TRUE (run.new_player);
  EXPECT_EQ (score_table.size (), 4u);
  EXPECT_EQ (read_bytes ("rvscore.dat"), encode_all (file));
  EXPECT_EQ (read_records ("rvhof.dat").size (), 1u);
}

TEST_F (load_player_test, broken_files_stop_with_runtime_error_100)
{
  const std::string two = encode_all (specials ());
  const std::string other_week = encode_player (rec ("JOHN SMITH", 5, week_of_today () - 1));
  const std::string header = encode_player (rec ("Game Began on: ", 0, 0, "01-01-80"));
  struct {
    const char *what;
    std::string score, hof;
  } cases[] = {
      {"empty player file", "", header},
      {"less than one record", two.substr (0, 62), header},
      {"only one record", two.substr (0, 63), header},
      {"a short trailing record", two + "0123456789", header},
      {"a short hall-of-fame record at the roll-over", two + other_week, header + "short"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    write_bytes ("rvscore.dat", c.score);
    write_bytes ("rvhof.dat", c.hof);
    EXPECT_EXIT (load_player (), ::testing::ExitedWithCode (100), "");
  }
}

class save_player_test : public players_test {
 protected:
  void SetUp () override
  {
    players_test::SetUp ();
    run.player_name = "ME";
  }

  // The table as it stands after a load, the player saving with money m; his
  // week is that of his entry, as the load leaves it.
  std::vector<player_record> save (std::vector<player_record> players, int32_t m,
                                   int32_t top = 0)
  {
    score_table = specials ();
    score_table[0].money = top;
    score_table.insert (score_table.end (), players.begin (), players.end ());
    for (const player_record &r : players)
      if (r.name == run.player_name)
        run.player_week = r.week_number;
    play.bankroll = m;
    save_player ();
    return read_records ("rvscore.dat");
  }

  static std::vector<std::string> names (const std::vector<player_record> &file)
  {
    std::vector<std::string> out;
    for (std::size_t i = 2; i < file.size (); ++i)
      out.push_back (file[i].name + ":" + std::to_string (file[i].money) + ":"
                     + std::to_string (file[i].week_number));
    return out;
  }
};

TEST_F (save_player_test, places_the_player_by_money)
{
  struct {
    const char *what;
    std::vector<player_record> players;
    int32_t money;
    std::vector<std::string> order;
  } cases[] = {
      {"the only player is rewritten in place", {rec ("ME", 100, 7)}, 50, {"ME:50:7"}},
      {"equal money stands after the others",
       {rec ("A", 500, 1), rec ("B", 300, 2), rec ("ME", 100, 3)}, 300,
       {"A:500:1", "B:300:2", "ME:300:3"}},
      {"more money moves up; every entry keeps its own week",
       {rec ("A", 500, 1), rec ("B", 300, 2), rec ("ME", 100, 3)}, 400,
       {"A:500:1", "ME:400:3", "B:300:2"}},
      {"most money goes first", {rec ("A", 500, 1), rec ("ME", 100, 3)}, 900,
       {"ME:900:3", "A:500:1"}},
      {"less money moves down",
       {rec ("ME", 500, 1), rec ("B", 300, 2), rec ("C", 200, 3)}, 100,
       {"B:300:2", "C:200:3", "ME:100:1"}},
      {"a player at the bottom stays there",
       {rec ("A", 500, 1), rec ("ME", 100, 3)}, 0, {"A:500:1", "ME:0:3"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    std::vector<player_record> file = save (c.players, c.money);
    EXPECT_THAT (names (file), ElementsAreArray (c.order));
  }
}

TEST_F (save_player_test, writes_the_players_data)
{
  play.turns_remaining = 4;
  play.total_winnings = 300;
  play.total_losses = 120;
  std::vector<player_record> file = save ({rec ("A", 500, 1), rec ("ME", 100, 3)}, 600);
  ASSERT_EQ (file.size (), 4u);
  const player_record &me = file[2];
  EXPECT_EQ (me.name, "ME");
  EXPECT_EQ (me.money, 600);
  EXPECT_EQ (me.date, today_string ());
  EXPECT_EQ (me.turns_left, 4);
  EXPECT_EQ (me.total_won, 300);
  EXPECT_EQ (me.total_lost, 120);
  EXPECT_EQ (read_bytes ("rvscore.dat"), encode_all (score_table));
}

TEST_F (save_player_test, all_time_top_only_on_strictly_more)
{
  std::vector<player_record> file = save ({rec ("ME", 100)}, 1000, 1000);
  EXPECT_EQ (file[0].name, "No One");
  EXPECT_EQ (file[0].date, "10-10-92");
  file = save ({rec ("ME", 100)}, 1001, 1000);
  EXPECT_EQ (file[0].name, "ME");
  EXPECT_EQ (file[0].money, 1001);
  EXPECT_EQ (file[0].date, today_string ());
  EXPECT_EQ (file[1].name, "No One");
}

TEST_F (save_player_test, saving_twice_gives_the_same_file)
{
  save ({rec ("A", 500, 1), rec ("B", 300, 2), rec ("ME", 100, 3)}, 300);
  const std::string once = read_bytes ("rvscore.dat");
  save_player ();
  EXPECT_EQ (read_bytes ("rvscore.dat"), once);
}

// The main menu saves again right after the play loop's save: with nothing
// changed since, neither rvscore.dat nor a bulletin is written; a change is.
TEST_F (save_player_test, a_save_with_nothing_changed_since_the_last_writes_nothing)
{
  auto inode = [] (const char *name) {
    struct stat st {};
    return stat (name, &st) == 0 ? st.st_ino : 0;
  };
  for (bool multinode : {false, true}) {
    SCOPED_TRACE (multinode ? "MULTINODE" : "one node");
    game_settings.multinode = multinode;
    game_settings.bulletins.ansi = "b.ans";
    game_settings.bulletins.plain = "b.asc";
    play = play_values_t ();
    play.turns_remaining = play.turns_today = 10;
    std::vector<player_record> file = specials ();
    file.push_back (rec ("A", 500, week_of_today ()));
    file.push_back (rec ("ME", 100, week_of_today ()));
    write_bytes ("rvscore.dat", encode_all (file));
    load_player ();
    play.bankroll = 700;
    save_player ();
    const std::string saved = read_bytes ("rvscore.dat");
    const auto saved_inode = inode ("rvscore.dat");
    std::filesystem::remove ("b.ans");
    std::filesystem::remove ("b.asc");

    // A rewrite renames a new file over it while it is there: another inode.
    save_player ();
    EXPECT_EQ (inode ("rvscore.dat"), saved_inode);
    EXPECT_EQ (read_bytes ("rvscore.dat"), saved);
    EXPECT_FALSE (exists ("b.ans"));
    EXPECT_FALSE (exists ("b.asc"));

    play.turns_remaining = 3;
    save_player ();
    EXPECT_EQ (read_records ("rvscore.dat")[2].turns_left, 3);
    EXPECT_TRUE (exists ("b.ans"));
    EXPECT_TRUE (exists ("b.asc"));
  }
}

TEST_F (save_player_test, no_limit_on_the_players_of_a_week)
{
  std::vector<player_record> players;
  for (int i = 0; i < 60; ++i)
    players.push_back (rec ("P" + std::to_string (i), 10000 - i));
  players.push_back (rec ("ME", 1));
  std::vector<player_record> file = save (players, 5);
  ASSERT_EQ (file.size (), 63u);
  EXPECT_EQ (file[61].name, "P59");
  EXPECT_EQ (file[62].name, "ME");
}

TEST_F (save_player_test, a_long_name_saves_into_its_own_entry)
{
  run.player_name = std::string (35, 'L') + "XYZ";
  std::vector<player_record> file =
      save ({rec ("A", 500), rec (std::string (35, 'L'), 100)}, 200);
  ASSERT_EQ (file.size (), 4u);
  EXPECT_EQ (file[3].name, std::string (35, 'L'));
  EXPECT_EQ (file[3].money, 200);
}

}  // namespace

TEST_F (save_player_test, under_multinode_a_save_keeps_every_nodes_latest_save)
{
  game_settings.multinode = true;
  const int16_t now = week_of_today ();
  const int16_t before = static_cast<int16_t> (now - 1);
  const std::string w = ":" + std::to_string (now), b = ":" + std::to_string (before);
  const player_record nobody = rec ("No One", 0, 0, "10-10-92");
  const player_record high = rec ("A", 2500);
  // The file as the other nodes left it between this player's load (in the
  // week given) and his save with $300.
  struct {
    const char *what;
    std::vector<player_record> file;
    int16_t loaded_week;
    std::vector<std::string> order;
    const char *top;
  } cases[] = {
      {"a player new since the load",
       {high, nobody, rec ("A", 500, now), rec ("NEW", 350, now), rec ("ME", 100, now)}, now,
       {"A:500" + w, "NEW:350" + w, "ME:300" + w}, "A"},
      {"another player's money changed", {nobody, nobody, rec ("A", 200, now), rec ("ME", 100, now)},
       now, {"ME:300" + w, "A:200" + w}, "ME"},
      {"the week turned: the player joins the new week",
       {nobody, rec ("A", 500, before), rec ("TURNED IT", 2500, now)}, before,
       {"TURNED IT:2500" + w, "ME:300" + w}, "ME"},
      {"the week did not turn: the player keeps his week",
       {nobody, nobody, rec ("A", 500, now), rec ("ME", 100, before)}, before,
       {"A:500" + w, "ME:300" + b}, "ME"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    write_bytes ("rvscore.dat", encode_all ({nobody, nobody, rec ("A", 500, now), rec ("ME", 100, now)}));
    load_player ();
    run.player_week = c.loaded_week;
    write_bytes ("rvscore.dat", encode_all (c.file));
    play.bankroll = 300;
    save_player ();
    std::vector<player_record> file = read_records ("rvscore.dat");
    EXPECT_THAT (names (file), ElementsAreArray (c.order));
    EXPECT_EQ (file[0].name, c.top);
  }
}

// Under MULTINODE a node whose clock is still in the week before the one the
// last roll-over turned to (rvweek.dat) turns nothing, and its players are
// saved into the stored week.
TEST_F (save_player_test, under_multinode_a_node_behind_the_stored_week_saves_into_it)
{
  game_settings.multinode = true;
  game_settings.money_text = "1000";
  game_settings.turns_text = "10";
  const int16_t now = week_of_today (), ahead = static_cast<int16_t> (now + 1);
  const player_record header = rec ("Game Began on: ", 0, 0, "01-01-80");
  const player_record winner = rec ("WINNER", 9000, now);
  struct {
    const char *what;
    std::string player;
    std::vector<player_record> players;
  } cases[] = {
      {"a player new to the list", "SLOW NEW", {rec ("FAST", 500, ahead)}},
      {"a player of the stored week", "FAST", {rec ("FAST", 500, ahead)}},
      {"an entry of this node's week, left from before", "LEFT",
       {rec ("FAST", 500, ahead), rec ("LEFT", 400, now)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    write_bytes (hof_file_name, encode_all ({header, winner}));
    std::vector<player_record> file = {rec ("TOP", 99999), winner};
    file.insert (file.end (), c.players.begin (), c.players.end ());
    write_bytes (score_file_name, encode_all (file));
    write_bytes ("rvweek.dat", std::string {static_cast<char> (ahead & 0xff),
                                            static_cast<char> ((ahead >> 8) & 0xff)});
    run.player_name = c.player;
    play = play_values_t ();
    play.bankroll = 1000;
    play.turns_remaining = play.turns_today = 10;

    load_player ();
    play.bankroll += 50;
    save_player ();

    EXPECT_EQ (read_bytes (hof_file_name), encode_all ({header, winner}));
    for (const player_record &r : read_records (score_file_name))
      if (r.name == c.player) {
        EXPECT_EQ (r.week_number, ahead);
      }
  }
}
