// The play loop at the machine: bets and commands typed on the caller's
// line, the result of a spin with its WINNER display and bell, and the money
// panel, at the ANSI level and as plain scrolling text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "door/door_state.h"
#include "game/game_output.h"
#include "game/play_loop.h"
#include "game/play_screen.h"
#include "game/reels.h"
#include "platform/crt.h"
#include "platform/speaker.h"
#include "tests/game/game_fixture.h"

namespace {

enum { C = 1, L, O, P, B, S1, S2, S3, J };

const std::string winner = "-----WINNER-----WINNER-----WINNER-----";

class play_loop_test : public game_fixture {
 protected:
  void start (int32_t bankroll, int16_t turns)
  {
    play.bankroll = bankroll;
    play.turns_remaining = turns;
    play.turns_today = turns;
  }

  // Puts each reel at a stop that shows the given symbol.
  static void show (std::initializer_list<int> symbols)
  {
    int r = 1;
    for (int s : symbols) {
      reel_stop[r] = 0;
      for (int k = 1; k <= 25 && reel_stop[r] == 0; ++k)
        if (reel_symbol[r][k] == s)
          reel_stop[r] = k;
      ASSERT_NE (reel_stop[r], 0) << "reel " << r << " has no symbol " << s;
      ++r;
    }
  }

  static int multiplier_showing ()
  {
    return spin_multiplier (reel_symbol[1][reel_stop[1]], reel_symbol[2][reel_stop[2]],
                            reel_symbol[3][reel_stop[3]], reel_symbol[4][reel_stop[4]],
                            reel_symbol[5][reel_stop[5]]);
  }

  // The characters on the page at a row from a column.
  static std::string page_at (int y, int x, int n)
  {
    return row_text (y).substr (static_cast<std::size_t> (x - 1), static_cast<std::size_t> (n));
  }

  static bool windows_empty ()
  {
    for (int r = 1; r <= 5; ++r)
      if (page_at (9, 9 * r + 9, 8) != std::string (8, ' '))
        return false;
    return true;
  }

