// The league's pass in the visit: with LEAGUE every load and save under the
// shared files' lock takes what LEAGUEIN holds and hands this board's
// standings to the mailer; without LEAGUE, or for a save that went to the
// pending-save journal, nothing of the league is touched.
#include "game/player_visit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/dates.h"
#include "game/data/league_exchange.h"
#include "game/data/league_packet.h"
#include "game/data/pending_saves.h"
#include "game/game_values.h"
#include "platform/sysop_error.h"
#include "tests/game/players_fixture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> warnings;

void keep_warning (const std::string &text)
{
  warnings.push_back (text);
}

class league_visit_test : public players_test {
 protected:
  void SetUp () override
  {
    players_test::SetUp ();
    set_sysop_warning_log (keep_warning);
    warnings.clear ();
    run.player_name = "ME";
    game_settings.money_text = "500";
    game_settings.turns_text = "20";
    play.bankroll = 500;
    play.turns_remaining = play.turns_today = 20;
    write_bytes ("rvscore.dat", encode_all ({nobody, nobody, rec ("A", 900, now)}));
  }
  void TearDown () override
  {
    set_sysop_warning_log (nullptr);
    players_test::TearDown ();
  }

  // This board 21:1/101, a member of the hub 21:1/100.
  void join_the_league ()
  {
    league_settings &l = game_settings.league;
    l.name = "Rolvan League";
    l.address = fido_address {21, 1, 101};
    l.hub = fido_address {21, 1, 100};
    l.secrets = {{{21, 1, 100}, "hub secret"}};
    l.out_dir = outbound.path ();
    l.in_dir = inbound.path ();
  }

  // The files of a directory, by name (none when it is not there).
  static std::vector<std::string> names_in (const fs::path &dir)
  {
    std::vector<std::string> names;
    if (fs::is_directory (dir))
      for (const auto &e : fs::directory_iterator (dir))
        names.push_back (e.path ().filename ().string ());
    std::sort (names.begin (), names.end ());
    return names;
  }

  // A list from the hub, signed with its key, in LEAGUEIN; its file's name.
  std::string list_in_inbound () const
  {
    league_packet list;
    list.kind = league_kind::list;
    list.league = "Rolvan League";
    list.from = {21, 1, 100};
    list.bbs = "Hub BBS";
    list.week_of = "2027-01-04";
    list.sequence = 3;
    list.players = {{1, "HUB ACE", 5000, "01-05-27", {21, 1, 100}, "Hub BBS"}};
    list.boards = {{{21, 1, 100}, "Hub BBS", "HUB ACE", 5000}};
    const std::string name = league_file_name (list.from, list.sequence, league_kind::list);
    write_bytes (inbound.path () + "/" + name, league_packet_text (list, "hub secret"));
    return name;
  }

  // The standings this board last wrote for the hub, as their names and money.
  static std::vector<std::string> sent_players ()
  {
    const std::optional<league_packet> sent = read_league_packet (read_bytes ("league/sent.rvl"), nullptr).packet;
    std::vector<std::string> out;
    if (sent)
      for (const league_player &p : sent->players)
        out.push_back (p.name + ":" + std::to_string (p.money));
    return out;
  }

  const int16_t now = week_of_today ();
  const player_record nobody = rec ("No One", 0, 0, "10-10-92");
  test_support::temp_dir outbound {"outbound", test_support::temp_dir::cwd::stay};
  test_support::temp_dir inbound {"inbound", test_support::temp_dir::cwd::stay};
};

TEST_F (league_visit_test, a_save_hands_the_standings_to_the_mailer)
{
  join_the_league ();
  load_player ();
  play.bankroll = 1200;
  save_player ();

  EXPECT_EQ (sent_players (), (std::vector<std::string> {"ME:1200", "A:900"}));
  const std::vector<std::string> waiting = names_in ("league/out");
  ASSERT_EQ (waiting.size (), 1u);
  EXPECT_THAT (waiting[0], ::testing::MatchesRegex ("00010065-[0-9]+\\.rvl"));
  EXPECT_EQ (names_in (outbound.path ()), (std::vector<std::string> {"00010064.flo"}));
  EXPECT_EQ (read_bytes (outbound.path () + "/00010064.flo"),
             "^" + (fs::canonical ("league/out") / waiting[0]).string () + "\n");
  EXPECT_TRUE (warnings.empty ()) << warnings.front ();
}

