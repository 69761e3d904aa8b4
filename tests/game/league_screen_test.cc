// The league screen as the caller reads it: the list of league/list.rvs with
// each player's board and each board's leader, every text of another board
// with its control characters as dots and every line within 79 columns; one
// line before any list has come.
#include "game/league_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "game/data/league_packet.h"
#include "platform/crt.h"
#include "tests/game/game_fixture.h"

namespace {

using ::testing::HasSubstr;

class league_screen : public game_fixture {
 protected:
  // The list as the hub made it, in league/list.rvs.
  static void write_list (const league_packet &list)
  {
    std::filesystem::create_directory ("league");
    write_file ("league/list.rvs", league_packet_text (list, "hub secret"));
  }

  static league_player player (int place, const std::string &name, int32_t money, const std::string &bbs)
  {
    league_player p;
    p.place = place;
    p.name = name;
    p.money = money;
    p.date = "01-05-27";
    p.board = {21, 1, 100 + place};
    p.bbs = bbs;
    return p;
  }

  static league_packet list_of (std::vector<league_player> players, std::vector<league_board> boards,
                                const std::string &name = "Rolvan League")
  {
    league_packet list;
    list.kind = league_kind::list;
    list.league = name;
    list.from = {21, 1, 100};
    list.bbs = "Hub BBS";
    list.week_of = "2027-01-04";
    list.sequence = 7;
    list.players = std::move (players);
    list.boards = std::move (boards);
    return list;
  }

  // The caller's lines, without ANSI sequences and the form feed.
  static std::vector<std::string> caller_lines ()
  {
    std::string text = sent_text ();
    std::erase (text, '\f');
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size ();) {
      std::size_t end = text.find ("\r\n", at);
      if (end == std::string::npos)
        end = text.size ();
      lines.push_back (text.substr (at, end - at));
      at = end + 2;
    }
    return lines;
  }
};

TEST_F (league_screen, the_list_with_boards_and_leaders)
{
  write_list (list_of ({player (1, "ACE", 1234567, "Hub BBS"), player (2, "JANE DOE", 900, "Member BBS")},
                       {{{21, 1, 100}, "Hub BBS", "ACE", 1234567},
                        {{21, 1, 101}, "Member BBS", "JANE DOE", 900},
                        {{21, 1, 102}, "Quiet BBS", "", 0}}));
  show_league_standings ();
  EXPECT_EQ (sent_text (),
             "\f"
             "               League Rolvan League top ten for the week of 2027-01-04:\r\n"
             "              Name:     Board:      Score:\r\n"
             "           1. ACE       Hub BBS     $1,234,567\r\n"
             "           2. JANE DOE  Member BBS  $900\r\n"
             "\r\n"
             "               Each board's leader this week:\r\n"
             "          Hub BBS: ACE $1,234,567\r\n"
             "          Member BBS: JANE DOE $900\r\n"
             "          Quiet BBS: nobody yet\r\n"
             "\r\n");
  // The top-scores screen's colours: heading green, column line cyan, the
  // place yellow, names red, "$" yellow, money magenta.
  const struct {
    int x, y, attr;
  } cells[] = {
    {16, 1, 10}, {15, 2, 11}, {12, 3, 14}, {15, 3, 12}, {25, 3, 15}, {37, 3, 14},
    {38, 3, 13}, {16, 6, 10}, {11, 7, 15}, {20, 7, 12}, {24, 7, 14}, {25, 7, 13},
  };
  for (const auto &c : cells)
    EXPECT_EQ (crt_attr_at (c.x, c.y), c.attr) << c.x << "," << c.y;
}

// Names and boards of other boards, hostile and at their caps: escape
// sequences and control characters reach the caller as dots, long texts
// are cut where their column ends, and no line passes column 79.
TEST_F (league_screen, hostile_and_long_texts_stay_dots_within_79_columns)
{
  const std::string evil = "\x1b]0;owned\x07\x1b[2JEVIL";
  const std::string evil_shown = ".]0;owned..[2JEVIL";
  const std::string bbs = "Bad\x1b[31m\r\nBBS\x7f" + std::string (56, 'b');
  const std::string long_name (35, 'N');
  write_list (list_of ({player (1, evil, 2147483647, bbs), player (2, "CR\r\nLF\t", -2147483647 - 1, "x"),
                        player (10, long_name, 0, std::string (70, 'B'))},
                       {{{21, 1, 101}, bbs, evil, 5}, {{21, 1, 102}, std::string (70, 'B'), long_name, -2147483647 - 1}},
                       std::string (31, 'L') + "\x1b[5m" + "\x07" + "LLL"));
  show_league_standings ();

  const std::string &sent = fake_port.sent;
  for (const std::string raw : {"\x1b]", "\x07", "\x1b[2J", "Bad\x1b", "\x1b[5m\x07", "\r\nLF", "\x7f", "\t"})
    EXPECT_EQ (sent.find (raw), std::string::npos) << testing::PrintToString (raw);
  const std::vector<std::string> lines = caller_lines ();
  for (const std::string &line : lines)
    EXPECT_LE (line.size (), 79u) << line;
  ASSERT_GE (lines.size (), 9u);
  // The league's name cut to what the heading leaves of 79 columns.
  EXPECT_EQ (lines[0], "               League " + std::string (21, 'L') + " top ten for the week of 2027-01-04:");
  // Names padded to the longest (35), the board cut to what the widest money
  // leaves, the money whole.
  EXPECT_EQ (lines[2], "           1. " + evil_shown + std::string (17, ' ') + "  Bad.[31m..B  $2,147,483,647");
  EXPECT_EQ (lines[3], "           2. CR..LF." + std::string (28, ' ') + "  x" + std::string (12, ' ') + "$-2,147,483,648");
  EXPECT_EQ (lines[4], "          10. " + long_name + "  " + std::string (11, 'B') + "  $0");
  EXPECT_THAT (lines[7], ::testing::StartsWith ("          Bad.[31m..BBS.bbb"));
  EXPECT_THAT (lines[7], ::testing::EndsWith (": " + evil_shown + " $5"));
  EXPECT_EQ (lines[8], "          " + std::string (16, 'B') + ": " + long_name + " $-2,147,483,648");
}

TEST_F (league_screen, before_the_first_list_one_line_says_so)
{
  show_league_standings ();
  EXPECT_EQ (sent_text (), "\f               No league standings have come from the hub yet.\r\n");
}

}  // namespace
