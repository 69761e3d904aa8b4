// The league between two boards over real binkd mailers on 127.0.0.1: the
// mailers alone carrying attached files both ways in one session (and
// nothing under another session password); a hub and
// a member door directory whose callers play, whose mailers poll and whose
// rolvan-admin league passes run as cron runs them, until each board's
// league list holds both players; and forged packets in the hub's inbound
// (a wrong key, an unlisted board, an oversized file, a name holding escape
// sequences) refused into league/bad/ with the log saying why, or shown with
// dots; and the README's league section showing the keys the boards run
// with.
#include "tests/e2e/binkd_pair.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/local_call.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "game/data/dates.h"
#include "game/data/league_packet.h"
#include "game/data/money_text.h"
#include "tests/support/files.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Skips the test when binkd is not on this machine.
#define SKIP_WITHOUT_BINKD()                                                                 \
  if (binkd_program ().empty ())                                                             \
  GTEST_SKIP () << "binkd is not installed: scripts/deps.sh test installs it"

TEST (league_mail, binkd_carries_attached_files_both_ways_in_one_session)
{
  SKIP_WITHOUT_BINKD ();
  temp_dir_t dir;
  binkd_pair_t mail (dir.path ("mail"));
  std::string why;
  ASSERT_TRUE (mail.start (why)) << why;
  const binkd_node_t &hub = mail.node (mailer_t::hub);
  const binkd_node_t &member = mail.node (mailer_t::member);
  EXPECT_NE (hub.port, member.port);

  // The member's file for the hub and the hub's for the member, each named
  // in the outbound's file-attach list with "^" (sent, then deleted).
  dir.write ("files/00010065-1.rvl", "standings\n");
  dir.write ("files/00010064-1.rvs", "list\n");
  dir.write ("mail/member/outbound/00010064.flo", "^" + dir.path ("files/00010065-1.rvl") + "\n");
  dir.write ("mail/hub/outbound/00010065.flo", "^" + dir.path ("files/00010064-1.rvs") + "\n");

  ASSERT_TRUE (mail.poll (mailer_t::member, why)) << why;
  EXPECT_EQ (dir.read ("mail/hub/inbound/00010065-1.rvl"), "standings\n") << mail.log (mailer_t::hub);
  EXPECT_EQ (dir.read ("mail/member/inbound/00010064-1.rvs"), "list\n") << mail.log (mailer_t::member);
  for (const char *gone : {"files/00010065-1.rvl", "files/00010064-1.rvs", "mail/member/outbound/00010064.flo",
                           "mail/hub/outbound/00010065.flo", "mail/member/outbound/00010064.bsy",
                           "mail/hub/outbound/00010065.bsy"})
    EXPECT_FALSE (dir.exists (gone)) << gone;
  EXPECT_TRUE (fs::is_empty (member.inbound_nonsecure));
  EXPECT_TRUE (fs::is_empty (hub.inbound_nonsecure));
}

TEST (league_mail, binkd_under_another_session_password_carries_nothing)
{
  SKIP_WITHOUT_BINKD ();
  temp_dir_t dir;
  binkd_pair_t mail (dir.path ("mail"), "the-hubs-password", "the-members-password");
  std::string why;
  ASSERT_TRUE (mail.start (why)) << why;
  dir.write ("files/00010065-1.rvl", "standings\n");
  dir.write ("mail/member/outbound/00010064.flo", "^" + dir.path ("files/00010065-1.rvl") + "\n");
  EXPECT_FALSE (mail.poll (mailer_t::member, why));
  EXPECT_NE (mail.log (mailer_t::hub).find ("incorrect password"), std::string::npos) << mail.log (mailer_t::hub);
  EXPECT_TRUE (fs::is_empty (mail.node (mailer_t::hub).inbound));
  EXPECT_TRUE (fs::is_empty (mail.node (mailer_t::hub).inbound_nonsecure));
  // The file waits for a session that works.
  EXPECT_TRUE (dir.exists ("files/00010065-1.rvl"));
  EXPECT_TRUE (dir.exists ("mail/member/outbound/00010064.flo"));
}

// The two boards' league keys: the hub 21:1/100 with one member, 21:1/101.
// The league's secret of the two is another than their mailers' session
// password.
const char *const league_secret = "shared-league-secret";

