// The league's exchange in door directories of their own, with directories
// standing in for the mailer's LEAGUEIN and LEAGUEOUT: a member's standings
// handed to the mailer once and superseded, the busy flag waited for, the
// hub's intake and its refusals, its list for every member, the list taken
// by a member, and the directories a pass cannot do without.
#include "game/data/league_exchange.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "game/data/dates.h"
#include "game/data/week_file.h"
#include "platform/sysop_error.h"
#include "platform/system_log.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The addresses are zone, net and node, and the file names below carry net and node as four
// hexadecimal digits each: 21:1/100 gives 00010064, 101 gives 00010065 and 102 gives 00010066.
const fido_address hub_address {21, 1, 100};
const fido_address member_a {21, 1, 101};
const fido_address member_b {21, 1, 102};
const std::string key_a = "key of a";
const std::string key_b = "key of b";
// A Monday in ISO form. The players' date 01-05-27 falls in this week, and the 2026-12-28 used
// further down is the Monday before it.
const std::string week = "2027-01-04";

// At namespace scope because the log hook is a free function with no fixture to write to. SetUp
// empties it, so that one test's warnings are not counted in the next.
std::vector<std::string> warnings;
void keep_warning (const std::string &text)
{
  warnings.push_back (text);
}

// A board: its door directory and the mailer's directories beside it.
struct board {
  std::string dir, in, out;
  league_settings settings;
};

// The hub and one member, made afresh for each test. Board B is a listed member without
// directories here; the one test that needs it as a working board makes it itself.
class league_exchange_test : public ::testing::Test {
 protected:
  void SetUp () override
  {
    warnings.clear ();
    set_sysop_warning_log (keep_warning);
    hub = make_board ("hub", hub_address);
    // Both members are listed even where only A sends anything, since the hub's list has a row for
    // a member it has heard nothing from.
    hub.settings.members = {member_a, member_b};
    // Each key is shared by one pair: the hub files it under the member's address, the member
    // under the hub's. A packet made with the wrong one of the two must not pass.
    hub.settings.secrets = {{member_a, key_a}, {member_b, key_b}};
    a = make_board ("a", member_a);
    a.settings.secrets = {{hub_address, key_a}};
  }
  void TearDown () override { set_sysop_warning_log (nullptr); }

  // Makes the three directories but nothing below them, so league/ in the door directory is left
  // for the pass to create. The secrets stay empty, and the caller must set them before a pass can
  // succeed.
  board make_board (const std::string &name, const fido_address &address)
  {
    board b;
    b.dir = root.path (name);
    b.in = root.path (name + "-in");
    b.out = root.path (name + "-out");
    for (const std::string &d : {b.dir, b.in, b.out})
      fs::create_directory (d);
    b.settings.name = "Fido Slots";
    b.settings.address = address;
    b.settings.hub = hub_address;
    b.settings.in_dir = b.in;
    b.settings.out_dir = b.out;
    return b;
  }

  // One pass on the board, in its door directory.
  league_pass_result pass (const board &b, const league_own &own)
  {
    // The settings name the mailer's directories but not the door directory: league/ is found from
    // the current directory, so each board's pass has to run inside its own.
    fs::current_path (b.dir);
    league_pass_result r = league_pass (b.settings, own);
    fs::current_path (root.path ());
    return r;
  }

  // The players are taken in the order given, without sorting, so callers list the richest first.
  // The week belongs to the whole standings; the records' own week number is left alone.
  static league_own own_of (const std::string &bbs, std::vector<std::pair<std::string, int>> players,
                            const std::string &week_of = week)
  {
    league_own own {bbs, week_of, {}};
    for (const auto &[name, money] : players) {
      player_record r;
      r.name = name;
      r.money = money;
      r.date = "01-05-27";
      own.top.push_back (r);
    }
    return own;
  }