  static bool windows_show_last_spin ()
  {
    for (int r = 1; r <= 5; ++r)
      if (page_at (9, 9 * r + 9, 8) != reel_label[r][reel_stop[r]])
        return false;
    return true;
  }
};

TEST_F (play_loop_test, winner_cycles_and_bells_by_multiplier)
{
  const struct {
    std::initializer_list<int> symbols;
    int multiplier, cycles;
  } cases[] = {
    {{C, L, P, B, O}, 2, 2},      {{L, L, L, B, O}, 5, 5},
    {{C, C, C, C, C}, 10, 10},    {{S1, S2, S3, S1, S1}, 20, 20},
    {{P, P, P, P, B}, 30, 15},    {{B, B, B, B, B}, 50, 25},
    {{S1, S1, S1, S1, S1}, 60, 20}, {{S2, S2, S2, S2, S2}, 70, 24},
    {{S3, S3, S3, S3, S3}, 80, 27}, {{J, J, J, J, J}, 100, 34},
  };
  for (const auto &c : cases) {
    for (bool sound : {true, false}) {
      show (c.symbols);
      start (1000, 10);
      play.bet = 10;
      run.sound_on = sound;
      fake_port.sent.clear ();
      settle_spin ();
      EXPECT_EQ (multiplier, c.multiplier);
      EXPECT_EQ (sent_count (winner), 2 * c.cycles) << c.multiplier;
      EXPECT_EQ (sent_count ("\a"), sound ? 2 * c.cycles : 0) << c.multiplier;
      EXPECT_EQ (play.bankroll, 1000 + 10 * c.multiplier);
      EXPECT_NE (sent_text ().find ("       You Won: $ " + money_text (10 * c.multiplier) + "\r\n"),
                 std::string::npos);
      // The tray is back in place of the WINNER text.
      EXPECT_EQ (page_at (15, 21, 38), std::string (38, '\x9D'));
    }
  }
}

TEST_F (play_loop_test, local_win_pauses_per_half_cycle_and_rings_the_console)
{
  door_state.local_mode = true;
  show ({P, P, P, P, B});
  start (1000, 10);
  play.bet = 10;
  settle_spin ();
  long pauses = std::count (speaker_events ().begin (), speaker_events ().end (),
                            speaker_event {speaker_op::delay, 60});
  EXPECT_EQ (pauses, 30);
  EXPECT_EQ (fake_port.sent, "");
}

TEST_F (play_loop_test, loss_takes_the_bet_and_shows_it)
{
  show ({L, O, P, B, L});
  start (1000, 10);
  play.bet = 1000;
  settle_spin ();
  EXPECT_EQ (play.bankroll, 0);
  EXPECT_EQ (play.total_losses, 1000);
  EXPECT_EQ (page_at (13, 23, 24), "      You lost: $ 1,000 ");
  EXPECT_EQ (sent_count (winner), 0);
  EXPECT_EQ (sent_count ("\a"), 0);
}

TEST_F (play_loop_test, panel_values_at_the_ansi_level)
{
  const struct {
    int32_t bankroll;
    int16_t turns_remaining, turns_today;
    const char *turn_text;
  } cases[] = {
    {5000, 20, 20, "Turn 1 of 20  "},
    {5000, 3, 21, "Turn 19 of 21 "},
    {5000, 0, 20, "No Turns Left!"},
    {0, 4, 20, "Your Broke !!!"},
    {0, 0, 20, "Your Broke !!!"},
  };
  for (const auto &c : cases) {
    draw_play_screen ();
    start (c.bankroll, c.turns_remaining);
    play.turns_today = c.turns_today;
    play.total_winnings = 1234567;
    play.total_losses = 2500;
    play.last_bet = 1000;
    draw_status ();
    EXPECT_EQ (page_at (5, 33, 14), c.turn_text);
    EXPECT_EQ (page_at (18, 8, 5), "1,000");
    EXPECT_EQ (page_at (18, 58, money_text (c.bankroll).size ()), money_text (c.bankroll));
    EXPECT_EQ (page_at (22, 22, 9), "1,234,567");
    EXPECT_EQ (page_at (22, 60, 5), "2,500");
    if (c.bankroll == 0) {
      EXPECT_EQ (play.turns_remaining, 0);
    }
  }
}

TEST_F (play_loop_test, plain_spin_adds_the_labels_result_and_panel_lines)
{
  door_state.graphics = 1;
  start (5000, 20);
  fake_port.incoming = "500\r0\r";
  play_loop ();
  std::string labels;
  for (int r = 1; r <= 5; ++r)
    labels += reel_label[r][reel_stop[r]];
  int m = multiplier_showing ();
  std::string result = m == 0 ? "      You lost: $ 500\r\n"
                              : "       You Won: $ " + money_text (500L * m) + "\r\n";
  int32_t bankroll = m == 0 ? 4500 : 5000 + 500 * m;
  std::string turn = m == 0 ? "Turn 2 of 20\r\n" : "Turn 2 of 21\r\n";
  std::string prompt = std::string (19, ' ') + "Your Bet (0=Quit): $ ";
  std::string expected =
    prompt + "500\r\n" +
    "\r\n      " + labels + "\r\n" +
    result + (m == 0 ? "" : std::string (38, '\x9D')) +
    std::string (30, '.') + "\r\n\r\n" + turn +
    "Total Winnings: $" + money_text (m == 0 ? 0 : 500L * m) + std::string (22, ' ') +
    "Your Score: $" + money_text (bankroll) + "\r\n" +
    "Total Losses: $" + (m == 0 ? "500" : "0") + std::string (17, ' ') +
    "Your Last Bet Was: $500\r\n" +
    "[Q]uit   [O]dds Chart   [I]nstructions   [S]ound=On\r\n" +
    prompt + "0\r\n" + "\r\n";
  EXPECT_EQ (sent_text (), expected);
  EXPECT_EQ (play.bankroll, bankroll);
  EXPECT_EQ (play.last_bet, 500);
}

TEST_F (play_loop_test, commands_and_bets_at_the_ansi_level)
{
  draw_play_screen ();
  start (100000, 20);
  draw_status ();
  // ENTER alone before any spin, a bet above the bankroll, a bet that is no
  // number and a negative one: none of them spins.
  fake_port.incoming = "\r200000\rabc\r-5\r0\r";
  play_loop ();
  EXPECT_EQ (play.turns_remaining, 20);
  EXPECT_EQ (play.bankroll, 100000);
  EXPECT_TRUE (windows_empty ());

  // S twice: "=Off", then "=On " again.
  fake_port.incoming = "s\r";
  fake_port.incoming += "0\r";
  play_loop ();
  EXPECT_FALSE (run.sound_on);
  EXPECT_EQ (page_at (21, 34, 4), "=Off");
  fake_port.incoming = "S\r0\r";
  play_loop ();
  EXPECT_TRUE (run.sound_on);
  EXPECT_EQ (page_at (21, 34, 4), "=On ");

  // O before the first spin leaves the windows empty.
  fake_port.incoming = "O\r \r0\r";
  play_loop ();
  EXPECT_TRUE (windows_empty ());
  EXPECT_EQ (page_at (21, 34, 4), "=On ");

  // A bet typed as 1000 is shown back as 1,000; ENTER repeats it.
  fake_port.sent.clear ();
  fake_port.incoming = "1000\r\r0\r";
  play_loop ();
  EXPECT_EQ (sent_count ("\x1b[12;44f\x1b[40m\x1b[1;31m1,000"), 2);
  EXPECT_EQ (play.last_bet, 1000);
  EXPECT_EQ (play.turns_today - play.turns_remaining, 2);
  EXPECT_TRUE (windows_show_last_spin ());

  // O and I redraw with the last symbols; R with empty windows.
  fake_port.incoming = "o\r \r0\r";
  play_loop ();
  EXPECT_TRUE (windows_show_last_spin ());
  fake_port.incoming = "i\r \r0\r";
  play_loop ();
  EXPECT_TRUE (windows_show_last_spin ());
  EXPECT_NE (sent_text ().find ("File slotsh missing - please inform sysop\r\nPress ENTER: "),
             std::string::npos);
  fake_port.incoming = "r\r0\r";
  play_loop ();
  EXPECT_TRUE (windows_empty ());
}

TEST_F (play_loop_test, money_or_turns_used_up_stop_at_press_enter)
{
  const struct {
    int32_t bankroll;
    int16_t turns;
    const char *turn_text;
  } cases[] = {
    {0, 20, "Your Broke !!!"},
    {5000, 0, "No Turns Left!"},
    {0, 0, "Your Broke !!!"},
  };
  for (const auto &c : cases) {
    draw_play_screen ();
    start (c.bankroll, c.turns);
    draw_status ();
    door_state.pending_key = 'x';
    play_loop ();
    EXPECT_EQ (page_at (12, 23, 25), "Press ENTER to continue: ");
    EXPECT_EQ (page_at (5, 33, 14), c.turn_text);
    EXPECT_EQ (door_state.pending_key, 0);
    EXPECT_EQ (play.bankroll, c.bankroll);
  }
}

}  // namespace
