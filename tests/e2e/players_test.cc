// The door remembering its players from call to call: the data files of a
// first run, a game saved, the turns of the same and the next day, the week
// turned into the hall of fame (once, whatever the clock does), a new player
// of a new week, the standings screens, names holding control characters,
// the in-use flag (held, left by a killed game, planted as a link), a
// damaged player file, and a kill during a save; under MULTINODE two nodes
// playing at once, the same player kept off a second node, a new week
// turned once by two callers arriving together, a save after the week
// turned on another node, and a node stopped while it holds the data lock.
#include "tests/e2e/harness.h"
#include "tests/e2e/local_call.h"
#include "tests/support/lock_holder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {

// The demo's control file with bulletins in the door's directory.
const char *players_ctl =
  "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\nBBSTYPE LOCAL\r\n"
  "BBSPATH \r\nTURNS 20\r\nMONEY 500000\r\nANSBUL slots.ans\r\nASCBUL slots.asc\r\nCOLOR1\r\n";

// One 63-byte record of the player file or the hall of fame, as read back.
struct record_t {
  int week = 0;
  std::string date, name;
  int32_t won = 0, lost = 0, money = 0;
  int turns = 0;
};

int32_t le32 (const std::string &b, std::size_t at)
{
  return static_cast<int32_t> (static_cast<uint8_t> (b[at]) | static_cast<uint8_t> (b[at + 1]) << 8
                               | static_cast<uint8_t> (b[at + 2]) << 16
                               | static_cast<uint32_t> (static_cast<uint8_t> (b[at + 3])) << 24);
}

int le16 (const std::string &b, std::size_t at)
{
  return static_cast<int16_t> (static_cast<uint8_t> (b[at]) | static_cast<uint8_t> (b[at + 1]) << 8);
}

std::string pstring (const std::string &b, std::size_t at, std::size_t cap)
{
  std::size_t n = std::min<std::size_t> (static_cast<uint8_t> (b[at]), cap);
  return b.substr (at + 1, n);
}

// The records of a file; the test fails when its size is not whole records.
std::vector<record_t> records (const temp_dir_t &dir, const char *name)
{
  std::vector<record_t> out;
  std::optional<std::string> bytes = dir.read (name);
  EXPECT_TRUE (bytes.has_value ()) << name;
  if (!bytes)
    return out;
  EXPECT_EQ (bytes->size () % 63, 0u) << name;
  for (std::size_t at = 0; at + 63 <= bytes->size (); at += 63) {
    record_t r;
    r.week = le16 (*bytes, at);
    r.date = pstring (*bytes, at + 2, 10);
    r.won = le32 (*bytes, at + 13);
    r.lost = le32 (*bytes, at + 17);
    r.turns = le16 (*bytes, at + 21);
    r.name = pstring (*bytes, at + 23, 35);
    r.money = le32 (*bytes, at + 59);
    out.push_back (r);
  }
  return out;
}

// The 63 bytes of a record, as the door writes them.
std::string record_bytes (const record_t &r)
{
  std::string b (63, '\0');
  auto put = [&b] (std::size_t at, uint32_t v, int width) {
    for (int i = 0; i < width; ++i)
      b[at + i] = static_cast<char> (v >> (8 * i));
  };
  auto text = [&b] (std::size_t at, const std::string &t) {
    b[at] = static_cast<char> (t.size ());
    b.replace (at + 1, t.size (), t);
  };
  put (0, static_cast<uint16_t> (r.week), 2);
  text (2, r.date);
  put (13, static_cast<uint32_t> (r.won), 4);
  put (17, static_cast<uint32_t> (r.lost), 4);
  put (21, static_cast<uint16_t> (r.turns), 2);
  text (23, r.name);
  put (59, static_cast<uint32_t> (r.money), 4);
  return b;
}

std::string records_bytes (const std::vector<record_t> &rs)
{
  std::string b;
  for (const record_t &r : rs)
    b += record_bytes (r);
  return b;
}

// The stored week number of a date: whole weeks since Monday 1 January of
// year 1, in 16 bits.
int week_of (int y, unsigned m, unsigned d)
{
  using namespace std::chrono;
  const long days = (sys_days {year {y} / month {m} / day {d}} - sys_days {year {1} / January / 1}).count ();
  return static_cast<int16_t> (static_cast<uint16_t> (days / 7));
}

// "1,234" from 1234.
std::string with_commas (int32_t n)
{
  std::string s = std::to_string (n), r;
  while (s.size () > 3) {
    r = "," + s.substr (s.size () - 3) + r;
    s.erase (s.size () - 3);
  }
  return s + r;
}

// rolvan-admin run in the door directory: how it ended and what it wrote.
// (its clock and environment as `how` gives them; as_user, when given, is
// setpriv's words for the user it runs as).
std::pair<exit_t, std::string> run_admin (const temp_dir_t &dir, std::vector<std::string> args,
                                          launch_t how = {},
                                          const std::vector<std::string> &as_user = {})
{
  how.program = std::string (ROLVAN_BUILD_DIR) + "/rolvan-admin";
  how.args = std::move (args);
  if (!as_user.empty ()) {
    how.args.insert (how.args.begin (), how.program);
    how.args.insert (how.args.begin (), as_user.begin (), as_user.end ());
    how.program = "/usr/bin/setpriv";
  }
  how.console = console_t::none;
  program_t run (dir, how);
  exit_t end = run.wait_exit ();
  return std::make_pair (end, run.output ());
}

class players_play : public testing::Test {
protected:
  temp_dir_t dir;
  std::unique_ptr<program_t> door;
  // The door's parameter: local play, or a node (its ROLVAN<n>.CTL).
  std::string node_parameter = "/L";
  // When set, the clock of every door started: a file set_clock rewrites.
  std::string clock_file;
  // When set, setpriv's words for the user every door is started as.
  std::vector<std::string> run_as;

  void set_clock (const std::string &when)
  {
    clock_file = dir.path ("clock");
    dir.write ("clock.new", "@" + when);
    std::filesystem::rename (dir.path ("clock.new"), clock_file);
  }

  void SetUp () override { dir.write ("ROLVAN1.CTL", players_ctl); }

  // Starts the door at a fixed time (when empty: the real clock's) and logs
  // on; stops at the title's "Press ENTER: ", after the player has been
  // loaded.
  void start (const std::string &when, const std::string &name = "mary smith")
  {
    launch_t how;
    how.args = {node_parameter};
    if (!run_as.empty ()) {
      how.args.insert (how.args.begin (), door_program ());
      how.args.insert (how.args.begin (), run_as.begin (), run_as.end ());
      how.program = "/usr/bin/setpriv";
    }
    if (clock_file.empty () && !when.empty ())
      how.faketime = "@" + when;
    else
      how.faketime_file = clock_file;
    door = std::make_unique<program_t> (dir, how);
    ASSERT_TRUE (door->wait_for_text (console, "Local Logon")) << door->dump (console);
    ASSERT_TRUE (door->wait_for_text (console, ">")) << door->dump (console);
    door->type (console, name + "\r");
  }

  // Starts the door and goes on to the main menu.
  void to_menu (const std::string &when, const std::string &name = "mary smith")
  {
    ASSERT_NO_FATAL_FAILURE (start (when, name));
    ASSERT_TRUE (door->wait_for_text (console, "Press ENTER: ")) << door->dump (console);
    door->key (console, key_t::enter);
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
  }

  // The turns and money the menu shows.
  std::pair<int, std::string> menu_allowance ()
  {
    static const std::regex line ("You have (\\d+) turns left today and \\$([0-9,]+)");
    std::smatch m;
    std::string text = door->screen (console).text ();
    if (!std::regex_search (text, m, line))
      return {-1, ""};
    return {std::stoi (m[1]), m[2]};
  }