  // What the mailer does: every file the .flo names copied into the other
  // board's inbound, then deleted, and the .flo with it.
  static void deliver (const std::string &flo, const std::string &to_in)
  {
    std::string list = test_support::read_file (flo);
    for (std::size_t at = 0; at < list.size ();) {
      std::size_t end = list.find ('\n', at);
      // Skips the leading ^, which tells the mailer to delete the file once sent. For "^/a/b\n" at
      // 0 the newline is at 5, so four characters from 1 give "/a/b". Each line has to end in a
      // newline, as the next start is counted from it.
      std::string path = list.substr (at + 1, end - at - 1);
      // Lines for other mail may name files that do not exist here, such as /srv/mail/other.pkt,
      // and these are passed over.
      if (fs::exists (path)) {
        // Without an overwrite option the copy throws if the name is already in the inbound, so
        // delivering the same packet name twice fails the test.
        fs::copy_file (path, to_in + "/" + fs::path (path).filename ().string ());
        fs::remove (path);
      }
      at = end + 1;
    }
    fs::remove (flo);
  }

  // Sorted because a directory is read in no fixed order. The order is by bytes, so 00010066-1.RVL
  // comes before 00010066-1.rvl. Subdirectories are named too, and a missing directory throws.
  static std::vector<std::string> names_in (const std::string &dir)
  {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator (dir))
      names.push_back (e.path ().filename ().string ());
    std::sort (names.begin (), names.end ());
    return names;
  }

  // Empty when the text is refused, for instance when it was made with another key. A null secret
  // is used for the copies a board keeps for itself, sent.rvl and list.rvs.
  static std::optional<league_packet> packet_at (const std::string &path, const std::string *secret)
  {
    return read_league_packet (test_support::read_file (path), secret).packet;
  }

  test_support::temp_dir root {"league"};
  board hub, a;
};

