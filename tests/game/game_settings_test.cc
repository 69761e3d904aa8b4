// The game's reader of the control file: the node of parameter 1, its exit
// code 4 and message, and the column rules of the game keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "door/door_state.h"
#include "game/game_settings.h"
#include "game/game_values.h"
#include "platform/crt.h"
#include "platform/runtime.h"
#include "platform/system_log.h"
#include "tests/game/game_fixture.h"

namespace {

// The warnings the reader gave, as the system log's records.
std::vector<std::string> warned;

void keep_warning (bool warning, const std::string &record)
{
  if (warning)
    warned.push_back (record);
}

class game_settings_reader : public game_fixture {
 protected:
  void SetUp () override
  {
    game_fixture::SetUp ();
    warned.clear ();
    set_system_log_sink (keep_warning);
  }
  void TearDown () override
  {
    system_log_forget_node ();
    set_system_log_sink (nullptr);
    game_fixture::TearDown ();
  }
  static void set_node_parameter (const char *p)
  {
    const char *argv[] = {"rolvan", p};
    set_params_for_test (p ? 2 : 1, argv);
  }
};

// An exit procedure that shows the local page on stderr, so that a test of
// a program end can read what the local screen said.
void dump_screen ()
{
  for (int y = 1; y <= 24; ++y) {
    std::string row;
    for (int x = 1; x <= 80; ++x)
      row += static_cast<char> (crt_char_at (x, y));
    std::fprintf (stderr, "%s\n", row.c_str ());
  }
}

TEST_F (game_settings_reader, node_parameter_names_the_control_file)
{
  const struct {
    const char *parameter;
    const char *file;
    const char *node_text;
    int node_number;
  } cases[] = {
    {"1", "ROLVAN1.CTL", "1", 1},
    {"/L", "ROLVAN1.CTL", "1", 1},
    {"/l", "rolvan1.ctl", "1", 1},
    {"12", "ROLVAN12.CTL", "12", 12},
    {"01", "ROLVAN01.CTL", "01", 1},
    {"99", "ROLVAN99.CTL", "99", 99},
    {"100", "ROLVAN10.CTL", "10", 10},
  };
  for (const auto &c : cases) {
    write_file (c.file, "TURNS 7\r\n");
    set_node_parameter (c.parameter);
    read_game_settings ();
    EXPECT_EQ (game_settings.node_text, c.node_text) << c.parameter;
    EXPECT_EQ (game_settings.node_number, c.node_number) << c.parameter;
    EXPECT_EQ (game_settings.turns_text, "7") << c.parameter;
    std::remove (c.file);
  }
}

using game_settings_exit = game_settings_reader;

TEST_F (game_settings_exit, no_node_ends_with_code_4_and_the_message)
{
  GTEST_FLAG_SET (death_test_style, "threadsafe");
  const char *bad[] = {nullptr, "?", "/?", "0", "-1", "abc", "/X", "5/B2400", ""};
  for (const char *p : bad) {
    write_file ("ROLVAN1.CTL", "TURNS 20\r\n");
    EXPECT_EXIT (
      {
        set_node_parameter (p);
        set_exit_proc (dump_screen);
        read_game_settings ();
      },
      ::testing::ExitedWithCode (4),
      "\n Parameters were forgotten, either enter the valid \\*\\.CTL *\n"
      " filename or \"/L\" for local play\\.  See documentation for more info\\.")
      << (p ? p : "(none)");
  }
}

TEST_F (game_settings_exit, missing_control_file_is_runtime_error_2)
{
  GTEST_FLAG_SET (death_test_style, "threadsafe");
  EXPECT_EXIT (
    {
      set_node_parameter ("3");
      read_game_settings ();
    },
    ::testing::ExitedWithCode (2), "");
}

TEST_F (game_settings_reader, game_keys_by_their_columns)
{
  struct settings {
    std::string node_text;  // the node fields unused
    int node_number = 0;
    std::string turns_text, money_text, ansbul, ascbul;
    bool multinode = false;
    std::string htmlbul {}, jsonbul {};
  };
  const struct {
    std::vector<std::string> lines;
    settings want;
    const char *bbs_path;
  } cases[] = {
    {{"TURNS 20", "MONEY 500000"}, {"", 0, "20", "500000", "", ""}, ""},
    {{"TURNS 150"}, {"", 0, "15", "", "", ""}, ""},
    {{"turns 20", "Money 500"}, {"", 0, "", "", "", ""}, ""},
    {{" TURNS 20"}, {"", 0, "", "", "", ""}, ""},
    {{"TURNS=20", "MONEY\t1000"}, {"", 0, "20", "1000", "", ""}, ""},
    {{"TURNS  20"}, {"", 0, " 2", "", "", ""}, ""},
    {{"TURNS", "MONEY "}, {"", 0, "", "", "", ""}, ""},
    {{"MONEY 1234567890123"}, {"", 0, "", "123456789", "", ""}, ""},
    {{"TURNS 10", "TURNS 30"}, {"", 0, "30", "", "", ""}, ""},
    {{"ANSBUL C:\\BBS\\SLOTS.ANS ", "ASCBUL C:\\BBS\\SLOTS.ASC"},
     {"", 0, "", "", "C:\\BBS\\SLOTS.ANS ", "C:\\BBS\\SLOTS.ASC"}, ""},
    {{"ANSBUL " + std::string (70, 'a')}, {"", 0, "", "", std::string (60, 'a'), ""}, ""},
    {{"BBSPATH C:\\BBS\\NODE1\\  "}, {"", 0, "", "", "", ""}, "C:\\BBS\\NODE1\\  "},
    {{"BBSTYPE DOORSYS", "SYSOPFIRST Mary", "; TURNS 5", "COLOR1"}, {"", 0, "", "", "", ""}, ""},
    // A switch is its word alone on the line.
    {{"MULTINODE"}, {"", 0, "", "", "", "", true}, ""},
    {{"TURNS 20", "MULTINODE  ", "MONEY 9"}, {"", 0, "20", "9", "", "", true}, ""},
    {{"MULTINODE ON"}, {"", 0, "", "", "", ""}, ""},
    {{"MULTINODES"}, {"", 0, "", "", "", ""}, ""},
    {{"multinode"}, {"", 0, "", "", "", ""}, ""},
    {{" MULTINODE"}, {"", 0, "", "", "", ""}, ""},
    {{";MULTINODE"}, {"", 0, "", "", "", ""}, ""},
    // The web page and JSON bulletins, each by its own key.
    {{"HTMLBUL C:\\WWW\\SLOTS.HTM", "JSONBUL slots.json "},
     {"", 0, "", "", "", "", false, "C:\\WWW\\SLOTS.HTM", "slots.json "}, ""},
    {{"JSONBUL " + std::string (70, 'j'), "htmlbul x"},
     {"", 0, "", "", "", "", false, "", std::string (60, 'j')}, ""},
    {{" HTMLBUL x", " JSONBUL x"}, {"", 0, "", "", "", ""}, ""},
  };
  for (const auto &c : cases) {
    std::string bytes;
    for (const auto &l : c.lines)
      bytes += l + "\r\n";
    write_file ("ROLVAN4.CTL", bytes);
    door_state.bbs_path.clear ();
    set_node_parameter ("4");
    read_game_settings ();
    std::string what = c.lines.front ();
    EXPECT_EQ (game_settings.turns_text, c.want.turns_text) << what;
    EXPECT_EQ (game_settings.money_text, c.want.money_text) << what;
    EXPECT_EQ (game_settings.bulletins.ansi, c.want.ansbul) << what;
    EXPECT_EQ (game_settings.bulletins.plain, c.want.ascbul) << what;
    EXPECT_EQ (game_settings.bulletins.html, c.want.htmlbul) << what;
    EXPECT_EQ (game_settings.bulletins.json, c.want.jsonbul) << what;
    EXPECT_EQ (door_state.bbs_path, c.bbs_path) << what;
    EXPECT_EQ (game_settings.multinode, c.want.multinode) << what;
  }
}

// A number the game reads as 0 because it is none, and a node parameter of
// which two characters name the file, are warned of; the reading goes on as
// designed.
TEST_F (game_settings_reader, warnings_name_the_file_and_line)
{
  const struct {
    const char *parameter;
    std::vector<std::string> lines;
    std::vector<std::string> warnings;
  } cases[] = {
    {"4", {"BBSTYPE LOCAL", "TURNS twenty"}, {"node 4: rolvan4.ctl:2: TURNS twenty: not a number, read as 0"}},
    {"4", {"MONEY 500,000"}, {"node 4: rolvan4.ctl:1: MONEY 500,000: not a number, read as 0"}},
    {"4", {"TURNS"}, {"node 4: rolvan4.ctl:1: TURNS: not a number, read as 0"}},
    {"4", {"TURNS 150", "MONEY $FF", "TURNS=20", "turns x", "ANSBUL x"}, {}},
    {"100", {"TURNS 20"}, {"node 100: the control file is ROLVAN10.CTL (two characters of the node)"}},
    {"/L", {"TURNS 20"}, {}},
  };
  for (const auto &c : cases) {
    std::string bytes;
    for (const auto &l : c.lines)
      bytes += l + "\r\n";
    std::string node_text = std::string (c.parameter).substr (0, 2);
    std::string file = node_text == "/L" ? "rolvan1.ctl" : "rolvan" + node_text + ".ctl";
    write_file (file.c_str (), bytes);
    warned.clear ();
    set_node_parameter (c.parameter);
    read_game_settings ();
    EXPECT_EQ (warned, c.warnings) << c.lines.front ();
    std::remove (file.c_str ());
  }
}

// The league's keys reach the settings by the column rule, each line as the
// game's data takes it; a value that is none is warned of with its file and
// line, a LEAGUEKEY line never with its secret.
TEST_F (game_settings_reader, league_keys_by_their_columns)
{
  write_file ("ROLVAN4.CTL",
              "LEAGUE Rolvan League\r\n"
              "LEAGUEADDR 21:1/101\r\n"
              "LEAGUEHUB 21:1/100\r\n"
              "LEAGUEKEY 21:1/100 hub secret\r\n"
              "LEAGUEOUT /var/spool/binkd/outbound\r\n"
              "LEAGUEIN /var/spool/binkd/inbound\r\n"
              " LEAGUEMEMBER 21:1/102\r\n"
              "leaguemember 21:1/103\r\n"
              "TURNS 20\r\n");
  set_node_parameter ("4");
  read_game_settings ();
  const league_settings &l = game_settings.league;
  EXPECT_TRUE (l.on ());
  EXPECT_EQ (l.name, "Rolvan League");
  EXPECT_EQ (l.address, (fido_address {21, 1, 101}));
  EXPECT_EQ (l.hub, (fido_address {21, 1, 100}));
  EXPECT_TRUE (l.members.empty ());
  ASSERT_NE (l.secret_of ({21, 1, 100}), nullptr);
  EXPECT_EQ (*l.secret_of ({21, 1, 100}), "hub secret");
  EXPECT_EQ (l.out_dir, "/var/spool/binkd/outbound");
  EXPECT_EQ (l.in_dir, "/var/spool/binkd/inbound");
  EXPECT_EQ (game_settings.turns_text, "20");
  EXPECT_TRUE (warned.empty ());

  // Without LEAGUE the league is off, whatever else the file holds.
  write_file ("ROLVAN4.CTL", "LEAGUEADDR 21:1/101\r\nleague x\r\n");
  read_game_settings ();
  EXPECT_FALSE (game_settings.league.on ());
  EXPECT_EQ (game_settings.league.address, (fido_address {21, 1, 101}));
}

TEST_F (game_settings_reader, league_values_that_are_none_are_warned_of)
{
  const struct {
    std::string line;
    const char *warning;
  } cases[] = {
    {"LEAGUEADDR 21:1", "node 4: rolvan4.ctl:2: LEAGUEADDR 21:1: not an address zone:net/node"},
    {"LEAGUEHUB 0:1/100", "node 4: rolvan4.ctl:2: LEAGUEHUB 0:1/100: not an address zone:net/node"},
    {"LEAGUEMEMBER 21:1/101.2", "node 4: rolvan4.ctl:2: LEAGUEMEMBER 21:1/101.2: not an address zone:net/node"},
    {"LEAGUEKEY 21:1/x topsecret", "node 4: rolvan4.ctl:2: LEAGUEKEY (secret not shown): not an address zone:net/node"},
    {"LEAGUEKEY topsecret", "node 4: rolvan4.ctl:2: LEAGUEKEY (secret not shown): not a board's address and a secret"},
    {"LEAGUEKEY 21:1/100  ", "node 4: rolvan4.ctl:2: LEAGUEKEY 21:1/100: not a board's address and a secret"},
    {"LEAGUEKEY 21:1/100 topsecret" + std::string (60, 'x'),
     "node 4: rolvan4.ctl:2: LEAGUEKEY 21:1/100 (secret not shown): a secret of more than 64 characters"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.line);
    write_file ("rolvan4.ctl", "LEAGUE Rolvan League\r\n" + c.line + "\r\n");
    warned.clear ();
    set_node_parameter ("4");
    read_game_settings ();
    ASSERT_EQ (warned.size (), 1u);
    EXPECT_EQ (warned[0].substr (0, std::string (c.warning).size ()), c.warning);
    EXPECT_EQ (warned[0].find ("topsecret"), std::string::npos);
    EXPECT_EQ (game_settings.league.name, "Rolvan League");
    EXPECT_FALSE (game_settings.league.address || game_settings.league.hub);
    EXPECT_TRUE (game_settings.league.members.empty ());
    EXPECT_TRUE (game_settings.league.secrets.empty ());
  }
}

TEST_F (game_settings_reader, lines_ended_by_lf_alone_read_the_same)
{
  write_file ("ROLVAN2.CTL", "TURNS 25\nMONEY 9000\n");
  set_node_parameter ("2");
  read_game_settings ();
  EXPECT_EQ (game_settings.turns_text, "25");
  EXPECT_EQ (game_settings.money_text, "9000");
}

}  // namespace