// A board's control file: the demo's lines, a call log and the league keys
// with its mailer's directories.
std::string board_control (mailer_t board, const binkd_node_t &mailer)
{
  const bool hub = board == mailer_t::hub;
  std::string ctl = std::string ("SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME ")
                    + (hub ? "Hub BBS" : "Member BBS")
                    + "\r\nBBSTYPE LOCAL\r\nBBSPATH \r\nTURNS 20\r\nMONEY 500000\r\nCOLOR1\r\n"
                      "LOGFILE rolvan.log\r\n"
                      "LEAGUE Rolvan Test League\r\n";
  ctl += std::string ("LEAGUEADDR ") + (hub ? "21:1/100" : "21:1/101") + "\r\nLEAGUEHUB 21:1/100\r\n";
  if (hub)
    ctl += "LEAGUEMEMBER 21:1/101\r\nLEAGUEKEY 21:1/101 " + std::string (league_secret) + "\r\n";
  else
    ctl += "LEAGUEKEY 21:1/100 " + std::string (league_secret) + "\r\n";
  ctl += "LEAGUEOUT " + mailer.outbound + "\r\nLEAGUEIN " + mailer.inbound + "\r\n";
  return ctl;
}

// The first words of the lines of a text that are indented by `indent`
// blanks, from the first such line after `after` to the next line that is
// not.
std::vector<std::string> block_keys (const std::string &text, const std::string &after, std::size_t indent)
{
  std::vector<std::string> keys;
  std::size_t at = text.find (after);
  if (at == std::string::npos)
    return keys;
  const std::string lead (indent, ' ');
  bool in_block = false;
  for (std::size_t end; (end = text.find ('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr (at, end - at);
    const bool block_line = line.rfind (lead, 0) == 0 && line.size () > indent && line[indent] != ' ';
    if (!block_line && in_block)
      break;
    if (block_line) {
      in_block = true;
      keys.push_back (line.substr (indent, line.find (' ', indent) - indent));
    }
  }
  return keys;
}

// The first words of a file's lines, comments left out.
std::vector<std::string> file_keys (const std::string &text)
{
  std::vector<std::string> keys;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find ('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr (at, end - at);
    if (!line.empty () && line[0] != '#')
      keys.push_back (line.substr (0, line.find (' ')));
  }
  return keys;
}

class league_boards : public testing::Test {
protected:
  temp_dir_t mail_dir;
  temp_dir_t hub_dir, member_dir;
  std::unique_ptr<binkd_pair_t> mail;
  std::unique_ptr<program_t> door;

  const temp_dir_t &dir_of (mailer_t board) const { return board == mailer_t::hub ? hub_dir : member_dir; }

  void SetUp () override
  {
    if (binkd_program ().empty ())
      GTEST_SKIP () << "binkd is not installed: scripts/deps.sh test installs it";
    mail = std::make_unique<binkd_pair_t> (mail_dir.path ("mail"), "session-password", "session-password");
    std::string why;
    ASSERT_TRUE (mail->start (why)) << why;
    for (mailer_t board : {mailer_t::hub, mailer_t::member}) {
      const temp_dir_t &d = dir_of (board);
      d.copy_demo ();
      d.write ("ROLVAN1.CTL", board_control (board, mail->node (board)));
      // The control file holding the league's secret is the BBS user's alone.
      ::chmod (d.path ("ROLVAN1.CTL").c_str (), 0600);
    }
  }

  // A local call on the board: the caller logs on and goes to the menu.
  void to_menu (mailer_t board, const std::string &caller)
  {
    launch_t how;
    how.args = {"/L"};
    door = std::make_unique<program_t> (dir_of (board), how);
    ASSERT_TRUE (door->wait_for_text (console, "Local Logon")) << door->dump (console);
    ASSERT_TRUE (door->wait_for_text (console, ">")) << door->dump (console);
    door->type (console, caller + "\r");
    ASSERT_TRUE (door->wait_for_text (console, "Press ENTER: ")) << door->dump (console);
    door->key (console, key_t::enter);
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
  }

  // Q from the menu without the standings, and the end of the call.
  void quit (mailer_t board)
  {
    ASSERT_NO_FATAL_FAILURE (quit_from_menu (*door, board == mailer_t::hub ? "Hub BBS" : "Member BBS"));
    door.reset ();
  }

  // A caller's call: one bet of 100 on the machine, then quit.
  void play_a_bet (mailer_t board, const std::string &caller)
  {
    ASSERT_NO_FATAL_FAILURE (to_menu (board, caller));
    door->type (console, "p");
    ASSERT_TRUE (door->wait_for_text (console, "to last you until next monday.")) << door->dump (console);
    door->key (console, key_t::enter);
    ASSERT_TRUE (door->wait_for_text (console, "(0=Quit): ")) << door->dump (console);
    door->type (console, "100\r");
    ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) {
      return s.contains ("You lost:") || s.contains ("You Won:");
    })) << door->dump (console);
    ASSERT_TRUE (door->wait_for_text (console, "(0=Quit): ")) << door->dump (console);
    door->type (console, "0\r");
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
    ASSERT_NO_FATAL_FAILURE (quit (board));
  }

  // A new call on the board: L at the menu, the league screen once every
  // row the regular expressions give is on it (each matched against a row),
  // then back at the menu and quit.
  void league_screen (mailer_t board, const std::string &caller, const std::vector<std::string> &rows)
  {
    ASSERT_NO_FATAL_FAILURE (to_menu (board, caller));
    EXPECT_TRUE (door->screen (console).contains ("[L]eague Standings.")) << door->dump (console);
    door->type (console, "l");
    auto has_rows = [&rows] (const screen_t &s) {
      for (const std::string &r : rows) {
        bool found = false;
        for (int row = 1; row <= s.rows && !found; row++)
          found = std::regex_search (s.row_text (row), std::regex (r));
        if (!found)
          return false;
      }
      return s.contains ("Press ENTER");
    };
    EXPECT_TRUE (door->wait_for (console, has_rows)) << door->dump (console);
    door->key (console, key_t::enter);
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection: ")) << door->dump (console);
    ASSERT_NO_FATAL_FAILURE (quit (board));
  }

  // The row of a player on the league screen: any place, the name, the
  // board and the money with its commas.
  static std::string player_row (const std::string &name, mailer_t board, const std::string &money)
  {
    return "^ +[0-9]+\\. " + name + " +" + (board == mailer_t::hub ? "Hub BBS" : "Member BBS") + " +\\$"
           + money_text (std::stoi (money)) + "$";
  }

  // rolvan-admin run in a board's directory, as cron runs it: how it ended
  // and what it wrote (standard output and error).
  std::pair<exit_t, std::string> admin (mailer_t board, std::vector<std::string> args)
  {
    launch_t how;
    how.program = std::string (ROLVAN_BUILD_DIR) + "/rolvan-admin";
    how.args = std::move (args);
    how.console = console_t::none;
    program_t run (dir_of (board), how);
    exit_t end = run.wait_exit ();
    return {end, run.output ()};
  }

  // A player's money as rvscore.dat holds it ("players --json").
  std::string money_of (mailer_t board, const std::string &name)
  {
    auto [end, out] = admin (board, {"players", "--json"});
    EXPECT_EQ (end, exit_t::code (0)) << out;
    std::smatch m;
    if (!std::regex_search (out, m, std::regex ("\"name\": \"" + name + "\", \"money\": (-?[0-9]+)")))
      return "none";
    return m[1];
  }

  // The mailer of `from` polls the other.
  void poll (mailer_t from)
  {
    std::string why;
    ASSERT_TRUE (mail->poll (from, why)) << why;
  }

  // The league list a board's rolvan-admin league --json prints.
  std::string league_json (mailer_t board)
  {
    auto [end, out] = admin (board, {"league", "--json"});
    EXPECT_EQ (end, exit_t::code (0)) << out;
    return out;
  }

  // The JSON of a player in the league list.
  static std::string player_json (const std::string &name, mailer_t board, const std::string &money)
  {
    const bool hub = board == mailer_t::hub;
    return "\"name\": \"" + name + "\", \"board\": \"" + (hub ? "Hub BBS" : "Member BBS")
           + "\", \"address\": \"" + (hub ? "21:1/100" : "21:1/101") + "\", \"money\": " + money + "}";
  }

  // Both boards' callers play; the member's mailer polls the hub, the hub's
  // pass makes the list, the mailer polls again and the member's pass takes
  // it, as their cron lines do.
  void play_and_exchange (std::string &mary_money, std::string &bob_money)
  {
    ASSERT_NO_FATAL_FAILURE (play_a_bet (mailer_t::hub, "mary smith"));
    ASSERT_NO_FATAL_FAILURE (play_a_bet (mailer_t::member, "bob jones"));
    // The member's save handed its standings to its mailer.
    ASSERT_TRUE (fs::exists (mail->node (mailer_t::member).outbound + "/00010064.flo"));
    mary_money = money_of (mailer_t::hub, "MARY SMITH");
    bob_money = money_of (mailer_t::member, "BOB JONES");
    ASSERT_NO_FATAL_FAILURE (poll (mailer_t::member));
    auto [hub_end, hub_out] = admin (mailer_t::hub, {"league"});
    ASSERT_EQ (hub_end, exit_t::code (0)) << hub_out;
    ASSERT_NO_FATAL_FAILURE (poll (mailer_t::member));
    auto [member_end, member_out] = admin (mailer_t::member, {"league"});
    ASSERT_EQ (member_end, exit_t::code (0)) << member_out;
  }
};