TEST_F (league_exchange_test, a_member_hands_its_standings_to_the_mailer_once)
{
  // The .flo is named after the board the mail goes to, here the hub, while the packet is named
  // after its sender and sequence number: 00010065-1.rvl.
  const std::string flo = a.out + "/00010064.flo";
  // Mail already queued for the hub by others. Its line must survive, unchanged and first, each
  // time the pass rewrites the file.
  test_support::write_file (flo, "^/srv/mail/other.pkt\n");
  league_pass_result r = pass (a, own_of ("Board A", {{"ALICE", 500}, {"BOB", 300}}));
  EXPECT_EQ (r.code, 0);
  EXPECT_EQ (r.sent, 1);
  const std::string first = a.dir + "/league/out/00010065-1.rvl";
  EXPECT_EQ (test_support::read_file (flo), "^/srv/mail/other.pkt\n^" + first + "\n");
  // The packet itself stays in the door directory and is only named in the .flo. No busy flag or
  // temporary file of the pass may be left in the outbound either.
  EXPECT_EQ (names_in (a.out), (std::vector<std::string> {"00010064.flo"}));
  EXPECT_EQ (test_support::read_file (a.dir + "/league/sequence"), "1\n");
  std::optional<league_packet> p = packet_at (first, &key_a);
  ASSERT_TRUE (p);
  EXPECT_EQ (p->kind, league_kind::standings);
  EXPECT_EQ (p->league, "Fido Slots");
  EXPECT_EQ (p->from, member_a);
  EXPECT_EQ (p->bbs, "Board A");
  EXPECT_EQ (p->week_of, week);
  EXPECT_EQ (p->sequence, 1u);
  ASSERT_EQ (p->players.size (), 2u);
  EXPECT_EQ (p->players[1].name, "BOB");
  EXPECT_EQ (p->players[1].money, 300);
  EXPECT_EQ (p->players[1].date, "01-05-27");
  // The place is never set by own_of; it comes from the position in the standings, so the second
  // player gets 2.
  EXPECT_EQ (p->players[1].place, 2);
  std::optional<league_packet> copy = packet_at (a.dir + "/league/sent.rvl", nullptr);
  ASSERT_TRUE (copy);
  EXPECT_EQ (copy->sequence, 1u);

  // Unchanged standings are not sent again.
  r = pass (a, own_of ("Board A", {{"ALICE", 500}, {"BOB", 300}}));
  EXPECT_EQ (r.sent, 0);
  EXPECT_EQ (test_support::read_file (flo), "^/srv/mail/other.pkt\n^" + first + "\n");
  EXPECT_EQ (names_in (a.dir + "/league/out"), (std::vector<std::string> {"00010065-1.rvl"}));

  // Newer standings supersede the waiting ones: only the latest waits.
  r = pass (a, own_of ("Board A", {{"ALICE", 600}, {"BOB", 300}}));
  // ALICE's 600 makes a new packet, number 2. The line of number 1 is replaced rather than added
  // to, and its file deleted, so the mailer never finds a line for a packet that is gone.
  EXPECT_EQ (r.sent, 1);
  const std::string second = a.dir + "/league/out/00010065-2.rvl";
  EXPECT_EQ (test_support::read_file (flo), "^/srv/mail/other.pkt\n^" + second + "\n");
  EXPECT_EQ (names_in (a.dir + "/league/out"), (std::vector<std::string> {"00010065-2.rvl"}));

  // While the mailer is in a session with the hub (its busy flag), the
  // packet waits; the next pass hands it over.
  test_support::write_file (a.out + "/00010064.bsy", "binkd");
  r = pass (a, own_of ("Board A", {{"ALICE", 700}}));
  // Packet 3 is made but not counted as sent. Number 2 has to stay on disk as well, because the
  // .flo that the busy mailer may be reading still names it.
  EXPECT_EQ (r.sent, 0);
  EXPECT_EQ (test_support::read_file (flo), "^/srv/mail/other.pkt\n^" + second + "\n");
  // The flag belongs to the mailer, so the pass neither removes nor rewrites it.
  EXPECT_EQ (test_support::read_file (a.out + "/00010064.bsy"), "binkd");
  EXPECT_EQ (names_in (a.dir + "/league/out"),
             (std::vector<std::string> {"00010065-2.rvl", "00010065-3.rvl"}));
  fs::remove (a.out + "/00010064.bsy");
  // The standings are the same as in the last pass, yet one is sent: that packet was still
  // waiting. It keeps number 3, and no number 4 is made for it.
  r = pass (a, own_of ("Board A", {{"ALICE", 700}}));
  EXPECT_EQ (r.sent, 1);
  EXPECT_EQ (test_support::read_file (flo),
             "^/srv/mail/other.pkt\n^" + a.dir + "/league/out/00010065-3.rvl\n");
  EXPECT_EQ (names_in (a.dir + "/league/out"), (std::vector<std::string> {"00010065-3.rvl"}));
  EXPECT_EQ (names_in (a.out), (std::vector<std::string> {"00010064.flo"}));

  // Once the mailer has sent it, nothing waits; a lost sequence file does
  // not bring an old number back.
  deliver (flo, hub.in);
  // The delivery has also emptied league/out, so the last number, 3, has to come from something
  // else the board kept. Starting again at 1 would make the hub refuse the packets as not above
  // the number it holds.
  fs::remove (a.dir + "/league/sequence");
  r = pass (a, own_of ("Board A", {{"ALICE", 800}}));
  EXPECT_EQ (names_in (a.dir + "/league/out"), (std::vector<std::string> {"00010065-4.rvl"}));
  // The message is only evaluated when the check fails, so front is not called on an empty list.
  EXPECT_TRUE (warnings.empty ()) << warnings.front ();
}

