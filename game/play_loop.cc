// The play loop at the machine: the bet prompt and its one-letter commands,
// the result of a spin with the WINNER display and the bell, and the panel of
// turns and money. The picture and the spin itself are the play screen's.
#include "game/play_loop.h"

#include <climits>
#include <cstdint>
#include <string>

#include "door/call_log.h"
#include "door/door_state.h"
#include "door/input.h"
#include "door/output.h"
#include "door/show_file.h"
#include "door/utilities.h"
#include "game/game_output.h"
#include "game/game_values.h"
#include "game/play_screen.h"
#include "game/player_visit.h"
#include "game/reels.h"
#include "game/title.h"
#include "platform/crt.h"
#include "platform/speaker.h"

namespace {

const char winner_text[] = "-----WINNER-----WINNER-----WINNER-----";

// The pause per WINNER half-cycle in local play, so the sysop sees it flash.
constexpr int local_flash_ms = 60;

// The light on top of the machine, as the play screen draws it.
void draw_light ()
{
  goto_if_ansi (4, 38);
  write_colour (5, 4, "\xDE\xDB\xDB\xDD");
  goto_if_ansi (6, 32);
  write_colour (5, 4, "\xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB\xDB\xDB\xB2\xB2\xB1\xB1\xB0\xB0");
}

// The bell of a win: straight to the local console in local play (past the
// QUIET setting), otherwise to the caller's line only.
void ring_bell ()
{
  if (!run.sound_on)
    return;
  if (door_state.local_mode)
    crt_write_char (7);
  else
    door_send_text ("\a");
}

// One half of a WINNER cycle: the text in one colour, the light and the bell.
void winner_flash (int foreground)
{
  goto_if_ansi (15, 21);
  write_colour (0, foreground, winner_text);
  draw_light ();
  ring_bell ();
  if (door_state.local_mode)
    delay (local_flash_ms);
}

// The symbols of the last spin in the reel windows; nothing before the first.
void draw_last_symbols ()
{
  for (int r = 1; r <= reel_count; ++r) {
    int s = reel_stop[r];
    if (s < 1 || s > stops_per_reel)
      return;
  }
  for (int r = 1; r <= reel_count; ++r) {
    goto_if_ansi (9, 9 * r + 9);
    write_colour (0, reel_colour[r][reel_stop[r]], reel_label[r][reel_stop[r]]);
  }
}

// The whole machine again after the odds chart or the instructions.
void full_redraw ()
{
  draw_play_screen ();
  draw_status ();
  draw_last_symbols ();
}

// The symbol showing on reel r; 0 when no spin has been made.
int showing (int r)
{
  int s = reel_stop[r];
  return s >= 1 && s <= stops_per_reel ? reel_symbol[r][s] : 0;
}

// Where the loop goes after an answer at the prompt.
enum class next_step {
  top,     // the colours set again, then the prompt
  prompt,  // the prompt again
  bet,     // play.bet is to be shown, checked and played
  leave,   // the player leaves the machine
};

// R: the machine drawn again with empty reel windows.
next_step redraw_command ()
{
  draw_play_screen ();
  draw_status ();
  return next_step::top;
}

// 0: the player leaves.
next_step leave_command ()
{
  return next_step::leave;
}

// O: the odds chart, then the whole machine again.
next_step odds_command ()
{
  show_odds_chart ();
  press_enter_pause ();
  full_redraw ();
  return next_step::top;
}

// I: the instructions file, then the whole machine again.
next_step instructions_command ()
{
  door_show_file ("slotsh");
  press_enter_pause ();
  full_redraw ();
  return next_step::top;
}

// S: the sound switched, its new state shown beside the label.
next_step sound_command ()
{
  run.sound_on = !run.sound_on;
  goto_if_ansi (21, 34);
  if (door_state.graphics != 0)
    write_colour (0, 2, run.sound_on ? "=On " : "=Off");
  return next_step::prompt;
}

// ENTER alone plays the last bet again, on an ANSI screen only.
next_step repeat_command ()
{
  if (door_state.graphics < 3)
    return next_step::prompt;
  play.bet = play.last_bet;
  return next_step::bet;
}

struct play_command {
  const char *text;  // the whole answer, in capitals
  next_step (*run) ();
};

// The answers that are not a bet; any other one brings the prompt back.
const play_command play_commands[] = {
  {"R", redraw_command},
  {"0", leave_command},
  {"O", odds_command},
  {"I", instructions_command},
  {"S", sound_command},
  {"", repeat_command},
};

// Runs the command an answer names.
next_step run_command (const std::string &text)
{
  const std::string command = upper_text (text);
  for (const play_command &c : play_commands)
    if (command == c.text)
      return c.run ();
  return next_step::prompt;
}

// The prompt and one answer: a bet in play.bet, or a command run; the Press
// ENTER stop instead when the money or the turns are used up.
next_step read_bet_or_command ()
{
  goto_if_ansi (12, 39);
  write_colour (0, 12, repeat_char (19, ' '));
  goto_if_ansi (12, 23);
  if (play.bankroll == 0 || play.turns_remaining == 0) {
    flush_keys ();
    write_colour (0, 12, "Press ");
    write_colour (0, 14, "ENTER ");
    write_colour (0, 12, "to continue: ");
    door_read_key ();
    return next_step::leave;
  }
  write_colour (0, 11, "Your Bet ");
  write_colour (0, 15, "(0=Quit): ");
  write_colour (0, 12, "$ ");
  std::string text;
  door_read_line (text, 13, false);
  play.bet = static_cast<int32_t> (decimal_value (text, INT32_MIN, INT32_MAX));
  return play.bet >= 1 ? next_step::bet : run_command (text);
}

// Shows the bet as it will be played and spins it when money and turns allow.
next_step play_bet ()
{
  if (door_state.graphics >= 3) {
    goto_if_ansi (12, 44);
    write_colour (0, 12, money_text (play.bet));
    goto_if_ansi (13, 23);
    write_colour (0, 13, repeat_char (34, ' '));
  }
  if (play.bet > play.bankroll || play.turns_remaining < 1 || play.bet == 0)
    return next_step::prompt;
  play.last_bet = play.bet;
  --play.turns_remaining;
  spin_reels ();
  settle_spin ();
  draw_status ();
  call_log_bet (play.bankroll);
  return next_step::top;
}

}  // namespace