  // P from the menu, past the greeting of a new player, to the bet prompt.
  void to_bet ()
  {
    door->type (console, "p");
    ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) {
      return s.contains ("(0=Quit): ") || s.contains ("to last you until next monday.");
    })) << door->dump (console);
    if (door->screen (console).contains ("to last you until next monday.")) {
      door->key (console, key_t::enter);
      ASSERT_TRUE (door->wait_for_text (console, "(0=Quit): ")) << door->dump (console);
    }
  }

  // From the menu: P, one bet of 100, then 0; back at the menu.
  void play_one_bet ()
  {
    ASSERT_NO_FATAL_FAILURE (to_bet ());
    ASSERT_NO_FATAL_FAILURE (bet_100_and_leave ());
  }

  // At the bet prompt: one bet of 100, then 0; back at the menu.
  void bet_100_and_leave ()
  {
    ASSERT_NO_FATAL_FAILURE (bet_100 ());
    ASSERT_NO_FATAL_FAILURE (leave_machine ());
  }

  // At the bet prompt: one bet of 100; at the prompt again.
  void bet_100 ()
  {
    door->type (console, "100\r");
    ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) {
      return s.contains ("You lost:") || s.contains ("You Won:");
    })) << door->dump (console);
    ASSERT_TRUE (door->wait_for_text (console, "(0=Quit): ")) << door->dump (console);
  }

  // At the bet prompt: 0, which saves; back at the menu.
  void leave_machine ()
  {
    door->type (console, "0\r");
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
  }

  // Q from the menu without the standings, and the end.
  void quit ()
  {
    ASSERT_NO_FATAL_FAILURE (quit_from_menu (*door, "Rolvan Demo BBS"));
    door.reset ();
  }
};

TEST_F (players_play, a_player_through_days_and_weeks)
{
  // Monday 21 December 2026: the first run creates the files.
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-21 10:00:00"));
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 2u);
  for (const record_t &r : score) {
    EXPECT_EQ (r.name, "No One");
    EXPECT_EQ (r.date, "10-10-92");
    EXPECT_EQ (r.money, 0);
  }
  std::vector<record_t> hof = records (dir, "rvhof.dat");
  ASSERT_EQ (hof.size (), 1u);
  EXPECT_EQ (hof[0].name, "Game Began on: ");
  EXPECT_EQ (hof[0].date, "12-21-26");
  EXPECT_TRUE (dir.exists ("rvinuse.flg"));
  EXPECT_EQ (menu_allowance (), std::make_pair (20, std::string ("500,000")));
  door->type (console, "p");
  ASSERT_TRUE (door->wait_for_text (console, "to last you until next monday.")) << door->dump (console);
  door->key (console, key_t::enter);
  ASSERT_TRUE (door->wait_for_text (console, "(0=Quit): ")) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (bet_100_and_leave ());
  auto [turns, money] = menu_allowance ();
  // A lost spin takes a turn; a win gives it back.
  EXPECT_TRUE (turns == 19 || turns == 20) << door->dump (console);

  score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 3u);
  EXPECT_EQ (score[2].name, "MARY SMITH");
  EXPECT_EQ (with_commas (score[2].money), money);
  EXPECT_EQ (score[2].turns, turns);
  EXPECT_EQ (score[2].date, "12-21-26");
  const int32_t first_money = score[2].money;
  // Any money above the new file's 0 makes the all-time top.
  EXPECT_EQ (score[0].name, first_money > 0 ? "MARY SMITH" : "No One");
  std::optional<std::string> plain = dir.read ("slots.asc");
  ASSERT_TRUE (plain.has_value ());
  EXPECT_NE (plain->find ("          12-21-26  MARY SMITH" + std::string (25, ' ') + "$" + money + "\r\n"),
             std::string::npos)
    << *plain;

  // T: the top scores from the file and the money in memory.
  door->type (console, "t");
  ASSERT_TRUE (door->wait_for_text (console, "This weeks top ten scores are:")) << door->dump (console);
  ASSERT_TRUE (door->wait_for_text (console, "Your current score is: $" + money)) << door->dump (console);
  screen_t s = door->screen (console);
  EXPECT_TRUE (s.contains ("               The all time top Slots score is:")) << door->dump (console);
  EXPECT_TRUE (s.contains ("          No One with a score of $0 on 10-10-92")) << door->dump (console);
  EXPECT_TRUE (s.contains ("          Date:     Name:                              Score:"));
  EXPECT_TRUE (s.contains ("          12-21-26  MARY SMITH" + std::string (25, ' ') + "$" + money))
    << door->dump (console);
  door->key (console, key_t::enter);
  ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
  EXPECT_TRUE (dir.exists ("rvinuse.flg"));
  ASSERT_NO_FATAL_FAILURE (quit ());
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));

  // Later the same day: the turns left.
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-21 18:00:00"));
  EXPECT_EQ (menu_allowance (), std::make_pair (turns, money)) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (quit ());

  // The next day: the turns again, the money kept.
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 09:00:00"));
  EXPECT_EQ (menu_allowance (), std::make_pair (20, money)) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (quit ());

  // Another player joins this week.
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-23 09:00:00", "joe bloggs"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (quit ());
  score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 4u);
  const record_t leader = score[2];

  // Monday of the next week: Mary's return turns the week.
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-28 09:00:00"));
  EXPECT_EQ (menu_allowance (), std::make_pair (20, std::string ("500,000"))) << door->dump (console);
  score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 3u);
  hof = records (dir, "rvhof.dat");
  ASSERT_EQ (hof.size (), 2u);
  EXPECT_EQ (hof[1].name, leader.name);
  EXPECT_EQ (hof[1].money, leader.money);
  EXPECT_EQ (hof[1].date, leader.date);
  EXPECT_EQ (hof[1].week, leader.week);
  EXPECT_EQ (score[1].name, leader.name);
  EXPECT_EQ (score[1].money, leader.money);
  EXPECT_EQ (score[2].name, "MARY SMITH");
  EXPECT_EQ (score[2].money, 500000);
  EXPECT_EQ (score[2].turns, 20);
  EXPECT_EQ (score[2].date, "12-28-26");

  // W: the hall of fame.
  door->type (console, "w");
  // The winner's line is the last one drawn: once it shows, the screen is whole.
  const std::string winner_line = "          " + leader.date + "  " + leader.name
                                  + std::string (35 - leader.name.size (), ' ') + "$"
                                  + with_commas (leader.money);
  ASSERT_TRUE (door->wait_for_text (console, winner_line)) << door->dump (console);
  s = door->screen (console);
  EXPECT_TRUE (s.contains ("All Time High Weekly Scores are:")) << door->dump (console);
  EXPECT_TRUE (s.contains ("                      Game Began on: 12-21-26")) << door->dump (console);
  door->key (console, key_t::enter);
  ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);

  // T: last week's leader.
  door->type (console, "t");
  ASSERT_TRUE (door->wait_for_text (console, "Your current score is: $500,000")) << door->dump (console);
  EXPECT_TRUE (door->screen (console).contains ("          " + leader.name + " with a score of $"
                                                + with_commas (leader.money) + " on " + leader.date))
    << door->dump (console);
  door->key (console, key_t::enter);
  ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (quit ());
  // Nothing else is left behind: no flag, no copy of the hall of fame.
  EXPECT_EQ (dir.list (), (std::vector<std::string> {"ROLVAN1.CTL", "rvhof.dat", "rvscore.dat",
                                                     "slots.ans", "slots.asc"}));
}

TEST_F (players_play, a_clock_set_back_across_a_monday_turns_the_week_once)
{
  EXPECT_EQ (week_of (1992, 10, 10), static_cast<int16_t> (38389));
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-27 10:00:00"));  // Sunday
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (quit ());
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-28 10:00:00"));  // Monday: the week turns
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (quit ());
  ASSERT_EQ (records (dir, "rvhof.dat").size (), 2u);
  const int monday_week = week_of (2026, 12, 28);

  // The clock goes back to the Sunday: the entry of the later week is kept,
  // money and week, and the day's turns are a new day's.
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 3u);
  EXPECT_EQ (score[2].week, monday_week);
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-27 12:00:00"));
  EXPECT_EQ (menu_allowance (), std::make_pair (20, with_commas (score[2].money))) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (quit ());
  EXPECT_EQ (records (dir, "rvhof.dat").size (), 2u);
  score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 3u);
  EXPECT_EQ (score[2].week, monday_week);
  EXPECT_EQ (score[2].date, "12-27-26");

  // Monday again: the same week, nothing turns.
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-28 12:00:00"));
  EXPECT_EQ (menu_allowance (), std::make_pair (20, with_commas (score[2].money))) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (quit ());
  std::vector<record_t> hof = records (dir, "rvhof.dat");
  ASSERT_EQ (hof.size (), 2u);
  EXPECT_EQ (hof[1].name, "MARY SMITH");
  EXPECT_EQ (hof[1].date, "12-27-26");
  EXPECT_EQ (records (dir, "rvscore.dat").size (), 3u);
}