TEST_F (league_exchange_test, the_hub_merges_every_board_and_sends_each_member_the_list)
{
  board b = make_board ("b", member_b);
  b.settings.secrets = {{hub_address, key_b}};
  pass (a, own_of ("Board A", {{"ALICE", 500}, {"AL", 100}}));
  // Two things at once: an escape sequence in the board's name, which must come through the
  // packets unaltered, and standings of the week before the hub's.
  pass (b, own_of ("Board \x1b[31mB", {{"BEA", 700}, {"BO", 100}}, "2026-12-28"));
  deliver (a.out + "/00010064.flo", hub.in);
  deliver (b.out + "/00010064.flo", hub.in);
  test_support::write_file (hub.in + "/00010065.pkt", "other mail");

  league_pass_result r = pass (hub, own_of ("The Hub", {{"HUGO", 300}, {"HAL", 100}}));
  EXPECT_EQ (r.code, 0);
  // Board B's packet counts as taken although its week is not the hub's. The week decides what is
  // listed, not what is accepted.
  EXPECT_EQ (r.taken, 2);
  EXPECT_EQ (r.refused, 0);
  EXPECT_EQ (r.sent, 2);
  EXPECT_EQ (names_in (hub.in), (std::vector<std::string> {"00010065.pkt"}));
  // The kept standings are named by board without a sequence number, so there is one file for each
  // member.
  EXPECT_EQ (names_in (hub.dir + "/league/boards"),
             (std::vector<std::string> {"00010065.rvl", "00010066.rvl"}));
  // Both lists come from the hub with the same number and so have the same name. A directory for
  // each member keeps them apart, which they need as each is made with that member's key.
  const std::string list_a = hub.dir + "/league/out/00010065/00010064-1.rvs";
  const std::string list_b = hub.dir + "/league/out/00010066/00010064-1.rvs";
  EXPECT_EQ (test_support::read_file (hub.out + "/00010065.flo"), "^" + list_a + "\n");
  EXPECT_EQ (test_support::read_file (hub.out + "/00010066.flo"), "^" + list_b + "\n");
  EXPECT_FALSE (packet_at (list_a, &key_b));
  ASSERT_TRUE (packet_at (list_b, &key_b));
  std::optional<league_packet> list = packet_at (list_a, &key_a);
  ASSERT_TRUE (list);
  EXPECT_EQ (list->kind, league_kind::list);
  EXPECT_EQ (list->from, hub_address);
  EXPECT_EQ (list->week_of, week);
  // Board B's standings are of another week: its players are not listed.
  struct row {
    std::string name;
    int32_t money;
    fido_address board;
    std::string bbs;
    bool operator== (const row &) const = default;
  };
  std::vector<row> rows;
  for (const league_player &pl : list->players) {
    // The place is compared before the row is added, so the first must be 1. Places run on without
    // a gap or a repeat, also for the two players tied at 100.
    EXPECT_EQ (pl.place, static_cast<int> (rows.size () + 1));
    rows.push_back ({pl.name, pl.money, pl.board, pl.bbs});
  }
  // HAL and AL both have 100. The hub's player stands first, although AL would come first by name.
  EXPECT_EQ (rows, (std::vector<row> {{"ALICE", 500, member_a, "Board A"},
                                      {"HUGO", 300, hub_address, "The Hub"},
                                      {"HAL", 100, hub_address, "The Hub"},
                                      {"AL", 100, member_a, "Board A"}}));
  ASSERT_EQ (list->boards.size (), 3u);
  EXPECT_EQ (list->boards[0].address, hub_address);
  EXPECT_EQ (list->boards[0].leader, "HUGO");
  EXPECT_EQ (list->boards[1].address, member_a);
  EXPECT_EQ (list->boards[1].leader, "ALICE");
  EXPECT_EQ (list->boards[1].money, 500);
  // Board B keeps its row, with no leader and no money, while its players are of another week.
  EXPECT_EQ (list->boards[2].address, member_b);
  EXPECT_EQ (list->boards[2].bbs, "Board \x1b[31mB");
  EXPECT_EQ (list->boards[2].leader, "");
  EXPECT_EQ (list->boards[2].money, 0);

  // Unchanged, nothing is sent again; a new week drops board A's players
  // and takes board B's, and the waiting lists are superseded.
  r = pass (hub, own_of ("The Hub", {{"HUGO", 300}, {"HAL", 100}}));
  EXPECT_EQ (r.sent, 0);
  // The hub's own week is the one the list is for. With 2026-12-28 board A's kept standings no
  // longer match and board B's do, without either board sending anything new: BEA 700, BO 100,
  // HUGO 50.
  r = pass (hub, own_of ("The Hub", {{"HUGO", 50}}, "2026-12-28"));
  EXPECT_EQ (r.sent, 2);
  EXPECT_EQ (names_in (hub.dir + "/league/out/00010065"), (std::vector<std::string> {"00010064-2.rvs"}));
  EXPECT_EQ (test_support::read_file (hub.out + "/00010065.flo"),
             "^" + hub.dir + "/league/out/00010065/00010064-2.rvs\n");
  list = packet_at (hub.dir + "/league/out/00010066/00010064-2.rvs", &key_b);
  ASSERT_TRUE (list);
  ASSERT_EQ (list->players.size (), 3u);
  EXPECT_EQ (list->players[0].name, "BEA");
  EXPECT_EQ (list->players[1].name, "BO");
  EXPECT_EQ (list->players[2].name, "HUGO");
  EXPECT_EQ (list->boards[1].leader, "");
  EXPECT_EQ (list->boards[2].leader, "BEA");

  // The member takes the list from its inbound; the hub keeps its own.
  deliver (hub.out + "/00010065.flo", a.in);
  r = pass (a, own_of ("Board A", {{"ALICE", 500}, {"AL", 100}}));
  EXPECT_EQ (r.taken, 1);
  EXPECT_TRUE (names_in (a.in).empty ());
  // read_league_list takes no path and reads from the current directory, so the test steps into
  // each board's door directory in turn.
  fs::current_path (a.dir);
  std::optional<league_packet> taken = read_league_list ();
  fs::current_path (hub.dir);
  std::optional<league_packet> made = read_league_list ();
  fs::current_path (root.path ());
  ASSERT_TRUE (taken);
  ASSERT_TRUE (made);
  EXPECT_EQ (taken->sequence, 2u);
  EXPECT_EQ (made->sequence, 2u);
  EXPECT_EQ (taken->players.size (), 3u);
  EXPECT_EQ (made->players.size (), 3u);
  EXPECT_TRUE (warnings.empty ()) << warnings.front ();
}

