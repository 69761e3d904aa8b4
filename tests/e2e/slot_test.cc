// The slot machine played locally on the sysop's console: the title, the
// machine's picture cell by cell, bets and their results against the money
// panel, the commands at the machine, the instructions and the odds chart,
// the league screen with LEAGUE, and the end of play when money or turns
// run out.
#include "tests/e2e/harness.h"

#include <csignal>
#include <memory>
#include <regex>

#include <gtest/gtest.h>

#include "tests/game/play_screen_picture.h"

namespace e2e {
namespace {

// The places the panel and the prompt write over the picture.
bool panel_place (int row, int col)
{
  return (row == 5 && col >= 33 && col <= 47) || (row == 12 && col >= 22 && col <= 57) ||
         (row == 13 && col >= 22 && col <= 57) ||
         (row == 18 && ((col >= 7 && col <= 24) || col >= 57)) ||
         (row == 22 && ((col >= 21 && col <= 43) || col >= 59));
}

// The amount after "$" in a text such as "You Won: $ 1,000", commas removed.
long amount_in (const std::string &text)
{
  std::smatch m;
  std::string digits;
  if (std::regex_search (text, m, std::regex ("\\$ ?([0-9,]+)")))
    for (char c : m[1].str ())
      if (c != ',')
        digits += c;
  return digits.empty () ? -1 : std::stol (digits);
}

class slot_play : public testing::Test {
protected:
  temp_dir_t dir;
  std::unique_ptr<program_t> door;

  // Starts /L in the demo directory (with a control file of its own when
  // given) and goes on to the main menu.
  void to_menu (const char *ctl = nullptr)
  {
    dir.copy_demo ();
    if (ctl)
      dir.write ("ROLVAN1.CTL", ctl);
    launch_t how;
    how.args = {"/L"};
    door = std::make_unique<program_t> (dir, how);
    ASSERT_TRUE (door->wait_for_text (console, "Local Logon")) << door->dump (console);
    ASSERT_TRUE (door->wait_for_text (console, ">")) << door->dump (console);
    door->type (console, "mary smith\r");
    ASSERT_TRUE (door->wait_for_text (console, "PROGRAMMED BY:  Rolvan Developers")) << door->dump (console);
    ASSERT_TRUE (door->wait_for_text (console, "Press ENTER:")) << door->dump (console);
    door->key (console, key_t::enter);
    ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection:")) << door->dump (console);
  }

  // Starts /L in the directory as it stands and logs Mary Smith on, up to
  // the title's "Press ENTER:".
  void log_on ()
  {
    launch_t how;
    how.args = {"/L"};
    door = std::make_unique<program_t> (dir, how);
    ASSERT_TRUE (door->wait_for_text (console, ">")) << door->dump (console);
    door->type (console, "mary smith\r");
    ASSERT_TRUE (door->wait_for_text (console, "Press ENTER:")) << door->dump (console);
  }

  // Chooses P at the menu (past the new player's greeting).
  void to_machine ()
  {
    door->type (console, "p");
    ASSERT_TRUE (door->wait_for_text (console, "to last you until next monday.")) << door->dump (console);
    door->key (console, key_t::enter);
    ASSERT_TRUE (wait_for_prompt ()) << door->dump (console);
  }

  // Types a bet or command and waits for the prompt to come back.
  void enter (const std::string &text)
  {
    door->type (console, text + "\r");
  }

  bool wait_for_prompt ()
  {
    return door->wait_for (console, [] (const screen_t &s) {
      return s.text_at (12, 23, 21) == "Your Bet (0=Quit): $ " && s.cursor_row == 12 && s.cursor_col == 44;
    });
  }