// The load's pass sends the standings rvscore.dat holds: a player new this
// visit is in them from his first save on.
TEST_F (league_visit_test, a_load_sends_the_file_s_standings_and_takes_the_hub_s_list)
{
  join_the_league ();
  list_in_inbound ();

  load_player ();
  EXPECT_TRUE (run.new_player);
  EXPECT_EQ (sent_players (), (std::vector<std::string> {"A:900"}));
  EXPECT_TRUE (names_in (inbound.path ()).empty ());
  const std::optional<league_packet> taken = read_league_list ();
  ASSERT_TRUE (taken);
  ASSERT_EQ (taken->players.size (), 1u);
  EXPECT_EQ (taken->players[0].name, "HUB ACE");

  play.bankroll = 300;
  save_player ();
  EXPECT_EQ (sent_players (), (std::vector<std::string> {"A:900", "ME:300"}));
  EXPECT_TRUE (warnings.empty ()) << warnings.front ();
}

// A load that turns the week sends the new week's standings: the loading
// player's fresh entry, the week of today's Monday.
TEST_F (league_visit_test, a_roll_over_sends_the_new_week)
{
  join_the_league ();
  write_bytes ("rvhof.dat", encode_player (rec ("Game Began on: ", 0, 0, "01-01-80")));
  const int16_t last_week = static_cast<int16_t> (now - 1);
  write_bytes ("rvscore.dat", encode_all ({nobody, nobody, rec ("A", 900, last_week, "01-01-80"),
                                           rec ("ME", 700, last_week, "01-01-80")}));
  load_player ();
  ASSERT_EQ (read_records ("rvhof.dat").size (), 2u);
  EXPECT_EQ (sent_players (), (std::vector<std::string> {"ME:500"}));
  const std::optional<league_packet> sent = read_league_packet (read_bytes ("league/sent.rvl"), nullptr).packet;
  ASSERT_TRUE (sent);
  EXPECT_EQ (sent->week_of, iso_monday_of_week (now));
}

TEST_F (league_visit_test, without_league_nothing_of_the_league_appears)
{
  load_player ();
  play.bankroll = 1200;
  save_player ();
  EXPECT_FALSE (fs::exists ("league"));
  EXPECT_TRUE (names_in (outbound.path ()).empty ());
  EXPECT_TRUE (warnings.empty ());
}

// A save that finds the lock held goes to the journal: the league's pass is
// the next holder's.
TEST_F (league_visit_test, a_save_to_the_journal_leaves_the_league_alone)
{
  game_settings.multinode = true;
  join_the_league ();
  load_player ();
  const std::vector<std::string> after_load = names_in ("league/out");
  const std::string sent = read_bytes ("league/sent.rvl");
  const std::string list_name = list_in_inbound ();
  {
    lock_holder other ("rvdata.lck", "OTHER 2\r\n");
    ASSERT_TRUE (other.held ());
    play.bankroll = 1200;
    save_player ();
  }
  EXPECT_EQ (names_in ("league/out"), after_load);
  EXPECT_EQ (read_bytes ("league/sent.rvl"), sent);
  EXPECT_EQ (names_in (inbound.path ()), (std::vector<std::string> {list_name}));
  EXPECT_FALSE (read_league_list ());
  EXPECT_FALSE (names_in (pending_directory_name).empty ());
}

// A pass that cannot run is warned of, and the visit goes on.
TEST_F (league_visit_test, a_missing_inbound_is_warned_of_and_the_save_goes_on)
{
  join_the_league ();
  game_settings.league.in_dir = inbound.path () + "/missing";
  load_player ();
  play.bankroll = 1200;
  save_player ();
  ASSERT_FALSE (warnings.empty ());
  EXPECT_THAT (warnings.back (), ::testing::StartsWith ("league: LEAGUEIN "));
  EXPECT_THAT (warnings.back (), ::testing::HasSubstr ("/missing"));
  EXPECT_EQ (read_records ("rvscore.dat")[2].name, "ME");
}

}  // namespace