TEST_F (league_exchange_test, the_hub_refuses_into_bad_what_is_no_packet_of_a_member)
{
  // The sender, number, league and key are chosen independently of the file name, so that a case
  // can make any one of them disagree with it.
  auto standings = [] (const fido_address &from, uint32_t sequence, const std::string &league,
                       const std::string &key) {
    league_packet p;
    p.league = league;
    p.from = from;
    p.bbs = "B";
    p.week_of = week;
    p.sequence = sequence;
    p.players = {{1, "EVE", 100, "01-05-27", from, ""}};
    return league_packet_text (p, key);
  };
  const fido_address unlisted {21, 1, 103};
  // Each refused case is meant to fail for the reason in why. In 00010066-4.rvl the key is B's and
  // the sender A, yet the complaint is about the sender: the key goes by the address in the file
  // name, not by the one inside the packet.
  struct {
    std::string name;
    std::string bytes;
    std::string why;  // empty: taken
  } cases[] = {
      {"00010065-5.rvl", standings (member_a, 5, "Fido Slots", key_a), ""},
      {"00010066-1.rvl", standings (member_b, 1, "Fido Slots", key_a), "wrong HMAC"},
      {"00010067-1.rvl", standings (unlisted, 1, "Fido Slots", key_a), "not from a member board"},
      {"00010066-2.rvl", std::string (70000, 'x'), "over 64 KB"},
      {"00010066-3.rvs", standings (member_b, 3, "Fido Slots", key_b), "a league list, not standings"},
      {"00010066-4.rvl", standings (member_a, 4, "Fido Slots", key_b), "from 21:1/101, not 21:1/102"},
      {"00010066-5.rvl", standings (member_b, 6, "Fido Slots", key_b), "sequence 6, not its name's"},
      {"00010066-7.rvl", standings (member_b, 7, "Other League", key_b), "of another league"},
      {"00010066-8.rvl", "ROLVAN-LEAGUE 1\nkind standings\n", "no HMAC"},
  };
  for (const auto &c : cases)
    test_support::write_file (hub.in + "/" + c.name, c.bytes);
  // A link to a good packet, and a name already in bad/.
  test_support::write_file (root.path ("good.rvl"), standings (member_b, 9, "Fido Slots", key_b));
  // The packet behind the link is valid in name, number and key, so being a link is the only
  // reason left to refuse it.
  ASSERT_EQ (symlink (root.path ("good.rvl").c_str (), (hub.in + "/00010066-9.rvl").c_str ()), 0);
  fs::create_directories (hub.dir + "/league/bad");
  // Takes the name that the refused 00010066-1.rvl would get in bad/, so that one has to become
  // 00010066-1.rvl.1 and the earlier file stays as it was.
  test_support::write_file (hub.dir + "/league/bad/00010066-1.rvl", "earlier");
  // None of these is a packet's name: another extension, capitals, no address, or something after
  // the extension. They are left in the inbound without a warning and are not counted as refused.
  for (const char *other : {"00010066.pkt", "00010066-1.RVL", "readme.txt", "00010066-1.rvl.tmp"})
    test_support::write_file (hub.in + "/" + other, "mail");

  league_pass_result r = pass (hub, own_of ("The Hub", {{"HUGO", 300}}));
  EXPECT_EQ (r.code, 0);
  EXPECT_EQ (r.taken, 1);
  // Eight of the cases and the link.
  EXPECT_EQ (r.refused, 9);
  std::vector<std::string> expected;
  for (const auto &c : cases)
    if (!c.why.empty ())
      expected.push_back ("league: " + c.name + ": " + c.why + ", moved to league/bad/");
  expected.push_back ("league: 00010066-9.rvl: not a regular file, moved to league/bad/");
  // Both sides are sorted, so the test does not depend on the order in which the packets are
  // handled.
  std::sort (expected.begin (), expected.end ());
  std::sort (warnings.begin (), warnings.end ());
  EXPECT_EQ (warnings, expected);
  EXPECT_EQ (names_in (hub.in), (std::vector<std::string> {"00010066-1.RVL", "00010066-1.rvl.tmp",
                                                           "00010066.pkt", "readme.txt"}));
  EXPECT_EQ (names_in (hub.dir + "/league/bad"),
             (std::vector<std::string> {"00010066-1.rvl", "00010066-1.rvl.1", "00010066-2.rvl",
                                        "00010066-3.rvs", "00010066-4.rvl", "00010066-5.rvl",
                                        "00010066-7.rvl", "00010066-8.rvl", "00010066-9.rvl",
                                        "00010067-1.rvl"}));
  EXPECT_EQ (test_support::read_file (hub.dir + "/league/bad/00010066-1.rvl"), "earlier");
  struct stat st;
  // lstat looks at the link itself where stat would follow it. The link must have been moved as a
  // link, not replaced by a copy of its target.
  ASSERT_EQ (lstat ((hub.dir + "/league/bad/00010066-9.rvl").c_str (), &st), 0);
  EXPECT_TRUE (S_ISLNK (st.st_mode));
  // Nothing of a refused board is listed.
  std::optional<league_packet> list = packet_at (hub.dir + "/league/list.rvs", nullptr);
  ASSERT_TRUE (list);
  ASSERT_EQ (list->players.size (), 2u);
  EXPECT_EQ (list->players[0].name, "HUGO");
  EXPECT_EQ (list->players[1].name, "EVE");
  EXPECT_EQ (list->players[1].board, member_a);
  EXPECT_EQ (list->boards[2].leader, "");

  // A replayed packet, lower or the same as the one kept, is refused.
  warnings.clear ();
  // The first pass kept number 5 for board A. Both packets have a good key and a matching name, so
  // only the number is against them: 4 is below 5, and 5 is not above itself.
  test_support::write_file (hub.in + "/00010065-4.rvl", standings (member_a, 4, "Fido Slots", key_a));
  test_support::write_file (hub.in + "/00010065-5.rvl", standings (member_a, 5, "Fido Slots", key_a));
  r = pass (hub, own_of ("The Hub", {{"HUGO", 300}}));
  EXPECT_EQ (r.refused, 2);
  EXPECT_EQ (warnings, (std::vector<std::string> {
                           "league: 00010065-4.rvl: sequence 4 not above the 5 kept, moved to league/bad/",
                           "league: 00010065-5.rvl: sequence 5 not above the 5 kept, moved to league/bad/"}));
}