TEST_F (players_play, a_roll_over_stopped_after_the_hall_of_fame_records_its_winner_once)
{
  // Left by a roll-over killed between its two rewrites: the winner is in
  // the hall of fame, rvscore.dat still holds the old week.
  const int sunday_week = week_of (2026, 12, 27);
  const record_t header {0, "12-21-26", "Game Began on: "};
  const record_t mary {sunday_week, "12-27-26", "MARY SMITH", 900, 100, 500800, 19};
  const record_t joe {sunday_week, "12-26-26", "JOE BLOGGS", 0, 300, 499700, 17};
  const record_t nobody {0, "10-10-92", "No One"};
  dir.write ("rvhof.dat", records_bytes ({header, mary}));
  dir.write ("rvscore.dat", records_bytes ({nobody, nobody, mary, joe}));

  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-28 09:00:00", "joe bloggs"));
  EXPECT_EQ (menu_allowance (), std::make_pair (20, std::string ("500,000"))) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (quit ());
  EXPECT_EQ (dir.read ("rvhof.dat"), records_bytes ({header, mary}));
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 3u);
  EXPECT_EQ (score[1].name, "MARY SMITH");
  EXPECT_EQ (score[2].name, "JOE BLOGGS");
  EXPECT_EQ (score[2].week, week_of (2026, 12, 28));
}

TEST_F (players_play, a_new_player_of_a_new_week_keeps_his_game)
{
  // Mary's week was a poor one: she began it with $1,000.
  std::string poor = players_ctl;
  poor.replace (poor.find ("MONEY 500000"), 12, "MONEY 1000");
  dir.write ("ROLVAN1.CTL", poor);
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:00:00"));  // Tuesday
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (quit ());
  dir.write ("ROLVAN1.CTL", players_ctl);

  // Next Monday a new player plays three bets and leads the list.
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-28 10:00:00", "dave new"));
  for (int bet = 0; bet < 3; ++bet)
    ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  const std::pair<int, std::string> left = menu_allowance ();
  ASSERT_NO_FATAL_FAILURE (quit ());
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 4u);
  EXPECT_EQ (score[2].name, "DAVE NEW");
  EXPECT_EQ (score[2].week, week_of (2026, 12, 28));
  EXPECT_EQ (score[3].name, "MARY SMITH");
  EXPECT_EQ (score[3].week, week_of (2026, 12, 22));

  // He comes back the same day: his turns and money, and no week turned.
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-28 11:00:00", "dave new"));
  EXPECT_EQ (menu_allowance (), left) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (quit ());
  EXPECT_EQ (records (dir, "rvhof.dat").size (), 1u);
  EXPECT_EQ (records (dir, "rvscore.dat").size (), 4u);
}

// A PCBoard 14 block: a colour caller on COM1 at 19200 with an hour left.
std::string pcboard14_block (const std::string &first, const std::string &full)
{
  std::string b (128, ' ');
  b[11] = 'Y';
  b.replace (13, 5, "19200");
  b.replace (25, first.size (), first);
  b.replace (84, full.size (), full);
  b[109] = 60;
  b[110] = 0;
  b[125] = '1';
  return b;
}

TEST (player_names, control_characters_in_names_reach_no_screen_bulletin_or_log_line)
{
  // A title sequence, a bell and a screen clear; a caller named with them
  // and with a line end, and names left with them in the data files.
  const std::string osc = "\x1b]0;X\x07\x1b[2J";
  const std::string dots = ".]0;X..[2J";
  const record_t nobody {0, "10-10-92", "No One"};
  const record_t top {0, "12-01-26", osc + "TOP", 0, 0, 950000, 0};
  const record_t carried {week_of (2026, 12, 21), "12-21-26", osc + "OLD", 0, 0, 900000, 5};
  const record_t header {0, "12-01-26", "Game Began on: "};
  const record_t champ {week_of (2026, 12, 14), "12-18-26", osc + "CHAMP", 0, 0, 800000, 1};
  temp_dir_t dir;
  dir.write ("ROLVAN1.CTL",
             "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\nBBSTYPE PCB14\r\n"
             "BBSPATH NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL slots.ans\r\nASCBUL slots.asc\r\n"
             "LOGFILE node1.log\r\n");
  dir.write ("node1/pcboard.sys", pcboard14_block (osc + "EVIL", osc + "EVIL \r\nFORGED"));
  dir.write ("rvscore.dat", records_bytes ({top, nobody, carried}));
  dir.write ("rvhof.dat", records_bytes ({header, champ}));
  launch_t how;
  how.args = {"1"};
  how.line = line_t::pty;
  how.console = console_t::named;
  how.faketime = "@2026-12-22 10:00:00";
  program_t door (dir, how);

  // Keys the caller types, then a text the door shows next.
  struct step_t {
    const char *keys;
    std::string then;
  };
  auto run = [&door] (std::initializer_list<step_t> steps) {
    for (const step_t &st : steps) {
      if (*st.keys)
        door.type (caller, st.keys);
      ASSERT_TRUE (door.wait_for_text (caller, st.then)) << st.keys << "\n" << door.dump (caller);
    }
  };
  const char *menu = "Please enter your selection";
  ASSERT_TRUE (door.wait_for_text (caller, "Press ENTER")) << door.dump (caller);
  ASSERT_NO_FATAL_FAILURE (run ({{"\r", menu}, {"p", "to last you until next monday."},
                                 {"\r", "(0=Quit): "}}));
  door.type (caller, "100\r");
  ASSERT_TRUE (door.wait_for (caller, [] (const screen_t &s) {
    return s.contains ("You lost:") || s.contains ("You Won:");
  })) << door.dump (caller);
  ASSERT_NO_FATAL_FAILURE (run ({{"", "(0=Quit): "}, {"0\r", menu}, {"t", "Your current score is:"}}));

  const std::string me = dots + "EVIL ..FORGED";
  auto row = [] (const std::string &date, const std::string &name) {
    return "          " + date + "  " + name + std::string (35 - name.size (), ' ') + "$";
  };
  screen_t s = door.screen (caller);
  EXPECT_TRUE (s.contains ("          " + dots + "TOP with a score of $950,000 on 12-01-26")) << door.dump (caller);
  EXPECT_TRUE (s.contains (row ("12-21-26", dots + "OLD") + "900,000")) << door.dump (caller);
  EXPECT_TRUE (s.contains (row ("12-22-26", me))) << door.dump (caller);
  ASSERT_NO_FATAL_FAILURE (run ({{"\r", menu}, {"w", row ("12-18-26", dots + "CHAMP") + "800,000"},
                                 {"\r", menu}, {"q", "[Y/n]?"},
                                 {"n", "View Weekly Top Winners [Y/n]?"},
                                 {"n", "Press ENTER to return to"}}));
  door.type (caller, "\r");
  ASSERT_EQ (door.wait_exit (), exit_t::code (0)) << door.dump (caller);

  // No title sequence reached the caller; every screen clear is the door's own.
  const std::string bytes = door.caller_bytes ();
  EXPECT_EQ (bytes.find ("\x1b]"), std::string::npos);
  for (const char *name : {"TOP", "OLD", "EVIL", "CHAMP"})
    EXPECT_EQ (bytes.find ("\x1b[2J" + std::string (name)), std::string::npos) << name;

  // The bulletins have the dots; the files keep what they held, the caller's
  // own entry is stored with dots.
  const std::string plain = dir.read ("slots.asc").value_or ("");
  EXPECT_NE (plain.find (row ("12-21-26", dots + "OLD") + "900,000\r\n"), std::string::npos) << plain;
  EXPECT_NE (plain.find ("          " + dots + "TOP with a score of $950,000"), std::string::npos) << plain;
  EXPECT_EQ (plain.find ('\x1b'), std::string::npos);
  const std::string ansi = dir.read ("slots.ans").value_or ("");
  EXPECT_NE (ansi.find (dots + "OLD"), std::string::npos);
  EXPECT_EQ (ansi.find ("\x1b]"), std::string::npos);
  EXPECT_EQ (ansi.find ('\x07'), std::string::npos);
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 4u);
  EXPECT_EQ (score[0].name, osc + "TOP");
  std::vector<std::string> names;
  for (const record_t &r : score)
    names.push_back (r.name);
  EXPECT_NE (std::find (names.begin (), names.end (), osc + "OLD"), names.end ());
  EXPECT_NE (std::find (names.begin (), names.end (), me), names.end ());
  EXPECT_EQ (dir.read ("rvhof.dat"), records_bytes ({header, champ}));

  // One log line per event, the caller's among them with his dotted name.
  const std::string log = dir.read ("node1.log").value_or ("");
  const std::regex stamp ("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  ");
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = log.find ("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back (log.substr (at, end - at));
  ASSERT_GE (lines.size (), 2u) << log;
  for (const std::string &line : lines)
    EXPECT_TRUE (std::regex_search (line, stamp)) << line;
  EXPECT_NE (lines.front ().find ("  Start: " + me + ", node 1, "), std::string::npos) << lines.front ();
  EXPECT_TRUE (log.ends_with ("\r\n")) << log;
}