  // Waits until spin n (counted from 1) has been settled: the turn counter
  // has moved on and the prompt is back, or play has stopped.
  bool wait_for_spin (int n)
  {
    std::string turn = "Turn " + std::to_string (n + 1) + " of ";
    return door->wait_for (console, [turn] (const screen_t &s) {
      bool prompt = s.text_at (12, 23, 21) == "Your Bet (0=Quit): $ " && s.cursor_row == 12 &&
                    s.cursor_col == 44;
      bool stopped = s.text_at (12, 23, 25) == "Press ENTER to continue: " && s.cursor_col == 48;
      return (prompt && s.text_at (5, 33, turn.size ()) == turn) || stopped;
    });
  }

  // Waits until the status line's clock has moved on: the console's screen
  // has then been brought up to date completely at least once since.
  bool settle ()
  {
    std::string clock = door->screen (console).text_at (25, 60, 21);
    return door->wait_for (console, [clock] (const screen_t &s) {
      return s.text_at (25, 60, 21) != clock;
    }, 5);
  }

  std::string window (const screen_t &s, int reel) const
  {
    return s.text_at (9, 9 * reel + 9, 8);
  }
};


// The screen rows 1-22 hold the picture: characters and colours.
TEST_F (slot_play, machine_picture_after_p)
{
  to_menu ();
  to_machine ();
  ASSERT_TRUE (settle ());
  screen_t s = door->screen (console);
  bool listed[23][81] = {};
  for (const auto &c : play_screen_picture::picture ("=On ")) {
    for (std::size_t i = 0; i < c.text.size (); ++i) {
      int col = c.column + static_cast<int> (i);
      listed[c.row][col] = true;
      if (panel_place (c.row, col))
        continue;
      const cell_t &got = s.cell (c.row, col);
      uint8_t want = static_cast<uint8_t> (c.text[i]);
      EXPECT_EQ (got.unicode, cp437_to_unicode (want)) << "row " << c.row << " column " << col;
      if (want != ' ') {
        EXPECT_EQ (got.fg, c.foreground) << "row " << c.row << " column " << col;
        EXPECT_EQ (got.bg, c.background) << "row " << c.row << " column " << col;
      }
    }
  }
  for (int row = 1; row <= 22; ++row)
    for (int col = 1; col <= 80; ++col)
      if (!listed[row][col] && !panel_place (row, col)) {
        EXPECT_EQ (s.cell (row, col).unicode, U' ') << "row " << row << " column " << col;
      }
  EXPECT_EQ (s.text_at (5, 33, 15), "Turn 1 of 20   ");
  EXPECT_EQ (s.text_at (18, 58, 7), "500,000");
  EXPECT_EQ (s.text_at (18, 8, 2), "0 ");
  EXPECT_EQ (s.text_at (22, 22, 2), "0 ");
  EXPECT_EQ (s.text_at (22, 60, 1), "0");
  for (int r = 1; r <= 5; ++r)
    EXPECT_EQ (window (s, r), "        ");
  if (HasFailure ())
    ADD_FAILURE () << door->dump (console);
}

// A bet typed as 1000 comes back as 1,000; the result and the panel agree.
TEST_F (slot_play, bet_result_and_money_panel)
{
  to_menu ();
  to_machine ();
  long bankroll = 500000, winnings = 0, losses = 0;
  for (int spin = 1; spin <= 3; ++spin) {
    enter ("1000");
    ASSERT_TRUE (wait_for_spin (spin)) << door->dump (console);
    ASSERT_TRUE (settle ());
    screen_t s = door->screen (console);
    EXPECT_EQ (s.text_at (12, 44, 5), "     ");  // cleared for the next bet
    std::string result = s.text_at (13, 23, 34);
    long amount = amount_in (result);
    if (result.find ("      You lost: $ ") == 0) {
      EXPECT_EQ (amount, 1000) << result;
      bankroll -= 1000;
      losses += 1000;
    } else {
      ASSERT_EQ (result.find ("       You Won: $ "), 0u) << door->dump (console);
      EXPECT_EQ (amount % 1000, 0) << result;
      bankroll += amount;
      winnings += amount;
    }
    EXPECT_EQ (amount_in ("$" + s.text_at (18, 58, 22)), bankroll) << door->dump (console);
    EXPECT_EQ (amount_in ("$" + s.text_at (22, 22, 20)), winnings) << door->dump (console);
    EXPECT_EQ (amount_in ("$" + s.text_at (22, 60, 20)), losses) << door->dump (console);
    EXPECT_EQ (s.text_at (18, 8, 5), "1,000");
    for (int r = 1; r <= 5; ++r)
      EXPECT_NE (window (s, r), "        ");
  }
  EXPECT_TRUE (door->seen (console, "1,000")) << door->dump (console);
  enter ("0");
  ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection:")) << door->dump (console);
  EXPECT_TRUE (door->screen (console).contains ("$" + [] (long n) {
    std::string t = std::to_string (n), r;
    for (std::size_t i = 0; i < t.size (); ++i) {
      if (i > 0 && (t.size () - i) % 3 == 0)
        r += ',';
      r += t[i];
    }
    return r;
  } (bankroll))) << door->dump (console);
}

// S shows "=Off" and "=On "; R redraws with empty windows; O shows the odds
// chart and comes back with the last symbols; 0 leaves to the menu.
TEST_F (slot_play, commands_at_the_machine)
{
  to_menu ();
  to_machine ();
  enter ("s");
  ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) { return s.text_at (21, 34, 4) == "=Off"; }))
    << door->dump (console);
  enter ("S");
  ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) { return s.text_at (21, 34, 4) == "=On "; }))
    << door->dump (console);

  enter ("500");
  ASSERT_TRUE (wait_for_spin (1)) << door->dump (console);
  ASSERT_TRUE (settle ());
  screen_t spun = door->screen (console);
  std::string symbols[6];
  for (int r = 1; r <= 5; ++r)
    symbols[r] = window (spun, r);

  enter ("o");
  ASSERT_TRUE (door->wait_for_text (console, "Odds Chart for Rolvan Slot Machine")) << door->dump (console);
  ASSERT_TRUE (door->wait_for (console, [] (const screen_t &s) {
    return s.row_text (21) == "Press ENTER:" && s.cursor_row == 21;
  })) << door->dump (console);
  ASSERT_TRUE (settle ());
  screen_t chart = door->screen (console);
  const char *chart_rows[] = {
    "                       Odds Chart for Rolvan Slot Machine",
    "  Roll               Pays                 Roll               Pays",
    "------ ------ ------ ------ ------ -1   ------ ------ ------ ------ ------ -1",
    "Cherry ------ ------ ------ ------ 2    ------ ------ ------ ------ Cherry 2",
    "Cherry Cherry ------ ------ ------ 4    ------ ------ ------ Cherry Cherry 4",
    "Cherry Cherry Cherry ------ ------ 6    ------ ------ Cherry Cherry Cherry 6",
    "Cherry Cherry Cherry Cherry ------ 8    ------ Cherry Cherry Cherry Cherry 8",
    "Cherry Cherry Cherry Cherry Cherry 10",
    "Lemon  Lemon  ------ ------ ------ 2    ------ ------ ------ Lemon  Lemon  2",
    "Lemon  Lemon  Lemon  ------ ------ 5    ------ ------ Lemon  Lemon  Lemon  5",
    "Lemon  Lemon  Lemon  Lemon  ------ 10   ------ Lemon  Lemon  Lemon  Lemon  10",
    "Lemon  Lemon  Lemon  Lemon  Lemon  20",
    "Orange Orange Orange ------ ------ 10   Orange Orange Orange Orange ------ 20",
    "Orange Orange Orange Orange Orange 30",
    " Plum   Plum   Plum   Plum  ------ 30    Plum   Plum   Plum   Plum   Plum  40",
    " Bell   Bell   Bell   Bell   Bell  50",
    "anyBAR anyBAR anyBAR anyBAR anyBAR 20   -BAR-  -BAR-  -BAR-  -BAR-  -BAR-  60",
    "=BAR=  =BAR=  =BAR=  =BAR=  =BAR=  70   ≡BAR≡  ≡BAR≡  ≡BAR≡  ≡BAR≡  ≡BAR≡  80",
    "",
    "JACKPOT!!    7 7 7  7 7 7  7 7 7  7 7 7  7 7 7    JACKPOT!!  100 to 1",
    "Press ENTER:",
  };
  for (int r = 0; r < 21; ++r)
    EXPECT_EQ (chart.row_text (r + 1), chart_rows[r]) << "row " << r + 1;
  EXPECT_EQ (chart.cell (4, 1).fg, 12);
  EXPECT_EQ (chart.cell (4, 36).fg, 10);
  EXPECT_EQ (chart.cell (20, 14).fg, 4);
  door->key (console, key_t::enter);
  ASSERT_TRUE (wait_for_prompt ()) << door->dump (console);
  ASSERT_TRUE (settle ());
  screen_t back = door->screen (console);
  for (int r = 1; r <= 5; ++r)
    EXPECT_EQ (window (back, r), symbols[r]) << "reel " << r;

  enter ("r");
  ASSERT_TRUE (door->wait_for (console, [this] (const screen_t &s) {
    for (int r = 1; r <= 5; ++r)
      if (window (s, r) != "        ")
        return false;
    return s.text_at (12, 23, 21) == "Your Bet (0=Quit): $ ";
  })) << door->dump (console);

  enter ("0");
  ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection:")) << door->dump (console);
  EXPECT_TRUE (door->screen (console).contains ("You have 19 turns left today") ||
               door->screen (console).contains ("You have 20 turns left today"));
}

