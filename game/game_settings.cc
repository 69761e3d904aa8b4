// The game's own reader of the control file: the node of parameter 1 (with
// its exit code 4 when it names no node) and the game keys TURNS, MONEY,
// ANSBUL, ASCBUL and BBSPATH, read by their column rules. The runtime's keys
// are the door's reader's business.
#include "game/game_settings.h"

#include "door/door_state.h"
#include "door/output.h"
#include "door/utilities.h"
#include "game/game_values.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"

namespace {

// A game key: recognised only in column 1 and in capitals; its value starts
// after the key and one separating character, untrimmed, cut to capacity.
struct game_key {
  const char *key;
  std::size_t value_column;  // 1-based
  std::size_t capacity;
  std::string *value;
};

}  // namespace

// Checks parameter 1, names the control file from it and reads the game keys.
void read_game_settings ()
{
  game_settings = game_settings_t ();
  std::string node_text = param_str (1).substr (0, 2);
  int node_number;
  if (node_text == "/L" || node_text == "/l") {
    node_number = 1;
    node_text.assign (1, '1');
  } else {
    node_number = text_to_int (node_text);
  }
  if (node_number < 1 || node_number > 99) {
    door_local_writeln ("");
    door_local_writeln (" Parameters were forgotten, either enter the valid *.CTL");
    door_local_writeln (" filename or \"/L\" for local play.  See documentation for more info.");
    door_local_writeln ("");
    halt (4);
  }
  game_settings.node_text = node_text;
  game_settings.node_number = node_number;

  std::string bbs_path;
  bool have_bbs_path = false;
  const game_key keys[] = {
    {"TURNS", 7, 2, &game_settings.turns_text},
    {"MONEY", 7, 9, &game_settings.money_text},
    {"ANSBUL", 8, 60, &game_settings.ansbul},
    {"ASCBUL", 8, 60, &game_settings.ascbul},
    {"BBSPATH", 9, bbs_path_cap, &bbs_path},
  };

  // A missing control file stops the program here with the run-time error.
  text_reader file;
  file.open ("ROLVAN" + node_text + ".CTL");
  while (!file.eof ()) {
    std::string line = file.read_line ();
    for (const game_key &k : keys) {
      if (line.compare (0, std::string::traits_type::length (k.key), k.key) != 0)
        continue;
      std::string value;
      if (line.size () >= k.value_column)
        value = line.substr (k.value_column - 1, k.capacity);
      *k.value = value;
      if (k.value == &bbs_path)
        have_bbs_path = true;
      break;
    }
  }
  file.close ();
  if (have_bbs_path)
    door_state.bbs_path = bbs_path;
}