TEST_F (players_play, the_time_limit_during_play_keeps_the_turns_played)
{
  dir.write ("ROLVAN1.CTL", std::string (players_ctl) + "MAXTIME 6\r\n");
  // One minute passes in one second.
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-21 10:00:00 x60"));
  ASSERT_NO_FATAL_FAILURE (to_bet ());
  door->type (console, "100\r");
  ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) {
    return s.contains ("You lost:") || s.contains ("You Won:");
  })) << door->dump (console);
  EXPECT_EQ (door->wait_exit (20), exit_t::code (0)) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "(*** Time limit exceeded ***)")) << door->dump (console);
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 3u);
  EXPECT_EQ (score[2].name, "MARY SMITH");
  EXPECT_NE (score[2].money, 500000);
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
}

TEST_F (players_play, a_short_player_file_stops_with_runtime_error_100_without_a_key)
{
  // One whole record and a tail shorter than a record.
  dir.write ("rvscore.dat", std::string (63 + 20, '\0'));
  ASSERT_NO_FATAL_FAILURE (start ("2026-12-21 10:00:00"));
  // No key is typed: the farewell has no page pause to answer.
  EXPECT_EQ (door->wait_exit (), exit_t::code (100)) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "Runtime error 100")) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "Back to Rolvan Demo BBS we go!")) << door->dump (console);
  EXPECT_FALSE (door->seen (console, "<More>")) << door->dump (console);
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
}

TEST_F (players_play, a_game_in_use_keeps_the_caller_out)
{
  // A game on node 3 holds its flag.
  lock_holder node3 (dir.path ("rvinuse.flg"), "JOHN SMITH 3\r\n");
  ASSERT_TRUE (node3.held ());
  ASSERT_NO_FATAL_FAILURE (start ("2026-12-21 10:00:00"));
  ASSERT_TRUE (door->wait_for_seen (console, "Sorry, Rolvan, is being used by JOHN SMITH on node  3."))
    << door->dump (console);
  EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
  EXPECT_TRUE (door->seen (console, "         Back to Rolvan Demo BBS we go!")) << door->dump (console);
  EXPECT_EQ (dir.read ("rvinuse.flg"), std::optional<std::string> ("JOHN SMITH 3\r\n"));
  EXPECT_FALSE (dir.exists ("rvscore.dat"));
}

TEST_F (players_play, after_a_kill_during_play_the_next_caller_plays_at_once)
{
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-21 10:00:00"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (to_bet ());
  door->signal (SIGKILL);
  EXPECT_EQ (door->wait_exit (), exit_t::signal (SIGKILL));
  EXPECT_EQ (dir.read ("rvinuse.flg"), std::optional<std::string> ("MARY SMITH 0\r\n"));

  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-21 10:05:00", "john smith"));
  EXPECT_FALSE (door->seen (console, "is being used by")) << door->dump (console);
  EXPECT_EQ (dir.read ("rvinuse.flg"), std::optional<std::string> ("JOHN SMITH 0\r\n"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (quit ());
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 4u);
}

// rolvan-admin beside real games: refused while one plays, its listing and
// removal on what the game saved, the flag of a killed game removed.
TEST_F (players_play, rolvan_admin_beside_the_game)
{
  auto admin = [this] (std::vector<std::string> args) { return run_admin (dir, std::move (args)); };
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-21 10:00:00"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  // A win gives the turn back: the listing shows what the menu showed.
  auto [turns, money] = menu_allowance ();
  auto refused = admin ({"remove", "mary", "smith"});
  EXPECT_EQ (refused.first, exit_t::code (1));
  EXPECT_NE (refused.second.find ("rvinuse.flg: a game is being played (MARY SMITH 0)"), std::string::npos)
      << refused.second;
  ASSERT_NO_FATAL_FAILURE (quit ());

  auto listed = admin ({"players"});
  EXPECT_EQ (listed.first, exit_t::code (0));
  EXPECT_EQ (listed.second.rfind ("MARY SMITH ", 0), 0u) << listed.second;
  EXPECT_NE (listed.second.find ("$" + money + "    " + std::to_string (turns)
                                 + "  2026-12-21  week of 2026-12-21\n"),
             std::string::npos) << listed.second;
  EXPECT_EQ (admin ({"remove", "mary", "smith"}).first, exit_t::code (0));
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-21 11:00:00"));
  EXPECT_EQ (menu_allowance ().second, "500,000");

  ASSERT_NO_FATAL_FAILURE (to_bet ());
  door->signal (SIGKILL);
  EXPECT_EQ (door->wait_exit (), exit_t::signal (SIGKILL));
  auto unlocked = admin ({"unlock"});
  EXPECT_EQ (unlocked.first, exit_t::code (0));
  EXPECT_EQ (unlocked.second, "Removed rvinuse.flg (MARY SMITH 0)\n");
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
}

// setpriv's words for running a program as nobody (uid and gid 65534).
const std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups"};

// rolvan-admin's command line as Linux tools read theirs: -C, --json before
// or after the command, -- ending the options, an unknown command named, a
// directory without rvscore.dat refused; ISO dates and the week as its
// Monday; flags named with a slash.
TEST_F (players_play, rolvan_admin_command_lines)
{
  const record_t nobody {0, "10-10-92", "No One"};
  // Saturday 2 January 2027, in the week of Monday 28 December 2026.
  const int week = week_of (2027, 1, 2);
  dir.write ("door/rvscore.dat",
             records_bytes ({nobody, nobody, {week, "01-02-27", "MARY SMITH", 0, 0, 500000, 7},
                             {week, "01-01-27", "--HELP", 0, 0, 900, 1}}));
  dir.write ("door/rvinuse.d/4D41525920534D495448", "MARY SMITH 1\r\n");
  dir.write ("empty/rvscore.dat", records_bytes ({nobody, nobody}));
  const std::string mary_json =
    "{\"name\": \"MARY SMITH\", \"money\": 500000, \"turns_left\": 7, \"date\": \"2027-01-02\", "
    "\"week\": " + std::to_string (week) + ", \"week_of\": \"2026-12-28\"}";
  const struct {
    std::vector<std::string> args;
    int code;
    std::string output;  // all of it; ending in "..." a beginning
  } cases[] = {
    {{"-C", "door", "players"}, 0,
     "MARY SMITH                                $500,000     7  2027-01-02  week of 2026-12-28\n"
     "--HELP                                        $900     1  2027-01-01  week of 2026-12-28\n"},
    {{"-Cdoor", "--json", "players"}, 0, "[" + mary_json + ",..."},
    {{"-C", "door", "players", "--json"}, 0, "[" + mary_json + ",..."},
    {{"-C", "empty", "players"}, 0, "No players this week.\n"},
    {{"-C", "empty", "players", "--json"}, 0, "[]\n"},
    {{"players"}, 1, "rolvan-admin: " + std::filesystem::canonical (dir.path ()).string ()
                         + ": not a door directory (no rvscore.dat)\n"},
    {{"-C", "nowhere", "players"}, 1, "rolvan-admin: nowhere: No such file or directory\n"},
    {{"frobnicate"}, 2, "rolvan-admin: 'frobnicate' is not a command; see --help\n"},
    {{"-C", "door", "unlock"}, 0, "Removed rvinuse.d/4D41525920534D495448 (MARY SMITH 1)\n"},
    {{"-C", "door", "remove", "--help"}, 2, "rolvan-admin: '--help' is not an option; see --help\n"},
    {{"-C", "door", "remove", "--", "--help"}, 0, "--help removed from this week's players\n"},
    {{"-C", "door", "--json", "players"}, 0, "[" + mary_json + "]\n"},
  };
  for (const auto &c : cases) {
    std::string line;
    for (const std::string &a : c.args)
      line += " " + a;
    SCOPED_TRACE ("rolvan-admin" + line);
    auto [end, output] = run_admin (dir, c.args);
    EXPECT_EQ (end, exit_t::code (c.code)) << output;
    if (c.output.ends_with ("..."))
      EXPECT_EQ (output.substr (0, c.output.size () - 3), c.output.substr (0, c.output.size () - 3));
    else
      EXPECT_EQ (output, c.output);
  }
}

// A file rolvan-admin cannot write is named with the system's words.
TEST_F (players_play, rolvan_admin_says_why_in_the_systems_words)
{
  dir.write ("rvscore.dat", records_bytes ({{0, "10-10-92", "No One"}, {0, "10-10-92", "No One"},
                                            {0, "01-02-27", "MARY SMITH", 0, 0, 500000, 7}}));
  // A directory its user may not write in: as root, nobody's view of one
  // that is root's.
  std::filesystem::permissions (dir.path (), std::filesystem::perms (0555));
  auto [end, output] = run_admin (dir, {"remove", "mary", "smith"}, {},
                                  geteuid () == 0 ? as_nobody : std::vector<std::string> {});
  std::filesystem::permissions (dir.path (), std::filesystem::perms (0700));
  EXPECT_EQ (end, exit_t::code (1));
  EXPECT_EQ (output, "rvinuse.flg: Permission denied; nothing changed\n");
  EXPECT_EQ (records (dir, "rvscore.dat").size (), 3u);
}

TEST_F (players_play, a_link_planted_as_the_flag_is_neither_followed_nor_shown)
{
  dir.write ("ROLVAN1.CTL", std::string (players_ctl) + "LOGFILE node1.log\r\n");
  dir.write ("secret.txt", "THE FIRST LINE OF A SECRET 7\r\n");
  struct {
    const char *what, *target;
  } cases[] = {{"a link to a file", "secret.txt"}, {"a dangling link", "gone/rvinuse.flg"}};
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    dir.remove ("rvinuse.flg");
    ASSERT_EQ (symlink (c.target, dir.path ("rvinuse.flg").c_str ()), 0);
    launch_t how;
    how.args = {"/L"};
    how.console = console_t::named;
    door = std::make_unique<program_t> (dir, how);
    ASSERT_TRUE (door->wait_for_text (console, ">")) << door->dump (console);
    door->type (console, "mary smith\r");
    EXPECT_EQ (door->wait_exit (), exit_t::code (5)) << door->dump (console);
    EXPECT_TRUE (door->seen (console, "ERROR: rvinuse.flg is not a regular file")) << door->dump (console);
    EXPECT_TRUE (door->seen (console, "Runtime error 5")) << door->dump (console);
    EXPECT_FALSE (door->seen (console, "SECRET")) << door->dump (console);
    EXPECT_FALSE (door->seen (console, "is being used by")) << door->dump (console);
    EXPECT_NE (door->output ().find ("ERROR: rvinuse.flg is not a regular file"), std::string::npos)
      << door->output ();
    EXPECT_NE (dir.read ("node1.log").value_or ("").find ("ERROR: rvinuse.flg is not a regular file"),
               std::string::npos);
    EXPECT_EQ (dir.read ("secret.txt"), std::optional<std::string> ("THE FIRST LINE OF A SECRET 7\r\n"));
    EXPECT_FALSE (dir.exists ("gone"));
    char target[64] = {};
    EXPECT_GT (readlink (dir.path ("rvinuse.flg").c_str (), target, sizeof target - 1), 0);
    EXPECT_STREQ (target, c.target);
  }
}

