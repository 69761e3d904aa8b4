// rolvan-admin's commands on fixture files: listings with the records'
// values, the week turned as the game turns it, a player removed, refusals
// while a game holds the flag, damaged files reported and left alone; the
// command line read as Linux tools read theirs.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/admin.h"
#include "game/bulletins.h"
#include "game/data/dates.h"
#include "game/data/pending_saves.h"
#include "game/game_values.h"
#include "game/rollover.h"
#include "tests/game/players_fixture.h"
#include "tests/support/lock_holder.h"

namespace {

// The week of the fixtures' players (Monday 2026-12-21), and of the first
// winner in the hall of fame (Monday 2026-11-02).
const int16_t this_week = week_of_date (12, 21, 2026);
const int16_t first_winners_week = week_of_date (11, 2, 2026);

class admin_test : public players_test {
 protected:
  // A record with totals of its own, so that whole records are compared.
  static player_record player (const std::string &name, int32_t money, int16_t turns = 7,
                               const std::string &date = "12-21-26", int16_t week = this_week)
  {
    player_record r = rec (name, money, week, date, turns);
    r.total_won = money / 2;
    r.total_lost = 11;
    return r;
  }

  // The week's file: the all-time top, last week's top, then three players.
  static std::vector<player_record> week ()
  {
    return {player ("ALL TIME", 900000, 0, "01-02-25"), player ("LAST WEEK", 80000, 0, "12-14-26"),
            player ("MARY SMITH", 123456, 3), player ("JOHN \"JJ\" DOE", 5000, 20, "12-20-26"),
            player ("ZO\x84 \x01X", -5, 0, "12-21-2\x01")};
  }

  // The hall of fame: its header and n winners.
  static std::vector<player_record> hall (int n)
  {
    std::vector<player_record> h = {player ("Game Began on: ", 0, 0, "10-10-92", 0)};
    for (int i = 1; i <= n; i++)
      h.push_back (player ("WINNER " + std::to_string (i), 1000 * i, 0,
                           "11-0" + std::to_string (i % 10) + "-26",
                           static_cast<int16_t> (first_winners_week + i - 1)));
    return h;
  }

