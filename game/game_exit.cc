// The game's way out: the in-use flag rvinuse.flg that keeps a second caller
// out while a game runs (a lock file, so a flag whose game was killed is taken
// over), or under MULTINODE the playing player's own flag that keeps only him
// out on the other nodes, the farewells, and the exit procedure that removes
// the flag, saves a caller who dropped carrier or ran out of time after
// playing, and hands on to the door runtime's own exit procedure.
#include "game/game_exit.h"

#include "door/call_log.h"
#include "door/door_state.h"
#include "door/output.h"
#include "game/data/data_lock.h"
#include "game/data/in_use_flags.h"
#include "game/game_output.h"
#include "game/game_values.h"
#include "game/player_visit.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"
#include "platform/runtime.h"
#include "platform/sysop_error.h"

namespace {

// The flag file already existed at start-up: another caller is playing.
bool in_use_found = false;

// The flag, locked while this run plays; its holder's text when another plays.
dos_lock_file flag;
// Its name: rvinuse.flg, or under MULTINODE the player's own.
std::string flag_name;

// The exit procedure installed before the game's (the door's shutdown).
exit_proc saved_exit = nullptr;

// The text without its outer blanks.
std::string trimmed (const std::string &text)
{
  std::size_t first = text.find_first_not_of (' ');
  return first == std::string::npos ? "" : text.substr (first, text.find_last_not_of (' ') + 1 - first);
}

void three_empty_lines ()
{
  for (int i = 0; i < 3; ++i)
    door_writeln ("");
}

// Who holds the flag file: its line without the last two characters, and
// those two characters as the node.
void in_use_farewell ()
{
  std::string line = holder_line (flag.holder_text ());
  std::size_t cut = line.size () < 2 ? 0 : line.size () - 2;
  call_log_line ("Refused: in use by " + trimmed (line.substr (0, cut)) + " on node "
                 + trimmed (line.substr (cut)));

  write_colour (0, 12, "Sorry, ");
  write_colour (0, 14, door_state.door_name);
  write_colour (0, 12, ", is being used by ");
  write_colour (0, 15, line.substr (0, cut));
  write_colour (0, 12, " on node ");
  write_colour (0, 15, line.substr (cut));
  writeln_colour (0, 12, ".");
  write_colour (0, 12, "         Back to ");
  write_colour (0, 13, door_state.bbs_name);
  writeln_colour (0, 12, " we go!");
  writeln_colour (0, 7, " ");
}

}  // namespace

// Puts game_exit in front of the exit procedure now installed (once: a
// second call must not make game_exit hand on to itself).
void install_game_exit ()
{
  if (get_exit_proc () != game_exit)
    saved_exit = get_exit_proc ();
  set_exit_proc (game_exit);
}

// Ends the program when another caller is in the game (under MULTINODE: the
// same player on another node); otherwise takes the flag file, naming this
// player and node, and holds its lock while the game runs. A flag that no
// running game holds was left by one that was killed, and is taken over. Of
// two nodes starting at once only one gets the lock.
void in_use_check ()
{
  in_use_found = false;
  if (game_settings.multinode) {
    const int rc = dos_make_directory_checked (player_flag_directory);
    if (rc == dos_access_denied)
      sysop_stop (std::string (player_flag_directory) + " is not a directory the game may use");
    if (rc != dos_ok)
      run_error (rc);
  }
  flag_name = in_use_flag_name (game_settings.multinode, run.player_name);
  const lock_result result = flag.take (flag_name, holder_text (run.player_name, run.node_number));
  if (result == lock_result::taken)
    return;
  if (result == lock_result::held) {
    in_use_found = true;
    halt (0);
  }
  lock_file_stop (flag_name, flag, result);
}

// Writes one of the farewells, after three empty lines.
void farewell (farewell_kind kind)
{
  three_empty_lines ();
  switch (kind) {
  case farewell_kind::in_use:
    in_use_farewell ();
    break;
  case farewell_kind::normal:
  case farewell_kind::normal_with_line_end:
    write_colour (0, 12, "Normal Termination of ");
    write_colour (0, 14, door_state.door_name);
    write_colour (0, 12, ", Back to ");
    write_colour (0, 13, door_state.bbs_name);
    write_colour (0, 12, " we go!");
    if (kind == farewell_kind::normal_with_line_end)
      writeln_colour (0, 7, " ");
    else
      write_colour (0, 7, " ");
    break;
  case farewell_kind::carrier:
    writeln_colour (0, 12, "User dropped carrier ");
    writeln_colour (0, 14, door_state.door_name);
    writeln_colour (0, 12, ", Back to ");
    writeln_colour (0, 13, door_state.bbs_name);
    writeln_colour (0, 12, " we go!");
    writeln_colour (0, 7, " ");
    break;
  }
}

// The game's exit procedure: the farewell, the flag file removed, the player
// saved after a lost carrier or the time limit. The door's exit procedure is put back first,
// so it runs next even when something here stops with a run-time error.
void game_exit ()
{
  set_exit_proc (saved_exit);

  if (in_use_found) {
    farewell (farewell_kind::in_use);
    return;
  }

  const call_end why = door_state.end_reason;
  const bool hung_up = why == call_end::carrier || why == call_end::stalled;
  if (hung_up)
    farewell (farewell_kind::carrier);
  else if (run.has_played)
    farewell (farewell_kind::normal);
  else
    farewell (farewell_kind::normal_with_line_end);

  int rc = flag.remove ();
  // A caller who hangs up keeps the turns he played, even when the flag
  // file could not be removed; so does one whose time ran out, or whose
  // keys stopped for the INACTIVITY seconds, during play (the quit path
  // saved already, and a run-time error stop, which names no reason, saves
  // nothing).
  bool ended_by_a_watchdog = hung_up || why == call_end::time_limit || why == call_end::inactivity;
  if (run.has_played && ended_by_a_watchdog)
    save_player ();
  if (rc != dos_ok)
    run_error_with (rc, flag_name + ": cannot be removed");
}