// I shows the instructions; with no slotsh file at all, the missing-file
// message and "Press ENTER: ".
TEST_F (slot_play, instructions_and_their_missing_file)
{
  to_menu ();
  door->type (console, "i");
  ASSERT_TRUE (door->wait_for_text (console, "ROLVAN SLOTS - how to play")) << door->dump (console);
  EXPECT_TRUE (door->wait_for_text (console, "Press ENTER:")) << door->dump (console);
  door->key (console, key_t::enter);
  ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection:")) << door->dump (console);
  door->signal (SIGTERM);
  door->wait_exit ();

  for (const char *f : {"slotsh", "slotsh.ASC", "slotsh.ANS"})
    dir.remove (f);
  ASSERT_NO_FATAL_FAILURE (log_on ());
  door->key (console, key_t::enter);
  ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection:")) << door->dump (console);
  to_machine ();
  enter ("i");
  ASSERT_TRUE (door->wait_for_text (console, "File slotsh missing - please inform sysop")) << door->dump (console);
  ASSERT_TRUE (door->wait_for_text (console, "Press ENTER:")) << door->dump (console);
  screen_t s = door->screen (console);
  int row = s.find_row ("File slotsh missing - please inform sysop");
  EXPECT_EQ (s.text_at (row + 1, 1, 13), "Press ENTER: ");
  door->key (console, key_t::enter);
  ASSERT_TRUE (wait_for_prompt ()) << door->dump (console);
}