TEST_F (league_exchange_test, a_member_takes_only_the_hubs_lists)
{
  league_packet list;
  list.kind = league_kind::list;
  list.league = "Fido Slots";
  list.from = hub_address;
  list.week_of = week;
  list.sequence = 3;
  list.players = {{1, "HUGO", 5, "01-05-27", hub_address, "The Hub"}};
  list.boards = {{hub_address, "The Hub", "HUGO", 5}};
  // Made with the key A shares with the hub and given a name that agrees with its sender, so the
  // HMAC holds and only the sender is wrong.
  league_packet forged = list;
  forged.from = member_b;
  test_support::write_file (a.in + "/00010066-3.rvs", league_packet_text (forged, key_a));
  // The hub's genuine list under the extension for standings. The extension and the kind inside
  // must agree, whoever sent it.
  test_support::write_file (a.in + "/00010064-3.rvl", league_packet_text (list, key_a));
  // The number is changed along with the name, since the two must match. It also shows later which
  // of the three packets was taken.
  list.sequence = 2;
  test_support::write_file (a.in + "/00010064-2.rvs", league_packet_text (list, key_a));
  league_pass_result r = pass (a, own_of ("Board A", {}));
  EXPECT_EQ (r.taken, 1);
  EXPECT_EQ (r.refused, 2);
  std::sort (warnings.begin (), warnings.end ());
  EXPECT_EQ (warnings, (std::vector<std::string> {
                           "league: 00010064-3.rvl: standings, not a league list, moved to league/bad/",
                           "league: 00010066-3.rvs: not from the hub, moved to league/bad/"}));
  fs::current_path (a.dir);
  std::optional<league_packet> taken = read_league_list ();
  ASSERT_TRUE (taken);
  EXPECT_EQ (taken->sequence, 2u);
  EXPECT_EQ (taken->players[0].bbs, "The Hub");
}