// Takes bets and commands until the player enters 0 or money or turns run out.
void play_loop ()
{
  call_log_visit_begin (play.bankroll);
  next_step step = next_step::top;
  while (step != next_step::leave) {
    if (step == next_step::top)
      write_colour (0, 3, "");
    step = read_bet_or_command ();
    if (step == next_step::bet)
      step = play_bet ();
  }
  call_log_visit_end (play.bankroll);
  save_player ();
  goto_if_ansi (23, 1);
  if (door_state.graphics < 3)
    door_writeln ("");
}

// Pays the spin just made and shows its result, with the WINNER display
// after a win on an ANSI screen.
void settle_spin ()
{
  int16_t m = spin_multiplier (showing (1), showing (2), showing (3), showing (4), showing (5));
  multiplier = m;
  if (m == 0) {
    goto_if_ansi (13, 23);
    write_colour (0, 2, "      You lost: ");
    write_colour (0, 12, "$ ");
    writeln_colour (0, 12, money_text (play.bet));
    apply_payout (0);
    return;
  }
  apply_payout (m);
  goto_if_ansi (13, 23);
  write_colour (0, 2, "       You Won: ");
  write_colour (0, 12, "$ ");
  writeln_colour (0, 12, money_text (static_cast<long> (int64_t {m} * play.bet)));
  if (door_state.graphics >= 3) {
    int flash_count = 0;
    do {
      winner_flash (12);
      winner_flash (14);
      flash_count += 1;
      if (m > 20)
        flash_count += 1;
      if (m > 50)
        flash_count += 1;
    } while (flash_count < m);
  }
  goto_if_ansi (15, 21);
  write_colour (0, 12, repeat_char (38, 157));
}

// The turn counter and the money values; labelled lines below the ANSI level.
void draw_status ()
{
  const bool plain = door_state.graphics < 3;
  if (plain) {
    writeln_colour (0, 13, repeat_char (30, '.'));
    door_writeln ("");
  }
  if (play.turns_remaining == 0) {
    goto_if_ansi (5, 33);
    writeln_colour (0, 4, "No Turns Left!");
  }
  if (play.bankroll == 0) {
    play.turns_remaining = 0;
    goto_if_ansi (5, 33);
    writeln_colour (0, 4, "Your Broke !!!");
  }
  if (play.turns_remaining > 0) {
    goto_if_ansi (5, 33);
    write_colour (0, 14, "Turn ");
    write_colour (0, 13, int_text (play.turns_today - play.turns_remaining + 1));
    write_colour (0, 14, " of ");
    writeln_colour (0, 13, int_text (play.turns_today));
  }
  goto_if_ansi (22, 22);
  if (plain)
    write_colour (0, 13, "Total Winnings: $");
  write_colour (0, 13, money_text (play.total_winnings));
  goto_if_ansi (18, 58);
  write_colour (0, 13, repeat_char (22, ' '));
  goto_if_ansi (18, 58);
  if (plain)
    write_colour (0, 13, "Your Score: $");
  writeln_colour (0, 13, money_text (play.bankroll));
  goto_if_ansi (22, 60);
  if (plain)
    write_colour (0, 13, "Total Losses: $");
  write_colour (0, 13, money_text (play.total_losses));
  goto_if_ansi (18, 8);
  write_colour (0, 13, repeat_char (17, ' '));
  goto_if_ansi (18, 8);
  if (plain)
    write_colour (0, 13, "Your Last Bet Was: $");
  writeln_colour (0, 13, money_text (play.last_bet));
  if (plain)
    writeln_colour (0, 13, std::string ("[Q]uit   [O]dds Chart   [I]nstructions") +
                             (run.sound_on ? "   [S]ound=On" : "   [S]ound=Off"));
}