TEST_F (league_boards, each_board_lists_both_boards_players)
{
  std::string mary_money, bob_money;
  ASSERT_NO_FATAL_FAILURE (play_and_exchange (mary_money, bob_money));
  for (mailer_t board : {mailer_t::hub, mailer_t::member}) {
    const std::string list = league_json (board);
    EXPECT_NE (list.find ("{\"league\": \"Rolvan Test League\", \"week_of\": \""
                          + iso_monday_of_week (week_of_today ()) + "\""),
               std::string::npos)
      << list;
    EXPECT_NE (list.find (player_json ("MARY SMITH", mailer_t::hub, mary_money)), std::string::npos) << list;
    EXPECT_NE (list.find (player_json ("BOB JONES", mailer_t::member, bob_money)), std::string::npos) << list;
    EXPECT_NE (list.find ("{\"address\": \"21:1/100\", \"bbs\": \"Hub BBS\", \"leader\": \"MARY SMITH\", "
                          "\"money\": " + mary_money + "}"),
               std::string::npos)
      << list;
    EXPECT_NE (list.find ("{\"address\": \"21:1/101\", \"bbs\": \"Member BBS\", \"leader\": \"BOB JONES\", "
                          "\"money\": " + bob_money + "}"),
               std::string::npos)
      << list;
    // Nothing was refused.
    EXPECT_FALSE (fs::exists (dir_of (board).path ("league/bad"))
                  && !fs::is_empty (dir_of (board).path ("league/bad")));
  }
  // The mailers carried everything: no league file left in an inbound.
  for (mailer_t board : {mailer_t::hub, mailer_t::member})
    EXPECT_TRUE (fs::is_empty (mail->node (board).inbound)) << mail->log (board);

  // The L screen of each board: both players with their boards and money,
  // and each board's leader.
  const std::vector<std::string> rows = {
    player_row ("MARY SMITH", mailer_t::hub, mary_money),
    player_row ("BOB JONES", mailer_t::member, bob_money),
    "^ +Hub BBS: MARY SMITH \\$" + money_text (std::stoi (mary_money)) + "$",
    "^ +Member BBS: BOB JONES \\$" + money_text (std::stoi (bob_money)) + "$",
  };
  ASSERT_NO_FATAL_FAILURE (league_screen (mailer_t::hub, "mary smith", rows));
  ASSERT_NO_FATAL_FAILURE (league_screen (mailer_t::member, "bob jones", rows));

  // rolvan --check finds each board set up as the README sets it up.
  for (mailer_t board : {mailer_t::hub, mailer_t::member}) {
    launch_t how;
    how.args = {"--check", "1"};
    how.console = console_t::none;
    program_t check (dir_of (board), how);
    EXPECT_EQ (check.wait_exit (), exit_t::code (0)) << check.output ();
    EXPECT_EQ (check.output ().find ("warning: "), std::string::npos) << check.output ();
    EXPECT_EQ (check.output ().find ("error: "), std::string::npos) << check.output ();
    EXPECT_NE (check.output ().find ("ok: LEAGUEIN " + mail->node (board).inbound), std::string::npos)
      << check.output ();
  }
}