TEST_F (league_exchange_test, a_pass_needs_its_directories_and_complete_keys)
{
  // Not created beforehand. Some cases use it as a missing directory, another puts an ordinary
  // file there.
  const std::string gone = root.path ("gone");
  struct {
    const char *what;
    std::function<void (board &)> change;
    std::string error;
  } cases[] = {
      {"no LEAGUEIN", [&] (board &b) { b.settings.in_dir = gone; }, "LEAGUEIN " + gone + ": no such directory"},
      {"no LEAGUEOUT", [&] (board &b) { b.settings.out_dir = gone; }, "LEAGUEOUT " + gone + ": no such directory"},
      {"LEAGUEOUT a file", [&] (board &b) {
         test_support::write_file (gone, "");
         b.settings.out_dir = gone;
       }, "LEAGUEOUT " + gone + ": not a directory"},
      {"league/ a file", [&] (board &b) { test_support::write_file (b.dir + "/league", ""); },
       "league: not a directory"},
      {"league/out a link", [&] (board &b) {
         fs::create_directory (b.dir + "/league");
         // The link points to nothing, so a check that followed it would take league/out for
         // missing rather than for something in the way.
         fs::create_symlink ("/nonexistent", b.dir + "/league/out");
       }, "league/out: not a directory"},
      {"no hub key", [&] (board &b) { b.settings.secrets.clear (); }, "no LEAGUEKEY for the hub 21:1/100"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    // A case may leave files behind in the door directory or at gone, and these would spoil the
    // next one. Changes to the settings need no undoing, as they are made on a copy of the board.
    fs::remove_all (a.dir);
    fs::remove_all (gone);
    fs::create_directory (a.dir);
    board b = a;
    c.change (b);
    // Not a valid packet: an intake would move it to league/bad/. That it is still in the inbound
    // afterwards shows that the checks come before any work.
    test_support::write_file (a.in + "/00010064-1.rvs", "x");
    league_pass_result r = pass (b, own_of ("Board A", {{"ALICE", 5}}));
    EXPECT_EQ (r.code, 1);
    EXPECT_EQ (r.error, c.error);
    // Nothing else was done.
    EXPECT_EQ (names_in (a.in), (std::vector<std::string> {"00010064-1.rvs"}));
    EXPECT_TRUE (names_in (a.out).empty ());
    // A failed pass must not use up a sequence number.
    EXPECT_FALSE (fs::exists (a.dir + "/league/sequence"));
    // Without the mailer's directories the door directory is left alone.
    if (c.error.rfind ("LEAGUEIN ", 0) == 0 || c.error.rfind ("LEAGUEOUT ", 0) == 0) {
      EXPECT_FALSE (fs::exists (a.dir + "/league"));
    }
  }
  // Without LEAGUE nothing at all is done.
  league_settings off = a.settings;
  // An empty league name is what turns the exchange off. The directories and the key are still
  // good, so nothing else can be the reason that the pass does nothing.
  off.name.clear ();
  fs::remove_all (a.dir);
  fs::create_directory (a.dir);
  league_pass_result r = pass ({a.dir, a.in, a.out, off}, own_of ("Board A", {{"ALICE", 5}}));
  EXPECT_EQ (r.code, 0);
  EXPECT_TRUE (names_in (a.dir).empty ());
  EXPECT_TRUE (warnings.empty ());
}

TEST_F (league_exchange_test, own_standings_are_the_weeks_first_ten)
{
  // The week file is written to and read from the current directory, so both have to happen in the
  // same door directory.
  fs::current_path (hub.dir);
  const int16_t week = week_of_today ();
  // The first two records stand for the table's two special entries, so the players start at index
  // 2.
  std::vector<player_record> table (2);
  // Twelve players with 1000 down to 989, two more than are listed. The tenth and last is P9 with
  // 991.
  for (int i = 0; i < 12; ++i) {
    player_record r;
    r.name = "P" + std::to_string (i);
    r.money = 1000 - i;
    r.week_number = week;
    table.push_back (r);
  }
  league_own own = league_own_of ("The Hub", table);
  EXPECT_EQ (own.bbs, "The Hub");
  EXPECT_EQ (own.week_of, iso_monday_of_week (week));
  ASSERT_EQ (own.top.size (), 10u);
  EXPECT_EQ (own.top[0].name, "P0");
  EXPECT_EQ (own.top[9].name, "P9");
  // Under MULTINODE the week of the nodes' last roll-over decides, a later
  // one (another node's clock ahead) too.
  ASSERT_EQ (write_turned_week (static_cast<int16_t> (week + 1)), 0);
  EXPECT_EQ (league_own_of ("The Hub", table).week_of, iso_monday_of_week (static_cast<int16_t> (week + 1)));
  // A week the clock has left behind, not yet turned by a call: the new
  // week, nobody in it yet.
  ASSERT_EQ (write_turned_week (static_cast<int16_t> (week - 1)), 0);
  // The players are put in the old week too, so that none of them belongs to the week now
  // beginning. The list then has the current Monday and no names.
  for (player_record &r : table)
    r.week_number = static_cast<int16_t> (week - 1);
  own = league_own_of ("The Hub", table);
  EXPECT_EQ (own.week_of, iso_monday_of_week (week));
  EXPECT_TRUE (own.top.empty ());
  // Steps out of the door directory before the fixture's directories are removed.
  fs::current_path (root.path ());
}

}  // namespace