// With LEAGUE the menu offers L below Q, and L shows the league list kept in
// league/ (another board's escape sequences as dots) until ENTER; without
// LEAGUE there is no such line and L does nothing.
TEST_F (slot_play, league_standings_only_with_league)
{
  temp_dir_t mailer;
  mailer.write ("outbound/x", "");
  mailer.write ("inbound/x", "");
  dir.copy_demo ();
  const std::string demo = *dir.read ("ROLVAN1.CTL");
  dir.write ("league/list.rvs",
             "ROLVAN-LEAGUE 1\nkind list\nleague Rolvan%20League\nfrom 21:1/100\nbbs Hub%20BBS\n"
             "week_of 2027-01-04\nsequence 3\n"
             "player 1 5000 01-05-27 21:1/100 HUB%20ACE Hub%20BBS\n"
             "player 2 900 01-05-27 21:1/101 %1B[2J%1B]0;x%07EVIL Member%20BBS\n"
             "board 21:1/100 5000 Hub%20BBS HUB%20ACE\nboard 21:1/101 900 Member%20BBS %1B[2J%1B]0;x%07EVIL\n"
             "hmac " + std::string (64, '0') + "\n");
  ASSERT_NO_FATAL_FAILURE (to_menu ((demo + "LEAGUE Rolvan League\r\nLEAGUEADDR 21:1/101\r\n"
                                     "LEAGUEHUB 21:1/100\r\nLEAGUEKEY 21:1/100 secret\r\nLEAGUEOUT "
                                     + mailer.path ("outbound") + "\r\nLEAGUEIN " + mailer.path ("inbound")
                                     + "\r\n").c_str ()));
  screen_t menu = door->screen (console);
  const int quit = menu.find_row ("[Q]uit Slots.");
  ASSERT_NE (quit, 0) << door->dump (console);
  EXPECT_EQ (menu.colour_runs (quit + 1), "                   {15}[{12}L{15}]{11}eague Standings.");
  door->type (console, "l");
  ASSERT_TRUE (door->wait_for_text (console, "Press ENTER:")) << door->dump (console);
  screen_t league = door->screen (console);
  EXPECT_EQ (league.row_text (1), "               League Rolvan League top ten for the week of 2027-01-04:");
  EXPECT_NE (league.find_row ("           1. HUB ACE         Hub BBS     $5,000"), 0) << door->dump (console);
  EXPECT_NE (league.find_row ("           2. .[2J.]0;x.EVIL  Member BBS  $900"), 0) << door->dump (console);
  EXPECT_NE (league.find_row ("          Member BBS: .[2J.]0;x.EVIL $900"), 0) << door->dump (console);
  door->key (console, key_t::enter);
  ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection:")) << door->dump (console);
  door->signal (SIGTERM);
  door->wait_exit ();

  dir.write ("ROLVAN1.CTL", demo);
  ASSERT_NO_FATAL_FAILURE (log_on ());
  door->key (console, key_t::enter);
  ASSERT_TRUE (door->wait_for_text (console, "Please enter your selection:")) << door->dump (console);
  EXPECT_FALSE (door->screen (console).contains ("eague")) << door->dump (console);
  door->type (console, "l");
  door->type (console, "i");
  ASSERT_TRUE (door->wait_for_text (console, "ROLVAN SLOTS - how to play")) << door->dump (console);
  EXPECT_FALSE (door->seen (console, "League Rolvan League")) << door->dump (console);
}

