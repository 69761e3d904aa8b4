// rolvan-admin league on fixture door directories: the node's control file
// read for the league's keys, refusals (no league, keys incomplete, a
// mailer's directory missing, the data lock held), a hub's pass that takes a
// member's packet and hands the league list to the mailer, a member's first
// pass, and the list as lines and as JSON, every stored name shown safely.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/admin.h"
#include "game/data/dates.h"
#include "game/data/league_packet.h"
#include "game/data/player_record.h"
#include "tests/game/players_fixture.h"
#include "tests/support/lock_holder.h"

namespace {

namespace fs = std::filesystem;

const fido_address hub_address {21, 1, 100};
const fido_address member_address {21, 1, 101};
const std::string member_secret = "member-secret";

// The league keys of a hub with one member, its mailer's directories
// relative to the door directory.
std::string hub_keys_with (const std::string &out, const std::string &in)
{
  return "LEAGUE Test League\r\nLEAGUEADDR 21:1/100\r\nLEAGUEHUB 21:1/100\r\nLEAGUEMEMBER 21:1/101\r\n"
         "LEAGUEKEY 21:1/101 member-secret\r\nLEAGUEOUT " + out + "\r\nLEAGUEIN " + in + "\r\n";
}
const std::string hub_keys = hub_keys_with ("outbound", "inbound");
const std::string member_keys =
  "LEAGUE Test League\r\nLEAGUEADDR 21:1/101\r\nLEAGUEHUB 21:1/100\r\n"
  "LEAGUEKEY 21:1/100 member-secret\r\nLEAGUEOUT outbound\r\nLEAGUEIN inbound\r\n";

class admin_league_test : public players_test {
 protected:
  const int16_t week = week_of_today ();
  const std::string today = today_string ();
  const std::string week_of = iso_monday_of_week (week_of_today ());

  void SetUp () override
  {
    players_test::SetUp ();
    fs::create_directory ("outbound");
    fs::create_directory ("inbound");
    // This week's players of the board; a name holding an escape sequence.
    std::vector<player_record> t = specials ();
    t.push_back (rec ("MARY SMITH", 123456, week, today, 3));
    t.push_back (rec ("\x1b[2JEVIL", 700, week, today, 3));
    write_bytes (score_file_name, encode_all (t));
  }