TEST_F (players_play, a_kill_during_the_save_leaves_whole_files)
{
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-21 10:00:00"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (to_bet ());
  door->type (console, "250\r");
  ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) {
    return s.contains ("You lost:") || s.contains ("You Won:");
  })) << door->dump (console);
  ASSERT_TRUE (door->wait_for_text (console, "(0=Quit): ")) << door->dump (console);
  // Leaving the play loop saves; the kill comes as the save creates its
  // first new file in the directory.
  int watch = inotify_init1 (IN_CLOEXEC);
  ASSERT_GE (watch, 0);
  ASSERT_GE (inotify_add_watch (watch, dir.path ().c_str (), IN_CREATE), 0);
  door->type (console, "0\r");
  pollfd ready = {watch, POLLIN, 0};
  EXPECT_EQ (poll (&ready, 1, 10000), 1) << "no file was created";
  door->signal (SIGKILL);
  close (watch);
  EXPECT_EQ (door->wait_exit (), exit_t::signal (SIGKILL));

  std::optional<std::string> after = dir.read ("rvscore.dat");
  ASSERT_TRUE (after.has_value ());
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 3u);
  EXPECT_EQ (score[2].name, "MARY SMITH");
  EXPECT_EQ (score[2].date, "12-21-26");
  for (const char *name : {"slots.ans", "slots.asc"}) {
    std::optional<std::string> b = dir.read (name);
    ASSERT_TRUE (b.has_value ()) << name;
    EXPECT_TRUE (b->starts_with (" \r\n")) << name;
    EXPECT_TRUE (b->ends_with (std::string (name) == "slots.ans" ? "\r\n\x1b[0m\r\n" : "\r\n\r\n")) << name;
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Nodes 1 and 2 of one door directory under MULTINODE, each caller on the
// console of his own node; `door` is the node being worked on, `other` the
// node set aside.
class multinode_play : public players_play {
protected:
  std::unique_ptr<program_t> other;

  void SetUp () override
  {
    dir.write ("ROLVAN1.CTL", std::string (players_ctl) + "MULTINODE\r\n");
    dir.write ("ROLVAN2.CTL", std::string (players_ctl) + "MULTINODE\r\n");
    node_parameter = "1";
  }

  // Sets the node being worked on aside and takes up the other.
  void switch_node ()
  {
    std::swap (door, other);
    node_parameter = node_parameter == "1" ? "2" : "1";
  }

  // The week ending on Sunday 27 December 2026, Mary leading it.
  const int sunday_week = week_of (2026, 12, 27);
  const record_t header {0, "12-21-26", "Game Began on: "};
  const record_t nobody {0, "10-10-92", "No One"};
  const record_t mary {sunday_week, "12-26-26", "MARY SMITH", 0, 0, 600000, 10};
  const record_t joe {sunday_week, "12-27-26", "JOE BLOGGS", 0, 0, 400000, 12};

  // The hall of fame of no winner yet and that week's list, Mary and Joe.
  void write_sunday_week ()
  {
    dir.write ("rvhof.dat", records_bytes ({header}));
    dir.write ("rvscore.dat", records_bytes ({nobody, nobody, mary, joe}));
  }

  // A player's entry as the door last showed it to him.
  struct shown_t {
    std::string name;
    int turns;
    std::string money;
  };
  shown_t shown (const std::string &name)
  {
    auto [turns, money] = menu_allowance ();
    return {name, turns, money};
  }
};

TEST_F (multinode_play, two_callers_play_at_once_and_every_save_stays)
{
  for (bool mary_saves_first : {true, false}) {
    SCOPED_TRACE (mary_saves_first ? "Mary saves first" : "Joe saves first");
    for (const char *name : {"rvscore.dat", "rvhof.dat"})
      dir.remove (name);
    node_parameter = "1";
    // Both callers at the bet prompt at once, and a spin each.
    ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:00:00", "mary smith"));
    ASSERT_NO_FATAL_FAILURE (to_bet ());
    switch_node ();
    ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:00:00", "joe bloggs"));
    ASSERT_NO_FATAL_FAILURE (to_bet ());
    ASSERT_NO_FATAL_FAILURE (bet_100 ());
    switch_node ();
    ASSERT_NO_FATAL_FAILURE (bet_100 ());
    ASSERT_NO_FATAL_FAILURE (bet_100 ());
    if (!mary_saves_first)
      switch_node ();

    // The first leaves the machine and saves, then the other.
    std::vector<shown_t> saved;
    for (int i = 0; i < 2; ++i) {
      ASSERT_NO_FATAL_FAILURE (leave_machine ());
      saved.push_back (shown (node_parameter == "1" ? "MARY SMITH" : "JOE BLOGGS"));
      switch_node ();
    }
    // The top scores on either node show both saves.
    door->type (console, "t");
    ASSERT_TRUE (door->wait_for_text (console, "Your current score is:")) << door->dump (console);
    for (const shown_t &p : saved)
      EXPECT_TRUE (door->screen (console).contains ("  " + p.name + std::string (35 - p.name.size (), ' ')
                                                    + "$" + p.money))
        << door->dump (console);
    door->key (console, key_t::enter);
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
    ASSERT_NO_FATAL_FAILURE (quit ());
    switch_node ();
    ASSERT_NO_FATAL_FAILURE (quit ());

    // By money, the one who saved last after the other among equals.
    std::vector<shown_t> order = saved;
    std::stable_sort (order.begin (), order.end (), [] (const shown_t &a, const shown_t &b) {
      return std::stoi (std::regex_replace (a.money, std::regex (","), ""))
             > std::stoi (std::regex_replace (b.money, std::regex (","), ""));
    });
    std::vector<record_t> score = records (dir, "rvscore.dat");
    ASSERT_EQ (score.size (), 4u);
    for (std::size_t i = 0; i < order.size (); ++i) {
      EXPECT_EQ (score[2 + i].name, order[i].name);
      EXPECT_EQ (with_commas (score[2 + i].money), order[i].money) << order[i].name;
      EXPECT_EQ (score[2 + i].turns, order[i].turns) << order[i].name;
    }
    // Both bulletins list both players.
    const std::string plain = dir.read ("slots.asc").value_or ("");
    for (const char *name : {"MARY SMITH", "JOE BLOGGS"})
      EXPECT_NE (plain.find ("  " + std::string (name) + " "), std::string::npos) << plain;
  }
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
}

// Root's game and rolvan-admin in a door directory of another user (nobody):
// every file they make is the directory's owner's, so that user's next
// MULTINODE call plays and ends as it should.
TEST_F (multinode_play, files_root_makes_in_another_users_door_directory_are_that_users)
{
  if (geteuid () != 0)
    GTEST_SKIP () << "needs root";
  const uid_t user = 65534;
  const gid_t group = 65534;
  ASSERT_EQ (chown (dir.path ().c_str (), user, group), 0);
  auto owned = [&] (const std::string &name) {
    struct stat st;
    ASSERT_EQ (lstat (dir.path (name).c_str (), &st), 0) << name;
    EXPECT_EQ (st.st_uid, user) << name;
    EXPECT_EQ (st.st_gid, group) << name;
  };
  // Root's calls make the data files, the flags' directory, a player's flag
  // (while he plays) and the bulletins.
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:00:00", "joe bloggs"));
  owned ("rvinuse.d/4A4F4520424C4F474753");
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (quit ());
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:30:00", "mary smith"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (quit ());
  // rolvan-admin as root, with no rvdata.lck yet; then the week turned
  // (today is after that week), which writes rvweek.dat.
  dir.remove ("rvdata.lck");
  auto removed = run_admin (dir, {"remove", "mary", "smith"});
  ASSERT_EQ (removed.first, exit_t::code (0)) << removed.second;
  auto turned = run_admin (dir, {"new-week"});
  ASSERT_EQ (turned.first, exit_t::code (0)) << turned.second;
  EXPECT_NE (turned.second.find ("JOE BLOGGS"), std::string::npos) << turned.second;

  std::vector<std::string> made;
  for (const auto &e : std::filesystem::recursive_directory_iterator (dir.path ())) {
    const std::string name = std::filesystem::relative (e.path (), dir.path ()).string ();
    if (name == "ROLVAN1.CTL" || name == "ROLVAN2.CTL")
      continue;  // the test's own
    made.push_back (name);
    owned (name);
  }
  for (const char *name : {"rvdata.lck", "rvinuse.d", "rvscore.dat", "rvhof.dat", "rvweek.dat",
                           "slots.ans", "slots.asc"})
    EXPECT_NE (std::find (made.begin (), made.end (), name), made.end ()) << name;

  // The directory's user plays a MULTINODE call to its end, on the real
  // clock as rolvan-admin's turn was (the fake clock's shared memory, left
  // by root's programs of the same process number, may be root's).
  run_as = as_nobody;
  ASSERT_NO_FATAL_FAILURE (to_menu ("", "mary smith"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (quit ());
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 3u);
  EXPECT_EQ (score[2].name, "MARY SMITH");
}

TEST_F (multinode_play, the_same_player_on_a_second_node_is_kept_out_until_the_first_is_gone)
{
  // Mary's own flag, named by her name in hexadecimal.
  const std::string flag = "rvinuse.d/4D41525920534D495448";
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:00:00", "mary smith"));
  EXPECT_EQ (dir.read (flag), std::optional<std::string> ("MARY SMITH 1\r\n"));
  switch_node ();
  ASSERT_NO_FATAL_FAILURE (start ("2026-12-22 10:01:00", "mary smith"));
  ASSERT_TRUE (door->wait_for_seen (console, "Sorry, Rolvan, is being used by MARY SMITH on node  1."))
    << door->dump (console);
  EXPECT_EQ (door->wait_exit (), exit_t::code (0)) << door->dump (console);
  EXPECT_EQ (dir.read (flag), std::optional<std::string> ("MARY SMITH 1\r\n"));

  // Node 1 is killed: she plays on node 2 at once.
  switch_node ();
  door->signal (SIGKILL);
  EXPECT_EQ (door->wait_exit (), exit_t::signal (SIGKILL));
  switch_node ();
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:02:00", "mary smith"));
  EXPECT_FALSE (door->seen (console, "is being used by")) << door->dump (console);
  EXPECT_EQ (dir.read (flag), std::optional<std::string> ("MARY SMITH 2\r\n"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  ASSERT_NO_FATAL_FAILURE (quit ());
  EXPECT_FALSE (dir.exists (flag));
  EXPECT_FALSE (dir.exists ("rvinuse.flg"));
}

TEST_F (multinode_play, two_callers_arriving_on_the_first_day_of_a_new_week_turn_it_once)
{
  const int old_week = week_of (2026, 12, 22);
  const record_t header {0, "12-21-26", "Game Began on: "};
  const record_t nobody {0, "10-10-92", "No One"};
  const record_t mary {old_week, "12-22-26", "MARY SMITH", 0, 0, 600000, 10};
  const record_t joe {old_week, "12-23-26", "JOE BLOGGS", 0, 0, 400000, 12};
  dir.write ("rvhof.dat", records_bytes ({header}));
  dir.write ("rvscore.dat", records_bytes ({nobody, nobody, mary, joe}));

  // Both log on at once on Monday; both are loaded before either plays.
  const std::string monday = "2026-12-28 09:00:00";
  ASSERT_NO_FATAL_FAILURE (start (monday, "mary smith"));
  switch_node ();
  ASSERT_NO_FATAL_FAILURE (start (monday, "joe bloggs"));
  for (int node = 0; node < 2; ++node, switch_node ()) {
    ASSERT_TRUE (door->wait_for_text (console, "Press ENTER: ")) << door->dump (console);
    door->key (console, key_t::enter);
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
    EXPECT_EQ (menu_allowance (), std::make_pair (20, std::string ("500,000"))) << door->dump (console);
  }
  for (int node = 0; node < 2; ++node, switch_node ()) {
    ASSERT_NO_FATAL_FAILURE (play_one_bet ());
    ASSERT_NO_FATAL_FAILURE (quit ());
  }

  // One winner for the old week; both players in the new week's list.
  EXPECT_EQ (dir.read ("rvhof.dat"), records_bytes ({header, mary}));
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 4u);
  EXPECT_EQ (record_bytes (score[1]), record_bytes (mary));
  std::vector<std::string> names;
  for (std::size_t i = 2; i < score.size (); ++i) {
    names.push_back (score[i].name);
    EXPECT_EQ (score[i].week, week_of (2026, 12, 28)) << score[i].name;
    EXPECT_EQ (score[i].date, "12-28-26") << score[i].name;
  }
  std::sort (names.begin (), names.end ());
  EXPECT_EQ (names, (std::vector<std::string> {"JOE BLOGGS", "MARY SMITH"}));
}

TEST_F (multinode_play, a_caller_loaded_before_the_week_turned_elsewhere_saves_into_the_new_week)
{
  ASSERT_NO_FATAL_FAILURE (write_sunday_week ());

  // Sunday night Joe goes to the machine; past midnight Mary's call turns
  // the week on node 2.
  set_clock ("2026-12-27 23:58:00");
  ASSERT_NO_FATAL_FAILURE (to_menu ("", "joe bloggs"));
  EXPECT_EQ (menu_allowance (), std::make_pair (12, std::string ("400,000"))) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (to_bet ());
  set_clock ("2026-12-28 00:01:00");
  switch_node ();
  ASSERT_NO_FATAL_FAILURE (to_menu ("", "mary smith"));
  EXPECT_EQ (dir.read ("rvhof.dat"), records_bytes ({header, mary}));

  // Joe's save finds the week turned: he is a player of the new week with
  // what his visit left him.
  switch_node ();
  ASSERT_NO_FATAL_FAILURE (bet_100 ());
  ASSERT_NO_FATAL_FAILURE (leave_machine ());
  const std::pair<int, std::string> left = menu_allowance ();
  ASSERT_NO_FATAL_FAILURE (quit ());
  switch_node ();
  ASSERT_NO_FATAL_FAILURE (quit ());
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 4u);
  const auto joe_now = std::find_if (score.begin () + 2, score.end (), [] (const record_t &r) {
    return r.name == "JOE BLOGGS";
  });
  ASSERT_NE (joe_now, score.end ());
  EXPECT_EQ (joe_now->week, week_of (2026, 12, 28));
  EXPECT_EQ (joe_now->date, "12-28-26");
  EXPECT_EQ (with_commas (joe_now->money), left.second);

  // His next call keeps that game and turns nothing again.
  ASSERT_NO_FATAL_FAILURE (to_menu ("", "joe bloggs"));
  EXPECT_EQ (menu_allowance (), left) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (quit ());
  EXPECT_EQ (dir.read ("rvhof.dat"), records_bytes ({header, mary}));
}

// Node 1's clock runs 10 minutes ahead of node 2's across Sunday midnight:
// node 1 turns the week, and what node 2 saves on its Sunday goes into the
// week turned to, so that no later load turns the week again.
TEST_F (multinode_play, nodes_whose_clocks_disagree_across_a_monday_turn_the_week_once)
{
  const int monday_week = week_of (2026, 12, 28);
  ASSERT_NO_FATAL_FAILURE (write_sunday_week ());

  struct call_t {
    const char *node, *when, *name;
  } calls[] = {
      {"1", "2026-12-28 00:05:00", "mary smith"},  // turns the week
      {"2", "2026-12-27 23:55:00", "joe bloggs"},  // still Sunday here
      {"1", "2026-12-28 00:07:00", "joe bloggs"},
      {"2", "2026-12-27 23:57:00", "mary smith"},
      {"1", "2026-12-28 00:09:00", "ann lee"},
  };
  for (const call_t &c : calls) {
    SCOPED_TRACE (std::string (c.name) + " on node " + c.node + " at " + c.when);
    node_parameter = c.node;
    ASSERT_NO_FATAL_FAILURE (to_menu (c.when, c.name));
    ASSERT_NO_FATAL_FAILURE (play_one_bet ());
    ASSERT_NO_FATAL_FAILURE (quit ());
  }

  EXPECT_EQ (dir.read ("rvhof.dat"), records_bytes ({header, mary}));
  EXPECT_EQ (dir.read ("rvweek.dat"), std::optional<std::string> (std::string {
      static_cast<char> (monday_week & 0xff), static_cast<char> ((monday_week >> 8) & 0xff)}));
  std::vector<record_t> score = records (dir, "rvscore.dat");
  ASSERT_EQ (score.size (), 5u);
  EXPECT_EQ (record_bytes (score[1]), record_bytes (mary));
  for (std::size_t i = 2; i < score.size (); ++i)
    EXPECT_EQ (score[i].week, monday_week) << score[i].name;
}

TEST_F (multinode_play, a_node_stopped_holding_the_data_lock_costs_no_visit)
{
  dir.write ("ROLVAN3.CTL", std::string (players_ctl) + "MULTINODE\r\n");
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:00:00", "joe bloggs"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  const shown_t joe_before = shown ("JOE BLOGGS");
  ASSERT_NO_FATAL_FAILURE (quit ());

  // A node stops while it holds the shared files' lock, as a hung NFS
  // client would.
  lock_holder stopped (dir.path ("rvdata.lck"), "ANN OTHER 9\r\n");
  ASSERT_TRUE (stopped.held ());
  ASSERT_EQ (kill (stopped.pid (), SIGSTOP), 0);

  // Mary plays on node 2, saves and quits: her visit waits in the journal.
  switch_node ();
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:05:00", "mary smith"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  const shown_t mary = shown ("MARY SMITH");
  ASSERT_NO_FATAL_FAILURE (quit ());

  // Joe on node 3 is loaded with his game and plays, and so does Mary when
  // she comes back on node 1.
  node_parameter = "3";
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:10:00", "joe bloggs"));
  EXPECT_EQ (menu_allowance (), std::make_pair (joe_before.turns, joe_before.money)) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  const shown_t joe = shown ("JOE BLOGGS");
  ASSERT_NO_FATAL_FAILURE (quit ());
  node_parameter = "1";
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:15:00", "mary smith"));
  EXPECT_EQ (menu_allowance (), std::make_pair (mary.turns, mary.money)) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (quit ());

  // The node goes on and lets go; the next caller's load folds both visits
  // into rvscore.dat and the bulletins.
  ASSERT_EQ (kill (stopped.pid (), SIGCONT), 0);
  stopped.let_go ();
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-22 10:20:00", "ann other"));
  ASSERT_NO_FATAL_FAILURE (quit ());
  std::vector<record_t> score = records (dir, "rvscore.dat");
  EXPECT_EQ (score.size (), 4u);  // Ann never played
  const std::string plain = dir.read ("slots.asc").value_or ("");
  for (const shown_t &p : {mary, joe}) {
    const auto entry = std::find_if (score.begin () + 2, score.end (),
                                     [&p] (const record_t &r) { return r.name == p.name; });
    ASSERT_NE (entry, score.end ()) << p.name;
    EXPECT_EQ (entry->turns, p.turns) << p.name;
    EXPECT_EQ (with_commas (entry->money), p.money) << p.name;
    EXPECT_NE (plain.find ("  " + p.name + " "), std::string::npos) << plain;
  }
  EXPECT_TRUE (std::filesystem::is_empty (dir.path ("rvpending.d")));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A command's exit status and its output (standard error too).
std::pair<int, std::string> run_command (const std::string &command)
{
  std::string out;
  FILE *p = ::popen ((command + " 2>&1").c_str (), "r");
  if (p == nullptr)
    return {-1, out};
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread (buffer, 1, sizeof buffer, p)) > 0)
    out.append (buffer, n);
  const int status = ::pclose (p);
  return {WIFEXITED (status) ? WEXITSTATUS (status) : -1, out};
}

// A path quoted for the shell.
std::string quoted (const std::string &path)
{
  return "'" + path + "'";
}

// The week's names and money of a JSON bulletin, one "name|money" line each,
// as Python's strict JSON parser reads the file.
std::pair<int, std::string> json_top (const std::string &path)
{
  return run_command ("python3 -c 'import json,sys\n"
                      "d = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
                      "for t in d[\"top\"]: print(\"%s|%d\" % (t[\"name\"], t[\"money\"]))' "
                      + quoted (path));
}

// The demo's control file with every bulletin form.
const std::string web_ctl = std::string (players_ctl) + "HTMLBUL slots.htm\r\nJSONBUL slots.json\r\n";

class web_bulletins : public players_play {
protected:
  void SetUp () override { dir.write ("ROLVAN1.CTL", web_ctl); }

  std::pair<exit_t, std::string> admin (std::vector<std::string> args, launch_t how = {})
  {
    return run_admin (dir, std::move (args), std::move (how));
  }
};

TEST_F (web_bulletins, the_page_and_json_hold_the_money_shown_and_a_hostile_name_escaped)
{
  ASSERT_NO_FATAL_FAILURE (to_menu ("2026-12-21 10:00:00", "<script>alert(1)</script> \"&'"));
  ASSERT_NO_FATAL_FAILURE (play_one_bet ());
  const std::string money = menu_allowance ().second;
  ASSERT_FALSE (money.empty ()) << door->dump (console);
  ASSERT_NO_FATAL_FAILURE (quit ());
  const std::string name = "<SCRIPT>ALERT(1)</SCRIPT> \"&'";

  std::optional<std::string> page = dir.read ("slots.htm");
  ASSERT_TRUE (page.has_value ());
  EXPECT_EQ (page->find ("<SCRIPT"), std::string::npos) << *page;
  EXPECT_NE (page->find ("<td class=\"c12\">&lt;SCRIPT&gt;ALERT(1)&lt;/SCRIPT&gt; &quot;&amp;&#39;</td><td class=\"money\">"
                         "<span class=\"c14\">$</span><span class=\"c13\">" + money + "</span>"),
             std::string::npos) << *page;
  EXPECT_NE (page->find ("Rolvan Demo BBS"), std::string::npos);
  auto [tidy_code, tidy_out] = run_command ("tidy -e -q " + quoted (dir.path ("slots.htm")));
  EXPECT_EQ (tidy_code, 0) << tidy_out;

  std::string digits = money;
  std::erase (digits, ',');
  auto [json_code, top] = json_top (dir.path ("slots.json"));
  EXPECT_EQ (json_code, 0) << top;
  EXPECT_EQ (top, name + "|" + digits + "\n");
  // The week of the game, its Monday, and the time written with its offset.
  std::optional<std::string> json = dir.read ("slots.json");
  ASSERT_TRUE (json.has_value ());
  EXPECT_NE (json->find ("\"week\": " + std::to_string (week_of (2026, 12, 21)) + ",\n"
                         "  \"week_of\": \"2026-12-21\",\n  \"updated\": \"2026-12-21T10:0"),
             std::string::npos) << *json;
  EXPECT_NE (json->find ("+00:00\",\n"), std::string::npos) << *json;

  // rolvan-admin writes them again after a removal: the week's list is empty.
  EXPECT_EQ (admin ({"remove", "<script>alert(1)</script>", "\"&'"}).first, exit_t::code (0));
  std::filesystem::remove (dir.path ("slots.htm"));
  launch_t india;
  india.faketime = "@2026-12-22 10:00:00";
  india.env = {{"TZ", "Asia/Kolkata"}};
  auto written = admin ({"bulletins"}, india);
  EXPECT_EQ (written.first, exit_t::code (0)) << written.second;
  EXPECT_EQ (written.second, "Written: slots.ans\nWritten: slots.asc\nWritten: slots.htm\n"
                             "Written: slots.json\n");
  page = dir.read ("slots.htm");
  ASSERT_TRUE (page.has_value ());
  // He stays the all-time top, off the week's table.
  const std::size_t top_table = page->find ("<table id=\"top\">");
  ASSERT_NE (top_table, std::string::npos) << *page;
  EXPECT_EQ (page->substr (top_table, page->find ("</table>", top_table) - top_table).find ("SCRIPT"),
             std::string::npos) << *page;
  EXPECT_NE (page->find ("<p id=\"all-time\"><span class=\"c12\">&lt;SCRIPT&gt;"), std::string::npos);
  EXPECT_EQ (json_top (dir.path ("slots.json")), std::make_pair (0, std::string ()));
  json = dir.read ("slots.json");
  ASSERT_TRUE (json.has_value ());
  EXPECT_NE (json->find ("\"updated\": \"2026-12-22T10:0"), std::string::npos) << *json;
  EXPECT_NE (json->find ("+05:30\",\n"), std::string::npos) << *json;
  std::optional<std::string> plain = dir.read ("slots.asc");
  ASSERT_TRUE (plain.has_value ());
  EXPECT_EQ (plain->find ("12-21-26  <SCRIPT"), std::string::npos) << *plain;
}

// The page in Debian's chromium: the top ten rows of the browser's DOM, in
// order, are rvscore.dat's first ten players with their money; a screenshot
// stays in the test's output directory.
TEST_F (web_bulletins, the_page_in_a_browser_shows_the_top_ten_in_order)
{
  if (run_command ("command -v chromium").first != 0)
    GTEST_SKIP () << "chromium is not installed (scripts/deps.sh test installs it)";
  std::vector<record_t> file = {{0, "05-06-93", "ACE", 0, 0, 1234567, 0},
                                {0, "10-10-92", "BEE", 0, 0, 500, 0}};
  for (int i = 0; i < 12; ++i)
    file.push_back ({week_of (2026, 12, 21), "12-2" + std::to_string (i % 8) + "-26",
                     "PLAYER \x89" + std::to_string (i), 0, 0, 90000 - 1000 * i * i, 0});
  dir.write ("rvscore.dat", records_bytes (file));
  dir.write ("rvhof.dat", records_bytes ({{0, "10-10-92", "Game Began on: ", 0, 0, 0, 0}}));
  ASSERT_EQ (admin ({"bulletins"}).first, exit_t::code (0));

  const std::string profile = dir.path ("chromium-profile");
  const std::string output = std::string (ROLVAN_TEST_OUTPUT_DIR);
  std::filesystem::create_directories (output);
  const std::string browser = std::string ("chromium --headless ")
                              + (::geteuid () == 0 ? "--no-sandbox " : "")
                              + "--disable-gpu --no-first-run --disable-background-networking "
                                "--disable-component-update --disable-sync --user-data-dir="
                              + quoted (profile) + " ";
  const std::string url = quoted ("file://" + dir.path ("slots.htm"));
  auto [dom_code, dom] = run_command (browser + "--dump-dom " + url + " 2>/dev/null");
  ASSERT_EQ (dom_code, 0) << dom;

  // The rows of the table "top" as their text: date, name, money.
  const std::size_t from = dom.find ("<table id=\"top\">");
  ASSERT_NE (from, std::string::npos) << dom;
  const std::string table = dom.substr (from, dom.find ("</table>", from) - from);
  std::vector<std::string> rows;
  static const std::regex row ("<tr[^>]*>(.*?)</tr>");
  static const std::regex tag ("<[^>]*>");
  for (auto it = std::sregex_iterator (table.begin (), table.end (), row); it != std::sregex_iterator (); ++it)
    rows.push_back (std::regex_replace ((*it)[1].str (), tag, "|"));
  ASSERT_EQ (rows.size (), 11u) << table;
  EXPECT_EQ (rows[0], "|Date:||Name:||Score:|");
  for (std::size_t i = 0; i < 10; ++i) {
    const record_t &r = file[i + 2];
    EXPECT_EQ (rows[i + 1], "|" + r.date + "||" + "PLAYER \u00eb" + std::to_string (i) + "|||$||"
                              + with_commas (r.money) + "||")
      << i;
  }

  auto [shot_code, shot_out] = run_command (browser + "--screenshot=" + quoted (output + "/standings.png")
                                            + " --window-size=800,900 " + url);
  EXPECT_EQ (shot_code, 0) << shot_out;
  std::optional<std::string> png;
  {
    std::ifstream in (output + "/standings.png", std::ios::binary);
    png = std::string (std::istreambuf_iterator<char> (in), {});
  }
  ASSERT_GT (png->size (), 8u);
  EXPECT_EQ (png->substr (1, 3), "PNG");
}

}  // namespace
}  // namespace e2e