// Money used up: the Press ENTER to continue stop, then the menu quits by
// itself with the two questions.
TEST_F (slot_play, money_used_up_ends_play_and_the_menu_quits)
{
  to_menu ("SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\nBBSTYPE LOCAL\r\n"
           "BBSPATH \r\nTURNS 3\r\nMONEY 100\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\n");
  to_machine ();
  ASSERT_TRUE (settle ());
  for (int spin = 0; spin < 500; ++spin) {
    screen_t s = door->screen (console);
    if (s.text_at (12, 23, 25) == "Press ENTER to continue: ")
      break;
    long bankroll = amount_in ("$" + s.text_at (18, 58, 22));
    ASSERT_GT (bankroll, 0) << door->dump (console);
    enter (std::to_string (bankroll));
    ASSERT_TRUE (wait_for_spin (spin + 1)) << door->dump (console);
    ASSERT_TRUE (settle ());
  }
  screen_t s = door->screen (console);
  ASSERT_EQ (s.text_at (12, 23, 25), "Press ENTER to continue: ") << door->dump (console);
  EXPECT_TRUE (s.text_at (5, 33, 14) == "Your Broke !!!" || s.text_at (5, 33, 14) == "No Turns Left!")
    << door->dump (console);
  door->key (console, key_t::enter);
  ASSERT_TRUE (door->wait_for_text (console, "View Top Scores for this week [Y/n]?")) << door->dump (console);
  door->type (console, "n");
  ASSERT_TRUE (door->wait_for_text (console, "View Weekly Top Winners [Y/n]?")) << door->dump (console);
  door->type (console, "n");
  ASSERT_TRUE (door->wait_for_text (console, "Press ENTER to return to Rolvan Demo BBS")) << door->dump (console);
  door->key (console, key_t::enter);
  EXPECT_EQ (door->wait_exit (), exit_t::code (0));
}

