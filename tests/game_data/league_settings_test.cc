// The league's keys: FidoNet addresses read and written, each key taken
// from its line by the column rule (the faults in the sysop's words, the
// settings then unchanged), and what a league that is on still lacks.
#include "game/data/league_settings.h"

#include <gtest/gtest.h>

namespace {

// A zone runs from 1 to 32767, a net and a node from 0. Leading zeros, signs and blanks are
// refused, so an accepted address has one spelling and is written back as it was read. A number
// too big for 32 bits must be refused, not wrapped into range.
TEST (league_address, read_only_when_exactly_an_address)
{
  struct {
    const char *text;
    std::optional<fido_address> address;
  } cases[] = {
      {"21:1/101", fido_address {21, 1, 101}},
      {"1:0/0", fido_address {1, 0, 0}},
      {"32767:32767/32767", fido_address {32767, 32767, 32767}},
      {"2:5020/1042", fido_address {2, 5020, 1042}},
      {"0:1/1", std::nullopt},
      {"32768:1/1", std::nullopt},
      {"1:32768/1", std::nullopt},
      {"1:1/32768", std::nullopt},
      {"1:1/99999999999", std::nullopt},
      {"21:1/101.5", std::nullopt},
      {"21:1/101@fidonet", std::nullopt},
      {" 21:1/101", std::nullopt},
      {"21:1/101 ", std::nullopt},
      {"21: 1/101", std::nullopt},
      {"+21:1/101", std::nullopt},
      {"21:-1/101", std::nullopt},
      {"021:1/101", std::nullopt},
      {"21:1/0101", std::nullopt},
      {"21:1", std::nullopt},
      {"21/1:101", std::nullopt},
      {"21:1/101/1", std::nullopt},
      {"21:1:1/101", std::nullopt},
      {":1/101", std::nullopt},
      {"21:/101", std::nullopt},
      {"21:1/", std::nullopt},
      {"", std::nullopt},
      {"a:b/c", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.text);
    EXPECT_EQ (parse_fido_address (c.text), c.address);
    if (c.address) {
      EXPECT_EQ (fido_address_text (*c.address), c.text);
    }
  }
  // The zone does not enter the digits, so 21:1/101 and 22:1/101 would give the same eight.
  EXPECT_EQ (fido_net_node_hex ({21, 1, 101}), "00010065");
  EXPECT_EQ (fido_net_node_hex ({2, 5020, 32767}), "139c7fff");
  EXPECT_EQ (fido_net_node_hex ({1, 0, 0}), "00000000");
}

// The settings of lines read in order, and the faults of those that gave one.
league_settings read_lines (const std::vector<std::string> &lines, std::vector<std::string> &faults)
{
  // take_league_key answers true for a league line even when its value is bad; the fault text
  // tells the two apart.
  league_settings s;
  for (const std::string &line : lines) {
    std::string fault;
    EXPECT_TRUE (take_league_key (line, s, fault)) << line;
    if (!fault.empty ())
      faults.push_back (line.substr (0, line.find (' ')) + ": " + fault);
  }
  return s;
}

TEST (league_keys, taken_by_the_column_rule)
{
  std::vector<std::string> faults;
  // Repeated keys differ: a member named twice is kept once, while a second LEAGUEKEY for a board
  // replaces its first secret. Blanks before a secret are skipped, and one after an address is
  // ignored.
  const league_settings s = read_lines (
      {"LEAGUE Fido Slots  ", "LEAGUEADDR 21:1/100 ", "LEAGUEHUB 21:1/100", "LEAGUEMEMBER 21:1/101",
       "LEAGUEMEMBER 21:1/102", "LEAGUEMEMBER 21:1/101", "LEAGUEKEY 21:1/101 first secret",
       "LEAGUEKEY 21:1/102   other", "LEAGUEKEY 21:1/101 second", "LEAGUEOUT /var/spool/binkd/out",
       "LEAGUEIN /var/spool/binkd/in"},
      faults);
  EXPECT_EQ (faults, std::vector<std::string> {});
  EXPECT_EQ (s.name, "Fido Slots  ");
  EXPECT_TRUE (s.on ());
  // A board is the hub when its own address equals LEAGUEHUB.
  EXPECT_TRUE (s.is_hub ());
  EXPECT_EQ (s.members, (std::vector<fido_address> {{21, 1, 101}, {21, 1, 102}}));
  // Null means no secret for that address, hence the assertion before the dereference. The zone
  // counts here: 22:1/101 has none.
  ASSERT_NE (s.secret_of ({21, 1, 101}), nullptr);
  EXPECT_EQ (*s.secret_of ({21, 1, 101}), "second");
  EXPECT_EQ (*s.secret_of ({21, 1, 102}), "other");
  EXPECT_EQ (s.secret_of ({22, 1, 101}), nullptr);
  // Given the net and node, which is what a league file's name holds, this returns the member's
  // full address with its zone. The hub's own 21:1/100 is not a member.
  EXPECT_EQ (s.member_of (1, 102), (fido_address {21, 1, 102}));
  EXPECT_EQ (s.member_of (1, 100), std::nullopt);
  EXPECT_EQ (s.out_dir, "/var/spool/binkd/out");
  EXPECT_EQ (s.in_dir, "/var/spool/binkd/in");
  EXPECT_EQ (league_settings_faults (s), std::vector<std::string> {});

  // The name is cut to its cap as every text key's value is.
  league_settings cut;
  std::string fault;
  // A long name is shortened, whereas an overlong secret or directory is refused.
  EXPECT_TRUE (take_league_key ("LEAGUE " + std::string (50, 'x'), cut, fault));
  EXPECT_EQ (cut.name, std::string (league_name_cap, 'x'));

  // Not a league key: another key, a key not in column 1 or not in capitals.
  for (const char *line : {"TURNS 5", " LEAGUE x", "league x", "LEAGU x", "", "; LEAGUE x"}) {
    league_settings none;
    EXPECT_FALSE (take_league_key (line, none, fault)) << line;
    EXPECT_FALSE (none.on ());
  }
}

// A LEAGUEKEY line is split before its address is read: a lone word fails for want of two parts,
// while 21:1 with a secret has both and fails on the address.
TEST (league_keys, a_value_that_does_not_parse_leaves_the_settings_alone)
{
  struct {
    const char *line;
    const char *fault;
  } cases[] = {
      {"LEAGUEADDR 21:1/101.1", "not an address zone:net/node"},
      {"LEAGUEADDR", "not an address zone:net/node"},
      {"LEAGUEHUB 21:1", "not an address zone:net/node"},
      {"LEAGUEMEMBER 21:1/101 21:1/102", "not an address zone:net/node"},
      {"LEAGUEKEY 21:1/101", "not a board's address and a secret"},
      {"LEAGUEKEY 21:1/101   ", "not a board's address and a secret"},
      {"LEAGUEKEY secret", "not a board's address and a secret"},
      {"LEAGUEKEY 21:1 secret", "not an address zone:net/node"},
      {"LEAGUEKEY 21:1/101 ", "not a board's address and a secret"},
  };
  // Each is one past its cap: 65 characters of secret, and a slash with 255 letters. Without the
  // last character, both are accepted below.
  std::string long_secret = "LEAGUEKEY 21:1/101 " + std::string (65, 's');
  std::string long_dir = "LEAGUEOUT /" + std::string (255, 'd');
  for (const auto &c : cases) {
    SCOPED_TRACE (c.line);
    league_settings s;
    // Address and hub are set beforehand, so a bad line that cleared or overwrote them would show.
    s.address = fido_address {21, 1, 100};
    s.hub = s.address;
    const league_settings before = s;
    std::string fault;
    EXPECT_TRUE (take_league_key (c.line, s, fault));
    EXPECT_EQ (fault, c.fault);
    EXPECT_EQ (s.address, before.address);
    EXPECT_EQ (s.hub, before.hub);
    EXPECT_TRUE (s.members.empty ());
    EXPECT_TRUE (s.secrets.empty ());
  }
  league_settings s;
  std::string fault;
  EXPECT_TRUE (take_league_key (long_secret, s, fault));
  EXPECT_EQ (fault, "a secret of more than 64 characters");
  EXPECT_TRUE (s.secrets.empty ());
  EXPECT_TRUE (take_league_key (long_secret.substr (0, long_secret.size () - 1), s, fault));
  // The text still held the previous fault, so a line that is taken must also clear it.
  EXPECT_EQ (fault, "");
  EXPECT_EQ (s.secrets.size (), 1u);
  EXPECT_TRUE (take_league_key (long_dir, s, fault));
  EXPECT_EQ (fault, "a directory of more than 255 characters");
  EXPECT_EQ (s.out_dir, "");
  EXPECT_TRUE (take_league_key (long_dir.substr (0, long_dir.size () - 1), s, fault));
  EXPECT_EQ (s.out_dir.size (), 255u);
}

// Each line here parses, so the faults come from the settings taken together. Without LEAGUE
// nothing is lacking. With the name alone both addresses are unset, and that must not count as two
// equal ones: no fault about a hub's members is expected.
TEST (league_keys, what_a_league_that_is_on_lacks)
{
  struct {
    const char *what;
    // A member needs the hub's key, so one for 21:1/102 does not help; a hub needs one for each
    // member. 22:1/101 has its key and still fails, because a lookup by net and node cannot tell
    // it from 21:1/101.
    std::vector<std::string> lines;
    std::vector<std::string> faults;
  } cases[] = {
      {"no league", {"LEAGUEADDR 21:1/101"}, {}},
      {"nothing but the name",
       {"LEAGUE x"},
       {"LEAGUEADDR is missing", "LEAGUEHUB is missing", "LEAGUEOUT is missing",
        "LEAGUEIN is missing"}},
      {"a member without the hub's key",
       {"LEAGUE x", "LEAGUEADDR 21:1/101", "LEAGUEHUB 21:1/100", "LEAGUEKEY 21:1/102 s",
        "LEAGUEOUT o", "LEAGUEIN i"},
       {"no LEAGUEKEY for the hub 21:1/100"}},
      {"a member", {"LEAGUE x", "LEAGUEADDR 21:1/101", "LEAGUEHUB 21:1/100", "LEAGUEKEY 21:1/100 s",
                    "LEAGUEOUT o", "LEAGUEIN i"}, {}},
      {"a hub without members",
       {"LEAGUE x", "LEAGUEADDR 21:1/100", "LEAGUEHUB 21:1/100", "LEAGUEOUT o", "LEAGUEIN i"},
       {"no LEAGUEMEMBER on the hub"}},
      {"a hub without a member's key, two members of one net and node, one of the hub's",
       {"LEAGUE x", "LEAGUEADDR 21:1/100", "LEAGUEHUB 21:1/100", "LEAGUEMEMBER 21:1/101",
        "LEAGUEMEMBER 21:1/102", "LEAGUEMEMBER 22:1/101", "LEAGUEMEMBER 22:1/100",
        "LEAGUEKEY 21:1/101 s", "LEAGUEKEY 22:1/101 s", "LEAGUEKEY 22:1/100 s", "LEAGUEOUT o",
        "LEAGUEIN i"},
       {"no LEAGUEKEY for the member 21:1/102",
        "LEAGUEMEMBER 22:1/101 has the net and node of 21:1/101",
        "LEAGUEMEMBER 22:1/100 has the hub's net and node"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    std::vector<std::string> faults;
    const league_settings s = read_lines (c.lines, faults);
    // A line that failed to parse would leave its key unset and give a misleading fault in the
    // next check.
    EXPECT_EQ (faults, std::vector<std::string> {});
    EXPECT_EQ (league_settings_faults (s), c.faults);
  }
}

}  // namespace