  void put_files (int winners)
  {
    write_bytes (score_file_name, encode_all (week ()));
    write_bytes (hof_file_name, encode_all (hall (winners)));
  }
};

struct listing_case {
  const char *name;
  std::vector<std::string> args;
  std::string out;
};

void PrintTo (const listing_case &c, std::ostream *os) { *os << c.name; }

const listing_case listing_cases[] = {
  {"players", {"players"},
   "MARY SMITH                                $123,456     3  2026-12-21  week of 2026-12-21\n"
   "JOHN \"JJ\" DOE                               $5,000    20  2026-12-20  week of 2026-12-21\n"
   "ZO\xc3\xa4 .X                                         $-5     0  12-21-2.  week of 2026-12-21\n"},
  {"players_json", {"players", "--json"},
   "[{\"name\": \"MARY SMITH\", \"money\": 123456, \"turns_left\": 3, \"date\": \"2026-12-21\", \"week\": -25362, \"week_of\": \"2026-12-21\"},\n"
   " {\"name\": \"JOHN \\\"JJ\\\" DOE\", \"money\": 5000, \"turns_left\": 20, \"date\": \"2026-12-20\", \"week\": -25362, \"week_of\": \"2026-12-21\"},\n"
   " {\"name\": \"ZO\xc3\xa4 \\u0001X\", \"money\": -5, \"turns_left\": 0, \"date\": \"12-21-2\\u0001\", \"week\": -25362, \"week_of\": \"2026-12-21\"}]\n"},
  {"json_before_the_command", {"--json", "players"},
   "[{\"name\": \"MARY SMITH\", \"money\": 123456, \"turns_left\": 3, \"date\": \"2026-12-21\", \"week\": -25362, \"week_of\": \"2026-12-21\"},\n"
   " {\"name\": \"JOHN \\\"JJ\\\" DOE\", \"money\": 5000, \"turns_left\": 20, \"date\": \"2026-12-20\", \"week\": -25362, \"week_of\": \"2026-12-21\"},\n"
   " {\"name\": \"ZO\xc3\xa4 \\u0001X\", \"money\": -5, \"turns_left\": 0, \"date\": \"12-21-2\\u0001\", \"week\": -25362, \"week_of\": \"2026-12-21\"}]\n"},
  {"hof", {"hof"},
   "Game Began on: 1992-10-10\n"
   "WINNER 1                                    $1,000     0  2026-11-01  week of 2026-11-02\n"
   "WINNER 2                                    $2,000     0  2026-11-02  week of 2026-11-09\n"},
  {"hof_json", {"hof", "--json"},
   "[{\"name\": \"WINNER 1\", \"money\": 1000, \"turns_left\": 0, \"date\": \"2026-11-01\", \"week\": -25369, \"week_of\": \"2026-11-02\"},\n"
   " {\"name\": \"WINNER 2\", \"money\": 2000, \"turns_left\": 0, \"date\": \"2026-11-02\", \"week\": -25368, \"week_of\": \"2026-11-09\"}]\n"},
};

class admin_listing_test : public admin_test, public ::testing::WithParamInterface<listing_case> {};

TEST_P (admin_listing_test, shows_the_records_values)
{
  put_files (2);
  std::string score = read_bytes (score_file_name), hof = read_bytes (hof_file_name);
  admin_result r = admin_run (GetParam ().args);
  EXPECT_EQ (r.code, 0) << r.err;
  EXPECT_EQ (r.out, GetParam ().out);
  EXPECT_EQ (read_bytes (score_file_name), score);
  EXPECT_EQ (read_bytes (hof_file_name), hof);
}

INSTANTIATE_TEST_SUITE_P (commands, admin_listing_test, ::testing::ValuesIn (listing_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

TEST_F (admin_test, a_directory_without_the_player_file_is_no_door_directory)
{
  for (const char *command : {"players", "hof", "remove", "new-week", "unlock"}) {
    std::vector<std::string> args = {command};
    if (args[0] == "remove")
      args.push_back ("MARY");
    admin_result r = admin_run (args);
    EXPECT_EQ (r.code, 1) << command;
    EXPECT_NE (r.err.find (": not a door directory (no rvscore.dat)\n"), std::string::npos) << r.err;
    EXPECT_EQ (r.out, "") << command;
  }
  EXPECT_TRUE (std::filesystem::is_empty ("."));
}

TEST_F (admin_test, listings_of_an_empty_week_and_hall_of_fame)
{
  write_bytes (score_file_name, encode_all ({week ()[0], week ()[1]}));
  EXPECT_EQ (admin_run ({"players"}).out, "No players this week.\n");
  EXPECT_EQ (admin_run ({"players", "--json"}).out, "[]\n");
  EXPECT_EQ (admin_run ({"hof", "--json"}).out, "[]\n");
}

// The week turned by rolvan-admin and by the game's own roll-over, for halls
// of fame of every size: the same hall of fame, and the same first two
// records of the week's file (the game adds the player who is loading).
TEST_F (admin_test, new_week_gives_the_files_the_game_would)
{
  for (int winners : {0, 3, 10, 14}) {
    SCOPED_TRACE (winners);
    put_files (winners);
    score_table = week ();
    run.player_name = "NEW COMER";
    game_settings.money_text = "500";
    game_settings.turns_text = "9";
    weekly_rollover (score_table);
    std::string game_hof = read_bytes (hof_file_name);
    std::string game_score = read_bytes (score_file_name);

    put_files (winners);
    admin_result r = admin_run ({"new-week"});
    EXPECT_EQ (r.code, 0) << r.err;
    EXPECT_EQ (r.out, "The week is turned: MARY SMITH with $123,456 goes into the hall of fame\n");
    EXPECT_EQ (read_bytes (hof_file_name), game_hof);
    EXPECT_EQ (read_bytes (score_file_name), game_score.substr (0, 2 * player_record_size));
    EXPECT_FALSE (exists ("rvinuse.flg"));
  }
}

TEST_F (admin_test, new_week_without_players_changes_nothing)
{
  write_bytes (score_file_name, encode_all ({week ()[0], week ()[1]}));
  write_bytes (hof_file_name, encode_all (hall (1)));
  admin_result r = admin_run ({"new-week"});
  EXPECT_EQ (r.code, 0);
  EXPECT_EQ (read_bytes (score_file_name), encode_all ({week ()[0], week ()[1]}));
  EXPECT_EQ (read_bytes (hof_file_name), encode_all (hall (1)));
}

TEST_F (admin_test, remove_takes_the_player_out_and_keeps_the_rest)
{
  put_files (1);
  admin_result r = admin_run ({"remove", "john", "\"jj\"", "doe"});
  EXPECT_EQ (r.code, 0) << r.err;
  std::vector<player_record> w = week ();
  EXPECT_EQ (read_bytes (score_file_name), encode_all ({w[0], w[1], w[2], w[4]}));
  EXPECT_FALSE (exists ("rvinuse.flg"));

  r = admin_run ({"remove", "JOHN \"JJ\" DOE"});
  EXPECT_EQ (r.code, 1);
  EXPECT_EQ (r.err, "rvscore.dat: no player JOHN \"JJ\" DOE this week\n");
  // The special records are no players.
  EXPECT_EQ (admin_run ({"remove", "ALL", "TIME"}).code, 1);
  EXPECT_EQ (read_bytes (score_file_name), encode_all ({w[0], w[1], w[2], w[4]}));
}

// Changes while a game holds the flag, and on damaged files: refused, every
// file as it was.
struct refusal_case {
  const char *name;
  std::vector<std::string> args;
  const char *flag;        // rvinuse.flg's text; nullptr: none
  std::size_t score_size;  // bytes of rvscore.dat kept (0: whole)
  std::string err;
};

void PrintTo (const refusal_case &c, std::ostream *os) { *os << c.name; }

const refusal_case refusal_cases[] = {
  {"remove_while_a_node_plays", {"remove", "MARY SMITH"}, "JOHN SMITH 3\r\n", 0,
   "rvinuse.flg: a game is being played (JOHN SMITH 3); nothing changed\n"},
  {"new_week_while_a_node_plays", {"new-week"}, "MARY SMITH 1\r\n", 0,
   "rvinuse.flg: a game is being played (MARY SMITH 1); nothing changed\n"},
  {"players_of_a_damaged_file", {"players"}, nullptr, 130,
   "rvscore.dat: damaged: 130 bytes, not at least 2 whole 63-byte records; left as it is\n"},
  {"remove_from_a_damaged_file", {"remove", "MARY SMITH"}, nullptr, 200,
   "rvscore.dat: damaged: 200 bytes, not at least 2 whole 63-byte records; left as it is\n"},
  {"new_week_on_a_short_file", {"new-week"}, nullptr, 63,
   "rvscore.dat: damaged: 63 bytes, not at least 2 whole 63-byte records; left as it is\n"},
};

class admin_refusal_test : public admin_test, public ::testing::WithParamInterface<refusal_case> {};

TEST_P (admin_refusal_test, leaves_every_file_as_it_was)
{
  const refusal_case &c = GetParam ();
  put_files (2);
  if (c.score_size != 0)
    write_bytes (score_file_name, read_bytes (score_file_name).substr (0, c.score_size));
  // A game holds the flag, as a running door holds its lock.
  std::unique_ptr<lock_holder> game;
  if (c.flag != nullptr) {
    game = std::make_unique<lock_holder> ("rvinuse.flg", c.flag);
    ASSERT_TRUE (game->held ());
  }
  std::string score = read_bytes (score_file_name), hof = read_bytes (hof_file_name);
  admin_result r = admin_run (c.args);
  EXPECT_EQ (r.code, 1);
  EXPECT_EQ (r.err, c.err);
  EXPECT_EQ (r.out, "");
  EXPECT_EQ (read_bytes (score_file_name), score);
  EXPECT_EQ (read_bytes (hof_file_name), hof);
  EXPECT_EQ (exists ("rvinuse.flg"), c.flag != nullptr);
  if (c.flag != nullptr) {
    EXPECT_EQ (read_bytes ("rvinuse.flg"), c.flag);
  }
  // Nothing of a rewrite is left behind.
  std::size_t files = 0;
  for (const auto &e : std::filesystem::directory_iterator ("."))
    files += e.is_regular_file ();
  EXPECT_EQ (files, c.flag != nullptr ? 3u : 2u);
}

INSTANTIATE_TEST_SUITE_P (cases, admin_refusal_test, ::testing::ValuesIn (refusal_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

// rolvan-admin bulletins: the node's control file read as the game reads
// it, the bulletins the game's save would write.
TEST_F (admin_test, bulletins_writes_what_the_node_names)
{
  put_files (2);
  write_bytes ("ROLVAN1.CTL", "BBSNAME Night Owl\r\nANSBUL g.ans\r\nASCBUL g.asc\r\n");
  write_bytes ("ROLVAN3.CTL", "BBSNAME Night Owl\r\nANSBUL a.ans\r\nHTMLBUL a.htm\r\nJSONBUL a.jsn\r\n"
                              "MULTINODE\r\n");
  write_bytes ("ROLVAN4.CTL", "ASCBUL b.asc\r\n");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
  } cases[] = {
    {{"bulletins"}, 0, "Written: g.ans\nWritten: g.asc\n", ""},
    {{"bulletins", "3"}, 0, "Written: a.ans\nWritten: a.htm\nWritten: a.jsn\n", ""},
    {{"bulletins", "4"}, 0, "ROLVAN4.CTL names no bulletin: nothing written\n", ""},
    {{"bulletins", "0"}, 2, "", "No such node: 0 (1-99)\n"},
    {{"bulletins", "1x"}, 2, "", "No such node: 1x (1-99)\n"},
    {{"bulletins", "3", "4"}, 2, "", admin_usage},
  };
  for (const auto &c : cases) {
    admin_result r = admin_run (c.args);
    EXPECT_EQ (r.code, c.code) << c.args.back ();
    EXPECT_EQ (r.out, c.out) << c.args.back ();
    EXPECT_EQ (r.err, c.err) << c.args.back ();
  }
  EXPECT_FALSE (exists ("b.asc"));
  EXPECT_NE (read_bytes ("a.htm").find ("Night Owl"), std::string::npos);
  EXPECT_NE (read_bytes ("a.jsn").find ("\"bbs\": \"Night Owl\""), std::string::npos);
  EXPECT_NE (read_bytes ("a.htm").find ("WINNER 2"), std::string::npos);

  // The ANSI bulletin is the one the game's save writes.
  const std::string from_admin = read_bytes ("a.ans");
  game_settings.bulletins = {"a.ans", "", "", ""};
  write_bulletins (read_score_file ());
  EXPECT_EQ (read_bytes ("a.ans"), from_admin);

  // A node without a control file.
  admin_result r = admin_run ({"bulletins", "7"});
  EXPECT_EQ (r.code, 1);
  EXPECT_NE (r.err.find ("ROLVAN7.CTL"), std::string::npos) << r.err;

  // The installer's name, in another case, is the node's file; two of them
  // are refused.
  write_bytes ("ROLVAN5.ctl", "ANSBUL c.ans\r\n");
  EXPECT_EQ (admin_run ({"bulletins", "5"}).out, "Written: c.ans\n");
  write_bytes ("ROLVAN5.CTL", "ANSBUL d.ans\r\n");
  r = admin_run ({"bulletins", "5"});
  EXPECT_EQ (r.code, 1);
  EXPECT_NE (r.err.find ("differ only in case"), std::string::npos) << r.err;
  EXPECT_FALSE (exists ("d.ans"));
}

TEST_F (admin_test, a_flag_left_by_a_killed_game_does_not_hold_a_change_up)
{
  put_files (1);
  write_bytes ("rvinuse.flg", "JOHN SMITH 3\r\n");
  admin_result r = admin_run ({"remove", "MARY SMITH"});
  EXPECT_EQ (r.code, 0) << r.err;
  EXPECT_EQ (read_records (score_file_name).size (), 4u);
  EXPECT_FALSE (exists ("rvinuse.flg"));
}

TEST_F (admin_test, where_nodes_play_at_once_a_change_waits_for_no_player_of_any_node)
{
  // A player of a MULTINODE node holds his own flag, or a game (stopped,
  // perhaps) holds the shared files' lock past the wait: refused, nothing
  // changed.
  put_files (1);
  std::filesystem::create_directory ("rvinuse.d");
  const std::string score = read_bytes (score_file_name);
  const struct {
    const char *held, *err;
  } refusals[] = {
      {"rvinuse.d/4A4F45", "rvinuse.d/4A4F45: a game is being played (JOE 4); nothing changed\n"},
      {"rvdata.lck", "rvdata.lck is held by another game; nothing changed\n"},
  };
  for (const auto &c : refusals) {
    SCOPED_TRACE (c.held);
    lock_holder game (c.held, "JOE 4\r\n");
    ASSERT_TRUE (game.held ());
    admin_result r = admin_run ({"remove", "MARY SMITH"});
    EXPECT_EQ (r.code, 1);
    EXPECT_EQ (r.err, c.err);
    EXPECT_EQ (read_bytes (score_file_name), score);
    EXPECT_EQ (read_bytes (c.held), "JOE 4\r\n");
    EXPECT_FALSE (exists ("rvinuse.flg"));
  }
  // The flag of a killed game holds nothing up; it goes with the change,
  // made under the shared files' lock, after the pending save of a game
  // that found the lock held is folded in.
  player_record joe;
  joe.name = "JOE";
  joe.money = 123;
  joe.date = "01-02-03";
  ASSERT_EQ (write_pending_save (joe), 0);
  admin_result r = admin_run ({"remove", "MARY SMITH"});
  EXPECT_EQ (r.code, 0) << r.err;
  const std::vector<player_record> left = read_records (score_file_name);
  EXPECT_EQ (left.size (), 5u);
  EXPECT_EQ (left[3].name, "JOE");  // by money, before ZO's -5
  EXPECT_TRUE (std::filesystem::is_empty ("rvpending.d"));
  EXPECT_TRUE (std::filesystem::is_empty ("rvinuse.d"));
  EXPECT_TRUE (exists ("rvdata.lck"));
  EXPECT_FALSE (exists ("rvinuse.flg"));
}

// unlock over the flags found: which go, which stay, what is said.
struct unlock_case {
  const char *name;
  std::vector<std::pair<std::string, std::string>> stale;  // flag files no game holds
  std::vector<std::pair<std::string, std::string>> held;   // flags a game holds
  int code;
  std::string out, err;
  std::vector<std::string> left;  // the flags there afterwards
};

void PrintTo (const unlock_case &c, std::ostream *os) { *os << c.name; }

const unlock_case unlock_cases[] = {
  {"no_flag", {}, {}, 0, "No in-use flag to remove\n", "", {}},
  {"a_killed_games_flag", {{"rvinuse.flg", "JOHN SMITH 3\r\n"}}, {}, 0,
   "Removed rvinuse.flg (JOHN SMITH 3)\n", "", {}},
  {"per_player_flags", {{"rvinuse.flg", ""}, {"rvinuse.d/a", "MARY 1\r\n"}, {"rvinuse.d/b", "ZOE 2\r\n"}},
   {}, 0, "Removed rvinuse.flg\nRemoved rvinuse.d/a (MARY 1)\nRemoved rvinuse.d/b (ZOE 2)\n", "", {}},
  {"a_node_plays", {}, {{"rvinuse.flg", "JOHN SMITH 3\r\n"}}, 1, "",
   "rvinuse.flg: a game is being played (JOHN SMITH 3)\nA game is being played: no flag removed\n",
   {"rvinuse.flg"}},
  {"a_node_plays_beside_a_stale_flag", {{"rvinuse.d/a", "MARY 1\r\n"}}, {{"rvinuse.d/b", "ZOE 2\r\n"}}, 1,
   "", "rvinuse.d/b: a game is being played (ZOE 2)\nA game is being played: no flag removed\n",
   {"rvinuse.d/a", "rvinuse.d/b"}},
};

class admin_unlock_test : public admin_test, public ::testing::WithParamInterface<unlock_case> {};

TEST_P (admin_unlock_test, removes_only_flags_no_game_holds)
{
  const unlock_case &c = GetParam ();
  put_files (1);
  std::filesystem::create_directory ("rvinuse.d");
  for (const auto &[name, text] : c.stale)
    write_bytes (name, text);
  std::vector<std::unique_ptr<lock_holder>> games;
  for (const auto &[name, text] : c.held) {
    games.push_back (std::make_unique<lock_holder> (name, text));
    ASSERT_TRUE (games.back ()->held ());
  }
  admin_result r = admin_run ({"unlock"});
  EXPECT_EQ (r.code, c.code);
  EXPECT_EQ (r.out, c.out);
  EXPECT_EQ (r.err, c.err);
  std::vector<std::string> left;
  for (const char *name : {"rvinuse.flg", "rvinuse.d/a", "rvinuse.d/b"})
    if (exists (name))
      left.push_back (name);
  EXPECT_EQ (left, c.left);
  // A held flag keeps its holder's words.
  for (const auto &[name, text] : c.held)
    EXPECT_EQ (read_bytes (name), text);
}

INSTANTIATE_TEST_SUITE_P (flags, admin_unlock_test, ::testing::ValuesIn (unlock_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

// Command lines not understood: exit 2, what is wrong on standard error,
// nothing changed.
TEST_F (admin_test, commands_not_understood)
{
  const std::pair<std::vector<std::string>, std::string> cases[] = {
    {{}, "Usage: rolvan-admin"},
    {{"frobnicate"}, "rolvan-admin: 'frobnicate' is not a command; see --help\n"},
    {{"--json", "list"}, "rolvan-admin: 'list' is not a command; see --help\n"},
    {{"players", "--xml"}, "rolvan-admin: '--xml' is not an option; see --help\n"},
    {{"-x", "players"}, "rolvan-admin: '-x' is not an option; see --help\n"},
    {{"remove", "--help"}, "rolvan-admin: '--help' is not an option; see --help\n"},
    {{"-C"}, "rolvan-admin: -C needs a directory; see --help\n"},
    {{"players", "-C", "."}, "rolvan-admin: '-C' is not an option; see --help\n"},
    {{"remove"}, "Usage: rolvan-admin"},
    {{"remove", "--"}, "Usage: rolvan-admin"},
    {{"remove", "--json", "MARY"}, "Usage: rolvan-admin"},
    {{"new-week", "now"}, "Usage: rolvan-admin"},
    {{"unlock", "all"}, "Usage: rolvan-admin"},
  };
  put_files (1);
  const std::string score = read_bytes (score_file_name);
  for (const auto &[args, err] : cases) {
    admin_result r = admin_run (args);
    EXPECT_EQ (r.code, 2) << r.err;
    EXPECT_EQ (r.err.substr (0, err.size ()), err);
    EXPECT_EQ (r.out, "");
  }
  EXPECT_EQ (read_bytes (score_file_name), score);
}

TEST_F (admin_test, dash_dash_ends_the_options)
{
  std::vector<player_record> w = week ();
  w[3] = player ("--HELP", 5000);
  write_bytes (score_file_name, encode_all (w));
  admin_result r = admin_run ({"remove", "--", "--help"});
  EXPECT_EQ (r.code, 0) << r.err;
  EXPECT_EQ (r.out, "--help removed from this week's players\n");
  EXPECT_EQ (read_bytes (score_file_name), encode_all ({w[0], w[1], w[2], w[4]}));
  EXPECT_EQ (admin_run ({"--", "players"}).code, 0);
  EXPECT_EQ (admin_run ({"--help"}).out.substr (0, 19), "Usage: rolvan-admin");
}

}  // namespace

// Where the nodes play at once (rvinuse.d/ is there) the week turns as a
// node's first load of the new week turns it: the players who came new this
// week stay and none of them is the winner; with none of an earlier week
// there is nothing to turn.
TEST_F (admin_test, where_nodes_play_at_once_new_week_keeps_this_weeks_players)
{
  std::filesystem::create_directory ("rvinuse.d");
  const int16_t now = week_of_today (), before = static_cast<int16_t> (now - 1);
  const player_record top = player ("ALL TIME", 900000, 0, "01-02-25");
  const player_record last = player ("LAST WEEK", 80000, 0, "12-14-26");
  const player_record came_new = player ("CAME NEW", 9000, 1, "12-21-26", now);
  const player_record best_old = player ("BEST OLD", 5000, 2, "12-20-26", before);
  const player_record other_old = player ("OTHER OLD", 100, 3, "12-19-26", before);

  write_bytes (score_file_name, encode_all ({top, last, came_new, best_old, other_old}));
  write_bytes (hof_file_name, encode_all (hall (2)));
  admin_result r = admin_run ({"new-week"});
  EXPECT_EQ (r.code, 0) << r.err;
  EXPECT_EQ (r.out, "The week is turned: BEST OLD with $5,000 goes into the hall of fame\n");
  std::vector<player_record> hof = hall (2);
  hof.push_back (best_old);
  EXPECT_EQ (read_bytes (hof_file_name), encode_all (hof));
  EXPECT_EQ (read_bytes (score_file_name), encode_all ({top, best_old, came_new}));
  EXPECT_EQ (read_bytes ("rvweek.dat"), std::string ({static_cast<char> (now & 0xff),
                                                      static_cast<char> ((now >> 8) & 0xff)}));

  // The same files as the game's own turn, but for the loading player's entry.
  write_bytes (hof_file_name, encode_all (hall (2)));
  score_table = {top, last, came_new, best_old, other_old};
  run.player_name = "OTHER OLD";
  game_settings.multinode = true;
  game_settings.money_text = "500";
  weekly_rollover (score_table);
  EXPECT_EQ (read_bytes (hof_file_name), encode_all (hof));
  std::vector<player_record> game_list = read_records (score_file_name);
  ASSERT_EQ (game_list.size (), 4u);
  EXPECT_EQ (game_list[3].name, "OTHER OLD");
  game_list.pop_back ();
  EXPECT_EQ (encode_all (game_list), encode_all ({top, best_old, came_new}));

  // Now only this week's players are left: nothing to turn, nothing written.
  const std::string score = encode_all ({top, best_old, came_new});
  write_bytes (score_file_name, score);
  const std::string hof_bytes = read_bytes (hof_file_name);
  r = admin_run ({"new-week"});
  EXPECT_EQ (r.code, 0) << r.err;
  EXPECT_EQ (r.out, "No player of an earlier week: nothing to turn\n");
  EXPECT_EQ (read_bytes (score_file_name), score);
  EXPECT_EQ (read_bytes (hof_file_name), hof_bytes);
}