// A caller on COM1 whose DORINFO level 1 means ANSI colour with COLOR1, or
// level 0 a plain terminal.
class slot_caller : public testing::Test {
protected:
  temp_dir_t dir;
  std::unique_ptr<program_t> door;

  void start (int level)
  {
    dir.copy_demo ();
    dir.write ("ROLVAN1.CTL", "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\n"
                              "BBSTYPE RBBS\r\nTURNS 20\r\nMONEY 500000\r\nCOLOR1\r\n");
    dir.write ("DORINFO1.DEF", "Rolvan Demo BBS\r\nDANA\r\nWHITLOCK\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\n"
                               "MARY\r\nSMITH\r\nSpringfield\r\n" + std::to_string (level) +
                               "\r\n10\r\n60\r\n");
    launch_t how;
    how.args = {"1"};
    how.line = line_t::pty;
    door = std::make_unique<program_t> (dir, how);
    ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
    door->type (caller, "\r");
    ASSERT_TRUE (door->wait_for_text (caller, "Please enter your selection")) << door->dump (caller);
    door->type (caller, "p");
    ASSERT_TRUE (door->wait_for_text (caller, "Press ENTER")) << door->dump (caller);
    door->type (caller, "\r");
  }
};

// The caller sees the same picture, the light red on magenta, and the bet
// typed as 1000 shown back as 1,000 at row 12, column 44.
TEST_F (slot_caller, ansi_caller_sees_the_machine_and_the_bet_echo)
{
  start (1);
  ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &s) {
    return s.text_at (12, 23, 21) == "Your Bet (0=Quit): $ " && s.cursor_col == 44;
  })) << door->dump (caller);
  ASSERT_TRUE (door->wait_for_text (caller, "Turn 1 of 20")) << door->dump (caller);
  screen_t s = door->screen (caller);
  for (const auto &c : play_screen_picture::picture ("=On "))
    for (std::size_t i = 0; i < c.text.size (); ++i) {
      int col = c.column + static_cast<int> (i);
      if (panel_place (c.row, col))
        continue;
      uint8_t want = static_cast<uint8_t> (c.text[i]);
      EXPECT_EQ (s.cell (c.row, col).unicode, cp437_to_unicode (want)) << "row " << c.row << " column " << col;
      if (want != ' ') {
        EXPECT_EQ (s.cell (c.row, col).fg, c.foreground) << "row " << c.row << " column " << col;
        EXPECT_EQ (s.cell (c.row, col).bg, c.background) << "row " << c.row << " column " << col;
      }
    }
  door->type (caller, "1000\r");
  EXPECT_TRUE (door->wait_for_bytes ("\x1b[12;44f\x1b[40m\x1b[1;31m1,000")) << door->dump (caller);
  EXPECT_TRUE (door->wait_for (caller, [] (const screen_t &t) {
    return t.text_at (18, 8, 5) == "1,000" && t.cursor_row == 12 && t.cursor_col == 44;
  })) << door->dump (caller);
  std::string result = door->screen (caller).text_at (13, 23, 34);
  EXPECT_TRUE (result.find ("You lost: $ 1,000") != std::string::npos ||
               result.find ("You Won: $ ") != std::string::npos) << result;
  if (result.find ("You Won") != std::string::npos)
    EXPECT_GE (door->bells (caller), 4);
  else
    EXPECT_EQ (door->bells (caller), 0);
  if (HasFailure ())
    ADD_FAILURE () << door->dump (caller);
}