  // The member's standings for this week, signed with its key.
  std::string member_packet (uint32_t sequence, const std::string &secret = member_secret) const
  {
    league_packet p;
    p.kind = league_kind::standings;
    p.league = "Test League";
    p.from = member_address;
    p.bbs = "Member BBS";
    p.week_of = week_of;
    p.sequence = sequence;
    league_player bob;
    bob.place = 1;
    bob.name = "BOB \x07JONES";
    bob.money = 200000;
    bob.date = today;
    bob.board = member_address;
    p.players.push_back (bob);
    return league_packet_text (p, secret);
  }
};

// What a command refuses, and why.
TEST_F (admin_league_test, refuses_without_a_whole_league)
{
  const struct {
    const char *name;
    std::string control;
    std::vector<std::string> err_has;
    bool league_a_file = false;
  } cases[] = {
    {"no league", "BBSNAME Hub BBS\r\nANSBUL a.ans\r\n", {"ROLVAN1.CTL names no league\n"}},
    {"only the name", "LEAGUE Test League\r\n", {"ROLVAN1.CTL: ", "LEAGUEADDR", "nothing taken or sent\n"}},
    {"no key for the member", "BBSNAME Hub BBS\r\nLEAGUE Test League\r\nLEAGUEADDR 21:1/100\r\n"
                              "LEAGUEHUB 21:1/100\r\nLEAGUEMEMBER 21:1/101\r\nLEAGUEOUT outbound\r\n"
                              "LEAGUEIN inbound\r\n",
     {"ROLVAN1.CTL: ", "21:1/101"}},
    {"an address that is none", "BBSNAME Hub BBS\r\nLEAGUE Test League\r\nLEAGUEADDR 21:1\r\n",
     {"ROLVAN1.CTL:3: LEAGUEADDR 21:1: ", "LEAGUEADDR"}},
    {"a key's address that is none", "BBSNAME Member BBS\r\nLEAGUE Test League\r\nLEAGUEADDR 21:1/101\r\n"
                                     "LEAGUEHUB 21:1/100\r\nLEAGUEKEY 21:1 member-secret\r\n"
                                     "LEAGUEOUT outbound\r\nLEAGUEIN inbound\r\n",
     {"ROLVAN1.CTL:5: LEAGUEKEY 21:1", "no LEAGUEKEY for the hub 21:1/100"}},
    {"a missing LEAGUEIN", "BBSNAME Hub BBS\r\n" + hub_keys_with ("outbound", "nowhere"), {"nowhere"}},
    {"a missing LEAGUEOUT", "BBSNAME Hub BBS\r\n" + hub_keys_with ("nowhere", "inbound"), {"nowhere"}},
    {"league/ a file", "BBSNAME Hub BBS\r\n" + hub_keys, {"league"}, true},
  };
  for (const auto &c : cases) {
    write_bytes ("ROLVAN1.CTL", c.control);
    fs::remove_all ("league");
    if (c.league_a_file)
      write_bytes ("league", "");
    const admin_result r = admin_run ({"league"});
    EXPECT_EQ (r.code, 1) << c.name;
    EXPECT_EQ (r.out, "") << c.name;
    for (const std::string &part : c.err_has)
      EXPECT_NE (r.err.find (part), std::string::npos) << c.name << ": " << r.err;
    // The secret is never told.
    EXPECT_EQ (r.err.find (member_secret), std::string::npos) << c.name;
    EXPECT_FALSE (exists ("league/list.rvs")) << c.name;
    EXPECT_FALSE (exists ("outbound/00010065.flo")) << c.name;
  }
  // A node that is none, and words too many.
  EXPECT_EQ (admin_run ({"league", "0"}).code, 2);
  EXPECT_EQ (admin_run ({"league", "1", "2"}).code, 2);
}

TEST_F (admin_league_test, waits_for_no_node_holding_the_data_lock)
{
  write_bytes ("ROLVAN1.CTL", "BBSNAME Hub BBS\r\nMULTINODE\r\n" + hub_keys);
  {
    lock_holder node ("rvdata.lck", "node 2");
    ASSERT_TRUE (node.held ());
    const admin_result r = admin_run ({"league"});
    EXPECT_EQ (r.code, 1);
    EXPECT_EQ (r.err, "rvdata.lck is held by another game; nothing taken or sent\n");
    EXPECT_FALSE (exists ("league/list.rvs"));
  }
  EXPECT_EQ (admin_run ({"league"}).code, 0);
  EXPECT_TRUE (exists ("league/list.rvs"));
}

// The hub takes the member's packet from its inbound, keeps it, and hands
// the league list to its mailer for the member.
TEST_F (admin_league_test, a_hub_takes_a_members_packet_and_sends_the_list)
{
  write_bytes ("ROLVAN1.CTL", "BBSNAME Hub BBS\r\n" + hub_keys);
  write_bytes ("inbound/00010065-1.rvl", member_packet (1));
  write_bytes ("inbound/other.pkt", "the mailer's other mail");

  const admin_result r = admin_run ({"league"});
  ASSERT_EQ (r.code, 0) << r.err;
  EXPECT_EQ (r.out, "League Test League top ten for the week of " + week_of + ":\n"
                    " 1. BOB .JONES  Member BBS  $200,000\n"
                    " 2. MARY SMITH  Hub BBS     $123,456\n"
                    " 3. .[2JEVIL    Hub BBS     $700\n"
                    "Each board's leader this week:\n"
                    "21:1/100  Hub BBS     MARY SMITH  $123,456\n"
                    "21:1/101  Member BBS  BOB .JONES  $200,000\n");
  EXPECT_EQ (r.out.find ('\x1b'), std::string::npos);
  EXPECT_FALSE (exists ("inbound/00010065-1.rvl"));
  EXPECT_TRUE (exists ("inbound/other.pkt"));
  EXPECT_TRUE (exists ("league/boards/00010065.rvl"));

  // One list for the member, attached in the outbound's list for it.
  std::vector<std::string> lists;
  for (const auto &e : fs::directory_iterator ("league/out/00010065"))
    lists.push_back (e.path ().filename ().string ());
  ASSERT_EQ (lists.size (), 1u);
  EXPECT_EQ (lists[0].substr (0, 9), "00010064-");
  EXPECT_EQ (lists[0].substr (lists[0].size () - 4), ".rvs");
  EXPECT_EQ (read_bytes ("outbound/00010065.flo"),
             "^" + (fs::current_path () / "league/out/00010065" / lists[0]).string () + "\n");
  EXPECT_FALSE (exists ("outbound/00010065.bsy"));
  const league_read_result sent = read_league_packet (read_bytes ("league/out/00010065/" + lists[0]), &member_secret);
  ASSERT_TRUE (sent.packet) << sent.why;
  EXPECT_EQ (sent.packet->players.size (), 3u);

  // The same list again as JSON: nothing new was taken, nothing more is sent.
  const admin_result j = admin_run ({"league", "--json"});
  ASSERT_EQ (j.code, 0) << j.err;
  EXPECT_EQ (j.out, "{\"league\": \"Test League\", \"week_of\": \"" + week_of + "\",\n"
                    " \"players\": [\n"
                    "  {\"place\": 1, \"name\": \"BOB \\u0007JONES\", \"board\": \"Member BBS\", "
                    "\"address\": \"21:1/101\", \"money\": 200000},\n"
                    "  {\"place\": 2, \"name\": \"MARY SMITH\", \"board\": \"Hub BBS\", "
                    "\"address\": \"21:1/100\", \"money\": 123456},\n"
                    "  {\"place\": 3, \"name\": \"\\u001b[2JEVIL\", \"board\": \"Hub BBS\", "
                    "\"address\": \"21:1/100\", \"money\": 700}],\n"
                    " \"boards\": [\n"
                    "  {\"address\": \"21:1/100\", \"bbs\": \"Hub BBS\", \"leader\": \"MARY SMITH\", "
                    "\"money\": 123456},\n"
                    "  {\"address\": \"21:1/101\", \"bbs\": \"Member BBS\", \"leader\": \"BOB \\u0007JONES\", "
                    "\"money\": 200000}]}\n");
  EXPECT_EQ (admin_run ({"--json", "league", "1"}).out, j.out);
  EXPECT_EQ (std::distance (fs::directory_iterator ("league/out/00010065"), fs::directory_iterator ()), 1);
  EXPECT_EQ (read_bytes ("outbound/00010065.flo"),
             "^" + (fs::current_path () / "league/out/00010065" / lists[0]).string () + "\n");
}

// A packet the hub refuses is named (on standard error, and as the game
// names it in the node's LOGFILE), without the secret.
TEST_F (admin_league_test, a_refused_packet_is_named_in_the_nodes_log)
{
  write_bytes ("ROLVAN1.CTL", "BBSNAME Hub BBS\r\nLOGFILE rolvan.log\r\n" + hub_keys);
  write_bytes ("inbound/00010065-1.rvl", member_packet (1, "not-the-key"));
  const admin_result r = admin_run ({"league"});
  ASSERT_EQ (r.code, 0) << r.err;
  const std::string why = "league: 00010065-1.rvl: wrong HMAC, moved to league/bad/";
  const std::string log = read_bytes ("rolvan.log");
  ASSERT_GE (log.size (), 21u);
  EXPECT_EQ (log.substr (19), "  Warning: " + why + "\r\n");
  EXPECT_EQ (log.find (member_secret), std::string::npos);
  EXPECT_TRUE (exists ("league/bad/00010065-1.rvl"));
}

// A member's first pass: its standings for the hub, no list yet.
TEST_F (admin_league_test, a_member_sends_its_standings_before_it_has_a_list)
{
  write_bytes ("ROLVAN1.CTL", "BBSNAME Member BBS\r\n" + member_keys);
  const admin_result r = admin_run ({"league"});
  ASSERT_EQ (r.code, 0) << r.err;
  EXPECT_EQ (r.out, "No league standings have come from the hub yet.\n");
  const admin_result j = admin_run ({"league", "--json"});
  EXPECT_EQ (j.out, "{\"league\": \"Test League\", \"week_of\": null,\n \"players\": [],\n \"boards\": []}\n");

  const std::string flo = read_bytes ("outbound/00010064.flo");
  const std::string out = (fs::current_path () / "league/out").string () + "/00010065-";
  ASSERT_EQ (flo.rfind ("^" + out, 0), 0u) << flo;
  const std::string packet = flo.substr (1, flo.size () - 2);
  EXPECT_EQ (packet.substr (packet.size () - 4), ".rvl");
  const std::string secret = member_secret;
  const league_read_result sent = read_league_packet (read_bytes (packet), &secret);
  ASSERT_TRUE (sent.packet) << sent.why;
  EXPECT_EQ (sent.packet->from, member_address);
  EXPECT_EQ (sent.packet->bbs, "Member BBS");
  ASSERT_EQ (sent.packet->players.size (), 2u);
  EXPECT_EQ (sent.packet->players[0].name, "MARY SMITH");
}

}  // namespace
