// The game's main body: the start-up in its fixed order, the main menu and
// its loop, and the quit path with its two standings questions. Every way
// out goes through the exit procedures the start-up installs.
#include "game/main_menu.h"

#include <climits>

#include "door/call_log.h"
#include "door/door_start.h"
#include "door/door_state.h"
#include "door/input.h"
#include "door/output.h"
#include "door/show_file.h"
#include "door/utilities.h"
#include "game/game_exit.h"
#include "game/game_output.h"
#include "game/game_settings.h"
#include "game/game_values.h"
#include "game/league_screen.h"
#include "game/play_loop.h"
#include "game/play_screen.h"
#include "game/player_visit.h"
#include "game/reels.h"
#include "game/standings.h"
#include "game/title.h"
#include "platform/clock.h"
#include "platform/runtime.h"

namespace {

// The greeting a player new this week sees before each visit to the machine.
void new_player_greeting ()
{
  door_writeln ("");
  door_writeln ("");
  write_colour (0, 14, "You have $");
  write_colour (0, 12, money_text (play.bankroll));
  writeln_colour (0, 14, " to last you until next monday.");
  writeln_colour (0, 13, "Play carefully and GOOD luck!");
  press_enter_pause ();
}

// The quit path: the two standings questions and the way back to the BBS.
void quit_path ()
{
  door_state.end_reason = call_end::quit;
  door_clear_screen ();
  write_colour (0, 12, "View Top Scores for this week [Y/n]?");
  std::string key = upper_text (std::string (1, static_cast<char> (door_read_key ())));
  door_writeln ("");
  if (key != "N")
    show_top_scores ();
  door_writeln ("");
  write_colour (0, 12, "View Weekly Top Winners [Y/n]?");
  key = upper_text (std::string (1, static_cast<char> (door_read_key ())));
  door_writeln ("");
  if (key != "N")
    show_weekly_winners ();
  door_writeln ("");
  write_colour (0, 12, "Press ENTER to return to " + door_state.bbs_name);
  door_read_key ();
}

}  // namespace

// The door program's main body: start-up, then the menu until the player quits.
void game_main ()
{
  randomize ();
  door_state.door_name = "Rolvan";
  run.has_played = false;
  read_game_settings ();
  run.node_number = static_cast<int16_t> (decimal_value (param_str (1), INT16_MIN, INT16_MAX));
  call_log_name_node (game_settings.node_number);
  door_start ("rolvan" + game_settings.node_text + ".CTL");
  run.version_text = "v2.3";
  install_game_exit ();
  door_state.status_on = true;
  run.player_name = door_state.user_first_name + " " + door_state.user_last_name;
  in_use_check ();
  play.turns_remaining = static_cast<int16_t> (text_to_int (game_settings.turns_text));
  play.turns_today = play.turns_remaining;
  play.bankroll = text_to_int (game_settings.money_text);
  play.total_winnings = 0;
  play.total_losses = 0;
  play.last_bet = 0;
  door_writeln ("");
  door_writeln ("");
  setup_reels ();
  show_title ();
  write_colour (0, 14, "Press ENTER: ");
  load_player ();
  run.sound_on = true;
  door_read_key ();
  menu_loop ();
}

// Draws the main menu with the turns and money left.
void main_menu ()
{
  if (play.bankroll == 0)
    play.turns_remaining = 0;
  door_clear_screen ();
  goto_if_ansi (7, 1);
  write_colour (0, 12, "                 Welcome to the ");
  write_colour (0, 13, "R");
  write_colour (0, 11, "olva");
  write_colour (0, 10, "n");
  write_colour (0, 14, " Slots");
  writeln_colour (0, 12, " Main Menu");
  door_writeln ("");
  door_writeln ("");
  static const struct {
    const char *key, *rest;
  } options[] = {
    {"P", "lay Slots."},
    {"I", "nstructions for playing Slots."},
    {"O", "DDs Chart for Slots."},
    {"T", "op Scores for Slots."},
    {"W", "eekly winners from the past for Slots."},
    {"Q", "uit Slots."},
  };
  auto option_line = [] (const char *key, const char *rest) {
    write_colour (0, 15, "                   [");
    write_colour (0, 12, key);
    write_colour (0, 15, "]");
    writeln_colour (0, 11, rest);
  };
  for (const auto &o : options)
    option_line (o.key, o.rest);
  // A board of a league offers its list below the design's commands.
  if (game_settings.league.on ())
    option_line ("L", "eague Standings.");
  door_writeln ("");
  write_colour (0, 13, "                   You have ");
  write_colour (0, 12, int_text (play.turns_remaining));
  write_colour (0, 13, " turns left today and ");
  write_colour (0, 14, "$");
  writeln_colour (0, 12, money_text (play.bankroll));
  door_writeln ("");
  write_colour (0, 9, "                   Please enter your selection: ");
}

// Runs the main menu until Q, or by itself once money or turns are gone.
void menu_loop ()
{
  do {
    main_menu ();
    uint8_t key;
    if (run.has_played && (play.bankroll == 0 || play.turns_remaining == 0))
      key = 'Q';
    else
      key = door_read_key ();
    if (key >= 'a' && key <= 'z')
      key = static_cast<uint8_t> (key - 'a' + 'A');
    switch (key) {
    case 'P':
      if (play.turns_remaining > 0) {
        if (run.new_player)
          new_player_greeting ();
        draw_play_screen ();
        draw_status ();
        run.has_played = true;
        play_loop ();
        save_player ();
      }
      break;
    case 'I':
      door_show_file ("slotsh");
      press_enter_pause ();
      break;
    case 'O':
      show_odds_chart ();
      press_enter_pause ();
      break;
    case 'T':
      show_top_scores ();
      press_enter_pause ();
      break;
    case 'W':
      show_weekly_winners ();
      press_enter_pause ();
      break;
    case 'L':
      if (game_settings.league.on ()) {
        show_league_standings ();
        press_enter_pause ();
      }
      break;
    case 'Q':
      quit_path ();
      break;
    default:
      break;
    }
  } while (door_state.end_reason != call_end::quit);
}
