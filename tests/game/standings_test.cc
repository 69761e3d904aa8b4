// The standings screens as the caller reads them.
#include "game/standings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/game_values.h"
#include "game/player_visit.h"
#include "tests/game/players_fixture.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

using standings_test = players_test;

const std::string column_line =
    "          Date:     Name:                              Score:\r\n";

TEST_F (standings_test, top_scores_from_the_file)
{
  std::vector<player_record> file = {rec ("ACE", 1234567, 1, "05-06-93"),
                                     rec ("No One", 0, 0, "10-10-92")};
  for (int i = 0; i < 14; ++i)
    file.push_back (rec ("P" + std::to_string (i), 900 - i, 0, "12-21-26"));
  file[2].name = std::string (35, 'N');
  write_bytes ("rvscore.dat", encode_all (file));
  play.bankroll = 250000;

  show_top_scores ();

  std::string rows;
  for (int i = 0; i < 10; ++i) {
    const std::string &name = file[2 + i].name;
    rows += "          12-21-26  " + name + std::string (35 - name.size (), ' ') + "$"
            + std::to_string (900 - i) + "\r\n";
  }
  const std::string text = caller_text ();
  EXPECT_THAT (text, HasSubstr ("               The all time top Slots score is:\r\n"
                                "          ACE with a score of $1,234,567 on 05-06-93\r\n"
                                "\r\n"
                                "               Last weeks top Slots score was:\r\n"
                                "          No One with a score of $0 on 10-10-92\r\n"
                                "\r\n"
                                "               This weeks top ten scores are:\r\n"
                                + column_line + rows + "\r\n"
                                + "               Your current score is: $250,000\r\n"));
  EXPECT_THAT (text, Not (HasSubstr ("P10")));
}

TEST_F (standings_test, a_week_without_players_shows_no_rows)
{
  write_bytes ("rvscore.dat", encode_all ({rec ("No One", 0, 0, "10-10-92"),
                                          rec ("No One", 0, 0, "10-10-92")}));
  play.bankroll = 500000;
  show_top_scores ();
  EXPECT_THAT (caller_text (), EndsWith ("          No One with a score of $0 on 10-10-92\r\n"
                                         "\r\n"
                                         "               This weeks top ten scores are:\r\n"
                                         + column_line + "\r\n"
                                         + "               Your current score is: $500,000\r\n"));
}

TEST_F (standings_test, weekly_winners_from_the_hall_of_fame)
{
  struct {
    int winners;
  } cases[] = {{0}, {3}, {10}};
  for (const auto &c : cases) {
    SCOPED_TRACE (c.winners);
    fake_port.sent.clear ();
    std::vector<player_record> hof = {rec ("Game Began on: ", 0, 0, "10-10-92")};
    std::string rows;
    for (int i = 1; i <= c.winners; ++i) {
      hof.push_back (rec ("W" + std::to_string (i), 1000 * i, 0, "01-01-93"));
      rows += "          01-01-93  W" + std::to_string (i)
              + std::string (35 - hof.back ().name.size (), ' ') + "$"
              + (i < 10 ? std::to_string (i) + ",000" : "10,000") + "\r\n";
    }
    write_bytes ("rvhof.dat", encode_all (hof));

    show_weekly_winners ();

    EXPECT_THAT (caller_text (),
                 EndsWith ("\r\n                      Game Began on: 10-10-92\r\n"
                           "               All Time High Weekly Scores are:\r\n"
                           "\r\n"
                           + column_line + rows + "\r\n"));
  }
}

TEST_F (standings_test, control_characters_of_stored_names_are_shown_as_dots)
{
  const std::vector<control_name> names = control_names ();
  std::vector<player_record> score = {rec (names[0].stored, 900, 1, "05-06-93"),
                                      rec (names[1].stored, 800, 2, "05-06-93")};
  std::vector<player_record> hof = {rec ("Game Began on: \x1b[2J", 0, 0, "10-10-92")};
  for (const control_name &n : names) {
    score.push_back (rec (n.stored, 700, 3, "12-21-26"));
    hof.push_back (rec (n.stored, 600, 3, "12-21-26"));
  }
  write_bytes ("rvscore.dat", encode_all (score));
  write_bytes ("rvhof.dat", encode_all (hof));

  show_top_scores ();
  show_weekly_winners ();

  const std::string &sent = fake_port.sent;
  const std::string raw[] = {"\x1b]", "\x07", "\x1b[2J", "\r\nLF", "\x7f", "\t", {"\0", 1}, "\x1f"};
  for (const std::string &r : raw)
    EXPECT_EQ (sent.find (r), std::string::npos) << testing::PrintToString (r);
  const std::string text = caller_text ();
  EXPECT_THAT (text, HasSubstr ("          " + names[0].shown + " with a score of $900"));
  EXPECT_THAT (text, HasSubstr ("          " + names[1].shown + " with a score of $800"));
  EXPECT_THAT (text, HasSubstr ("                      Game Began on: .[2J10-10-92\r\n"));
  for (const control_name &n : names) {
    const std::string padded = n.shown + std::string (35 - n.shown.size (), ' ');
    EXPECT_THAT (text, HasSubstr ("          12-21-26  " + padded + "$700\r\n"));
    EXPECT_THAT (text, HasSubstr ("          12-21-26  " + padded + "$600\r\n"));
  }
}

TEST_F (standings_test, missing_hall_of_fame_header_stops_with_runtime_error_100)
{
  write_bytes ("rvhof.dat", "");
  EXPECT_EXIT (show_weekly_winners (), ::testing::ExitedWithCode (100), "");
}

}  // namespace