// Below the ANSI level a spin scrolls: six blanks and five labels on one
// line, the result, then the panel lines.
TEST_F (slot_caller, plain_caller_gets_scrolling_lines)
{
  start (0);
  ASSERT_TRUE (door->wait_for_text (caller, "[Q]uit   [O]dds Chart   [I]nstructions   [S]ound=On"))
    << door->dump (caller);
  door->type (caller, "500\r");
  ASSERT_TRUE (door->wait_for_text (caller, "Your Last Bet Was: $500")) << door->dump (caller);
  ASSERT_TRUE (door->wait_for (caller, [] (const screen_t &t) {
    return t.row_text (t.cursor_row).find ("Your Bet (0=Quit): $") != std::string::npos;
  })) << door->dump (caller);
  screen_t s = door->screen (caller);
  int last = s.find_row ("Your Last Bet Was: $500");
  ASSERT_GT (last, 6) << door->dump (caller);
  std::regex labels ("^      ( Cherry | Lemon  | Orange |  Plum  |  Bell  | -BAR-  | =BAR=  | ≡BAR≡  | 7 7 7  ){5}$");
  int spin_row = 0;
  for (int r = 1; r < last; ++r)
    if (std::regex_match (s.text_at (r, 1, 46), labels))
      spin_row = r;
  ASSERT_GT (spin_row, 0) << door->dump (caller);
  EXPECT_TRUE (s.row_text (spin_row + 1).find ("You lost: $ 500") != std::string::npos ||
               s.row_text (spin_row + 1).find ("You Won: $ ") != std::string::npos)
    << door->dump (caller);
  EXPECT_NE (s.row_text (last - 1).find ("Total Winnings: $"), std::string::npos) << door->dump (caller);
  EXPECT_NE (s.row_text (last - 1).find ("Your Score: $"), std::string::npos);
  EXPECT_NE (s.row_text (last).find ("Total Losses: $"), std::string::npos);
  EXPECT_EQ (door->caller_bytes ().find ("\x1b[12;23f"), std::string::npos);
}

// The title screen: the greeting, the version in its gap and the credits.
TEST_F (slot_play, title_screen)
{
  dir.copy_demo ();
  ASSERT_NO_FATAL_FAILURE (log_on ());
  screen_t s = door->screen (console);
  EXPECT_EQ (s.row_text (2), "                        W  E  L  C  O  M  E       T  O");
  EXPECT_EQ (s.text_at (7, 35, 10), "   v2.3   ");
  EXPECT_EQ (s.cell (7, 38).fg, 12);
  EXPECT_EQ (s.row_text (19), "                        PROGRAMMED BY:  Rolvan Developers");
  EXPECT_EQ (s.row_text (20), "                              ANSI BY:  Rolvan Developers");
  EXPECT_EQ (s.cell (19, 25).fg, 8);
  EXPECT_EQ (s.row_text (17), cp437_to_utf8 ("                    \xC8\xCD\xCD\xCD\xCD\xCD\xBC  "
                                             "\xC8\xCD\xCD\xCD\xCD\xCD\xBC \xC8\xCD\xCD\xCD\xCD\xBC   "
                                             "\xC8\xCD\xBC   \xC8\xCD\xCD\xCD\xCD\xCD\xBC"));
  EXPECT_EQ (s.row_text (22), "Press ENTER:");
  EXPECT_EQ (s.cursor_row, 22);
  EXPECT_EQ (s.cursor_col, 14);
}

}  // namespace
}  // namespace e2e
