// The fixed screens and the menu: the title and the odds chart as the caller
// receives them, the main menu's rows, and the menu loop with its quit path.
#include <gtest/gtest.h>

#include <string>

#include "door/door_state.h"
#include "game/game_output.h"
#include "game/main_menu.h"
#include "game/player_visit.h"
#include "game/title.h"
#include "platform/crt.h"
#include "tests/game/game_fixture.h"

namespace {

class screens : public game_fixture {
 protected:
  // True when the caller received a cursor placement.
  static bool cursor_moved ()
  {
    const std::string &s = fake_port.sent;
    for (std::size_t p = s.find ("\x1b["); p != std::string::npos; p = s.find ("\x1b[", p + 1))
      if (s[s.find_first_not_of ("0123456789;", p + 2)] != 'm')
        return true;
    return false;
  }
};

TEST_F (screens, odds_chart_lines_exactly)
{
  const std::string tb = "\xF0" "BAR\xF0  ";
  const std::string want =
    "\x0c"
    "                       Odds Chart for Rolvan Slot Machine\r\n"
    "  Roll               Pays                 Roll               Pays\r\n"
    "------ ------ ------ ------ ------ -1   ------ ------ ------ ------ ------ -1\r\n"
    "Cherry ------ ------ ------ ------ 2    ------ ------ ------ ------ Cherry 2\r\n"
    "Cherry Cherry ------ ------ ------ 4    ------ ------ ------ Cherry Cherry 4\r\n"
    "Cherry Cherry Cherry ------ ------ 6    ------ ------ Cherry Cherry Cherry 6\r\n"
    "Cherry Cherry Cherry Cherry ------ 8    ------ Cherry Cherry Cherry Cherry 8\r\n"
    "Cherry Cherry Cherry Cherry Cherry 10\r\n"
    "Lemon  Lemon  ------ ------ ------ 2    ------ ------ ------ Lemon  Lemon  2\r\n"
    "Lemon  Lemon  Lemon  ------ ------ 5    ------ ------ Lemon  Lemon  Lemon  5\r\n"
    "Lemon  Lemon  Lemon  Lemon  ------ 10   ------ Lemon  Lemon  Lemon  Lemon  10\r\n"
    "Lemon  Lemon  Lemon  Lemon  Lemon  20\r\n"
    "Orange Orange Orange ------ ------ 10   Orange Orange Orange Orange ------ 20\r\n"
    "Orange Orange Orange Orange Orange 30\r\n"
    " Plum   Plum   Plum   Plum  ------ 30    Plum   Plum   Plum   Plum   Plum  40\r\n"
    " Bell   Bell   Bell   Bell   Bell  50\r\n"
    "anyBAR anyBAR anyBAR anyBAR anyBAR 20   -BAR-  -BAR-  -BAR-  -BAR-  -BAR-  60\r\n"
    "=BAR=  =BAR=  =BAR=  =BAR=  =BAR=  70   " + tb + tb + tb + tb + tb + "80\r\n"
    "\r\n"
    "JACKPOT!!    7 7 7  7 7 7  7 7 7  7 7 7  7 7 7    JACKPOT!!  100 to 1\r\n";
  for (int graphics : {0, 3}) {
    door_state.graphics = static_cast<uint8_t> (graphics);
    fake_port.sent.clear ();
    show_odds_chart ();
    EXPECT_EQ (sent_text (), want) << graphics;
    EXPECT_FALSE (cursor_moved ());
  }
  // Patterns in their symbol's colour, pays in light green, sevens in red.
  EXPECT_EQ (crt_attr_at (1, 4), 12);
  EXPECT_EQ (crt_attr_at (36, 4), 10);
  EXPECT_EQ (crt_attr_at (1, 9), 14);
  EXPECT_EQ (crt_attr_at (1, 13), 6);
  EXPECT_EQ (crt_attr_at (2, 15), 13);
  EXPECT_EQ (crt_attr_at (14, 20), 4);
  EXPECT_EQ (crt_attr_at (62, 20), 10);
}

TEST_F (screens, title_rows)
{
  run.version_text = "v2.3";
  for (int graphics : {0, 3}) {
    door_state.graphics = static_cast<uint8_t> (graphics);
    fake_port.sent.clear ();
    show_title ();
    EXPECT_FALSE (cursor_moved ());
    EXPECT_EQ (row_text (2).substr (0, 55), "                        W  E  L  C  O  M  E       T  O ");
    EXPECT_EQ (crt_attr_at (25, 2), 11);
    EXPECT_EQ (crt_attr_at (51, 2), 4);
    EXPECT_EQ (crt_attr_at (54, 2), 3);
    EXPECT_EQ (row_text (7).substr (34, 10), "   v2.3   ");
    EXPECT_EQ (crt_attr_at (38, 7), 12);
    EXPECT_EQ (row_text (19).substr (0, 58), "                        PROGRAMMED BY:  Rolvan Developers ");
    EXPECT_EQ (row_text (20).substr (0, 58), "                              ANSI BY:  Rolvan Developers ");
    EXPECT_EQ (crt_attr_at (25, 19), 8);
    EXPECT_EQ (crt_where_y (), 22);
    EXPECT_EQ (crt_where_x (), 1);
    // The block letters start at column 30 on rows 5-9, shadow alone on row 10.
    for (int y = 5; y <= 9; ++y) {
      bool letter = false;
      for (int x = 30; x <= 79; ++x)
        letter = letter || crt_char_at (x, y) == 219;
      EXPECT_TRUE (letter) << y;
      for (int x = 1; x < 30; ++x)
        EXPECT_EQ (crt_char_at (x, y), ' ') << x << "," << y;
    }
    for (int x = 1; x <= 80; ++x) {
      uint8_t c = crt_char_at (x, 10);
      EXPECT_TRUE (c == ' ' || c == 200 || c == 205 || c == 188 || c == 201 || c == 187 || c == 186)
        << x;
      if (c != ' ') {
        EXPECT_EQ (crt_attr_at (x, 10), 11) << x;
      }
    }
    // SLOTS: the bottom shadow row exactly.
    EXPECT_EQ (row_text (17).substr (20, 39),
               "\xC8\xCD\xCD\xCD\xCD\xCD\xBC  \xC8\xCD\xCD\xCD\xCD\xCD\xBC \xC8\xCD\xCD\xCD\xCD\xBC   "
               "\xC8\xCD\xBC   \xC8\xCD\xCD\xCD\xCD\xCD\xBC");
    EXPECT_EQ (row_text (12).substr (20, 40),
               "\xDB\xDB\xDE\xDB\xDB\xDB\xBB  \xDB\xDB\xBB     \xDB\xDE\xDB\xDB\xDB\xBB \xDB\xDD\xDB\xDB\xDB\xDB\xBB "
               "\xDB\xDB\xDE\xDB\xDB\xDB\xBB ");
    EXPECT_EQ (crt_attr_at (23, 12), 7 * 16 + 15);
  }
}

class menu : public game_fixture {
 protected:
  void SetUp () override
  {
    game_fixture::SetUp ();
    door_state.bbs_name = "Rolvan Demo BBS";
    play.bankroll = 500000;
    play.turns_remaining = play.turns_today = 20;
    create_data_files ();
  }
};

TEST_F (menu, main_menu_rows)
{
  const struct {
    int32_t bankroll;
    int16_t turns;
    const char *line;
  } cases[] = {
    {500000, 20, "                   You have 20 turns left today and $500,000"},
    {0, 20, "                   You have 0 turns left today and $0"},
    {1234, 0, "                   You have 0 turns left today and $1,234"},
  };
  for (const auto &c : cases) {
    play.bankroll = c.bankroll;
    play.turns_remaining = c.turns;
    main_menu ();
    EXPECT_EQ (row_text (7).substr (0, 56), "                 Welcome to the Rolvan Slots Main Menu  ");
    EXPECT_EQ (crt_attr_at (33, 7), 13);
    EXPECT_EQ (crt_attr_at (34, 7), 11);
    EXPECT_EQ (crt_attr_at (38, 7), 10);
    EXPECT_EQ (row_text (10).substr (0, 32), "                   [P]lay Slots.");
    EXPECT_EQ (row_text (15).substr (0, 32), "                   [Q]uit Slots.");
    EXPECT_EQ (crt_attr_at (21, 10), 12);
    EXPECT_EQ (row_text (17).substr (0, std::string (c.line).size ()), c.line);
    EXPECT_EQ (row_text (19).substr (0, 48), "                   Please enter your selection: ");
    EXPECT_EQ (crt_where_y (), 19);
    EXPECT_EQ (crt_where_x (), 49);
  }
}

// With LEAGUE the menu has one line more, right below [Q]uit Slots. in its
// colours; without, the menu is as it always was.
TEST_F (menu, league_line_below_quit_only_with_league)
{
  main_menu ();
  const std::string without = fake_port.sent;
  EXPECT_EQ (without.find ("eague"), std::string::npos);
  fake_port.sent.clear ();
  game_settings.league.name = "Rolvan League";
  main_menu ();
  const std::string with = fake_port.sent;

  // The Q line's bytes, its key and words those of L.
  const std::string quit = "uit Slots.\r\n";
  const std::size_t quit_end = without.find (quit) + quit.size ();
  const std::size_t quit_start = without.rfind ("\r\n", quit_end - quit.size ()) + 2;
  std::string league_line = without.substr (quit_start, quit_end - quit_start);
  league_line.replace (league_line.find ('Q'), 1, "L");
  league_line.replace (league_line.find ("uit Slots."), 10, "eague Standings.");
  EXPECT_EQ (with, without.substr (0, quit_end) + league_line + without.substr (quit_end));

  EXPECT_EQ (row_text (15).substr (0, 32), "                   [Q]uit Slots.");
  EXPECT_EQ (row_text (16).substr (0, 40), "                   [L]eague Standings.  ");
  EXPECT_EQ (crt_attr_at (20, 16), 15);
  EXPECT_EQ (crt_attr_at (21, 16), 12);
  EXPECT_EQ (crt_attr_at (23, 16), 11);
  EXPECT_EQ (row_text (18).substr (0, 26), "                   You hav");
  EXPECT_EQ (crt_where_y (), 20);
}

// L (and l) shows the league screen and waits for ENTER with LEAGUE; without
// it L is a key the menu does not know.
TEST_F (menu, l_shows_the_league_standings_only_with_league)
{
  for (const char *keys : {"lqnn\r", "Lqnn\r"}) {
    SCOPED_TRACE (keys);
    game_settings.league = league_settings ();
    fake_port.sent.clear ();
    fake_port.incoming = keys;
    door_state.end_reason = call_end::none;
    menu_loop ();
    const std::string unknown_key = fake_port.sent;
    fake_port.sent.clear ();
    fake_port.incoming = "xqnn\r";
    door_state.end_reason = call_end::none;
    menu_loop ();
    EXPECT_EQ (unknown_key, fake_port.sent);

    game_settings.league.name = "Rolvan League";
    fake_port.sent.clear ();
    fake_port.incoming = std::string (1, keys[0]) + "\rqnn\r";
    door_state.end_reason = call_end::none;
    menu_loop ();
    EXPECT_EQ (fake_port.incoming, "");
    EXPECT_NE (sent_text ().find ("\f               No league standings have come from the hub yet.\r\n"
                                  "Press ENTER: "),
               std::string::npos);
  }
}

TEST_F (menu, quit_path_answers)
{
  // Keys: anything else redraws the menu; n and N skip a screen, any other
  // answer (ENTER too) shows it; then the key that returns to the BBS.
  const struct {
    const char *keys;
  } cases[] = {{"xqnn\r"}, {"QNN\r"}, {"q\rn\r"}, {"qny\r"}, {"qyy "}};
  for (const auto &c : cases) {
    fake_port.sent.clear ();
    fake_port.incoming = c.keys;
    door_state.end_reason = call_end::none;
    menu_loop ();
    EXPECT_EQ (door_state.end_reason, call_end::quit);
    EXPECT_EQ (fake_port.incoming, "") << c.keys;
    std::string t = sent_text ();
    EXPECT_NE (t.find ("View Top Scores for this week [Y/n]?"), std::string::npos);
    EXPECT_NE (t.find ("View Weekly Top Winners [Y/n]?"), std::string::npos);
    EXPECT_EQ (t.substr (t.size () - 40), "Press ENTER to return to Rolvan Demo BBS");
  }
}

TEST_F (menu, p_with_no_turns_does_nothing)
{
  play.turns_remaining = 0;
  fake_port.incoming = "pqnn\r";
  menu_loop ();
  EXPECT_TRUE (door_state.more_on);  // the play screen was never drawn
  EXPECT_FALSE (run.has_played);
}

TEST_F (menu, new_player_greeted_at_every_visit_and_menu_quits_when_broke)
{
  run.new_player = true;
  fake_port.incoming = "p\r0\rP\r0\rqnn\r";
  menu_loop ();
  EXPECT_EQ (sent_count ("You have $"), 2);
  EXPECT_EQ (sent_count (" to last you until next monday."), 2);
  EXPECT_EQ (sent_count ("Play carefully and GOOD luck!"), 2);
  EXPECT_TRUE (run.has_played);
  EXPECT_FALSE (door_state.more_on);

  // After play the menu quits by itself once the money is gone.
  play.bankroll = 0;
  fake_port.sent.clear ();
  fake_port.incoming = "nn\r";
  menu_loop ();
  EXPECT_EQ (fake_port.incoming, "");
  std::string t = sent_text ();
  EXPECT_NE (t.find ("You have 0 turns left today and $0"), std::string::npos);
  EXPECT_NE (t.find ("View Top Scores for this week [Y/n]?"), std::string::npos);
}

TEST_F (menu, instructions_and_odds_pause_for_enter)
{
  fake_port.incoming = "i o qnn\r";
  menu_loop ();
  std::string t = sent_text ();
  EXPECT_NE (t.find ("File slotsh missing - please inform sysop\r\nPress ENTER: "), std::string::npos);
  EXPECT_NE (t.find ("100 to 1\r\nPress ENTER: "), std::string::npos);
}

}  // namespace