// The README's league section shows the keys the test's boards run with:
// the hub's binkd.cfg and the league keys of both control files, in order.
TEST_F (league_boards, the_readme_shows_the_keys_the_boards_run_with)
{
  const std::string readme = test_support::read_file (std::string (ROLVAN_SOURCE_DIR) + "/README.md");
  const std::string section = readme.substr (std::min (readme.find ("## A league between boards"), readme.size ()));
  const std::vector<std::string> binkd_keys = block_keys (section, "Replace `/etc/binkd/binkd.cfg`", 7);
  EXPECT_GE (binkd_keys.size (), 16u);
  EXPECT_EQ (binkd_keys, file_keys (test_support::read_file (mail->node (mailer_t::hub).config)));
  for (mailer_t board : {mailer_t::hub, mailer_t::member}) {
    std::string ctl = board_control (board, mail->node (board));
    std::replace (ctl.begin (), ctl.end (), '\r', ' ');
    std::vector<std::string> league_keys;
    for (const std::string &k : file_keys (ctl))
      if (k.rfind ("LEAGUE", 0) == 0)
        league_keys.push_back (k);
    EXPECT_GE (league_keys.size (), 6u);
    EXPECT_EQ (block_keys (section, board == mailer_t::hub ? "The hub:" : "The member:", 7), league_keys);
  }
}

