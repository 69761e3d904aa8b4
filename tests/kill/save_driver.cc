// A driver for the kill test: in the current directory it creates the data
// files ("init"), or takes the in-use flag as a game does and then loads and
// saves players and turns the week in an endless loop ("loop", from the step
// given as the second parameter), telling its parent on standard output when
// the loop starts; or, as node n ("flag n"), waits for standard input to
// close and takes the in-use flag: a node that gets the game writes "p",
// closes standard output and holds the flag until descriptor 3 closes, then
// ends with code 7; one kept out writes the farewell it gave and ends with 0.
// As node n of many ("nodes n visits"), under MULTINODE, it waits for
// standard input to close and plays that many visits of player NODE n, each
// a load and a save with n dollars more than the load gave.
#include <string>
#include <unistd.h>

#include "game/game_exit.h"
#include "game/game_values.h"
#include "game/player_visit.h"
#include "game/rollover.h"
#include "platform/runtime.h"
#include "tests/support/fake_port.h"

namespace {

// After the game's exit procedure: what the caller was sent, for the parent.
void report_farewell ()
{
  (void) !write (1, fake_port.sent.data (), fake_port.sent.size ());
}

void driver_body ()
{
  game_settings.turns_text = "10";
  game_settings.money_text = "1000";
  game_settings.bulletins.ansi = "slots.ans";
  game_settings.bulletins.plain = "slots.asc";
  game_settings.bulletins.html = "slots.htm";
  game_settings.bulletins.json = "slots.json";
  if (param_str (1) == "init") {
    create_data_files ();
    return;
  }
  if (param_str (1) == "flag") {
    char go = 0;
    (void) !read (0, &go, 1);
    run.player_name = "NODE PLAYER";
    run.node_number = static_cast<int16_t> (std::stoi ("0" + param_str (2)));
    set_exit_proc (report_farewell);
    install_game_exit ();
    in_use_check ();
    // Still playing: the flag stays held for the others to find.
    (void) !write (1, "p", 1);
    close (1);
    while (read (3, &go, 1) > 0) {
    }
    _exit (7);
  }
  if (param_str (1) == "nodes") {
    char go = 0;
    (void) !read (0, &go, 1);
    game_settings.multinode = true;
    const int node = std::stoi ("0" + param_str (2));
    run.player_name = "NODE " + std::to_string (node);
    run.node_number = static_cast<int16_t> (node);
    install_game_exit ();
    in_use_check ();
    for (int visit = std::stoi ("0" + param_str (3)); visit > 0; --visit) {
      play.turns_remaining = play.turns_today = 10;
      play.bankroll = 1000;
      load_player ();
      play.bankroll += node;
      play.turns_remaining = static_cast<int16_t> (visit % 10);
      save_player ();
    }
    return;
  }
  // A game takes the flag before it touches the files; the killed driver
  // before this one left its flag behind.
  run.player_name = "LOOP PLAYER";
  install_game_exit ();
  in_use_check ();
  (void) !write (1, "r", 1);
  for (unsigned i = static_cast<unsigned> (std::stoul ("0" + param_str (2)));; ++i) {
    run.player_name = "PLAYER " + std::to_string (i % 7);
    play.turns_remaining = play.turns_today = 10;
    play.bankroll = 1000;
    load_player ();
    if (i % 5 == 4)
      weekly_rollover (score_table);
    play.bankroll = static_cast<int32_t> ((i * 7919u) % 100000u);
    play.turns_remaining = static_cast<int16_t> (i % 10);
    save_player ();
  }
}

}  // namespace

int main (int argc, char **argv)
{
  return run_program (argc, argv, driver_body);
}