// The forged files in the hub's inbound: three refused into league/bad/,
// one taken whose name shows only as dots.
TEST_F (league_boards, forged_packets_in_the_hubs_inbound_are_refused_or_shown_safely)
{
  std::string mary_money, bob_money;
  ASSERT_NO_FATAL_FAILURE (play_and_exchange (mary_money, bob_money));
  const std::string before = league_json (mailer_t::hub);

  // The member's standings as its board would send them, with one more
  // player whose name holds escape sequences.
  league_packet p;
  p.kind = league_kind::standings;
  p.league = "Rolvan Test League";
  p.from = {21, 1, 101};
  p.bbs = "Member BBS";
  p.week_of = iso_monday_of_week (week_of_today ());
  p.sequence = 1000;
  league_player bob;
  bob.place = 1;
  bob.name = "BOB JONES";
  bob.money = static_cast<int32_t> (std::stol (bob_money));
  bob.date = today_string ();
  bob.board = p.from;
  league_player evil = bob;
  evil.place = 2;
  evil.name = "\x1b[2J\x1b]0;OWNED\x07" "EVIL";
  evil.money = 1234;
  p.players = {bob, evil};
  league_packet unlisted = p;
  unlisted.from = {21, 1, 102};
  const struct {
    std::string name, bytes, why;
  } forged[] = {
    {"00010065-997.rvl", league_packet_text (p, "not-the-league-secret"), "wrong HMAC"},
    {"00010066-998.rvl", league_packet_text (unlisted, league_secret), "not from a member board"},
    {"00010065-999.rvl", league_packet_text (p, league_secret) + std::string (70 * 1024, '#'), "over 64 KB"},
  };
  const std::string in = mail->node (mailer_t::hub).inbound;
  for (const auto &f : forged)
    test_support::write_file (in + "/" + f.name, f.bytes);
  test_support::write_file (in + "/00010065-1000.rvl", league_packet_text (p, league_secret));

  // The next call on the hub takes them at its load: its L screen shows
  // the taken packet's new player with dots for the escapes.
  ASSERT_NO_FATAL_FAILURE (league_screen (
    mailer_t::hub, "mary smith",
    {player_row ("MARY SMITH", mailer_t::hub, mary_money), player_row ("BOB JONES", mailer_t::member, bob_money),
     player_row ("\\.\\[2J\\.\\]0;OWNED\\.EVIL", mailer_t::member, "1234")}));
  const std::optional<std::string> log = hub_dir.read ("rolvan.log");
  ASSERT_TRUE (log.has_value ());
  for (const auto &f : forged) {
    EXPECT_EQ (hub_dir.read ("league/bad/" + f.name), f.bytes) << f.name;
    EXPECT_FALSE (fs::exists (in + "/" + f.name)) << f.name;
    EXPECT_NE (log->find ("league: " + f.name + ": " + f.why + ", moved to league/bad/"), std::string::npos)
      << f.name << "\n" << *log;
  }
  EXPECT_FALSE (fs::exists (in + "/00010065-1000.rvl"));
  EXPECT_FALSE (hub_dir.exists ("league/bad/00010065-1000.rvl"));
  // The secret is told nowhere.
  EXPECT_EQ (log->find (league_secret), std::string::npos) << *log;

  // The list: the same players and boards, and the taken packet's new one.
  const std::string after = league_json (mailer_t::hub);
  EXPECT_NE (after.find (player_json ("MARY SMITH", mailer_t::hub, mary_money)), std::string::npos) << after;
  EXPECT_NE (after.find (player_json ("BOB JONES", mailer_t::member, bob_money)), std::string::npos) << after;
  EXPECT_NE (after.find (player_json ("\\u001b[2J\\u001b]0;OWNED\\u0007EVIL", mailer_t::member, "1234")),
             std::string::npos)
    << after;
  EXPECT_EQ (after.substr (after.find ("\"boards\"")), before.substr (before.find ("\"boards\"")));
  EXPECT_EQ (after.find ('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace e2e
