// The game's own reader of the control file: the node of parameter 1 (with
// its exit code 4 when it names no node) and the game keys TURNS, MONEY,
// BBSPATH, the bulletins' paths (ANSBUL, ASCBUL, HTMLBUL, JSONBUL, the
// game's data's table) and the league's keys (the game's data's
// take_league_key), read by their column rules, and MULTINODE, a word alone
// on its line. The runtime's keys are the door's reader's business.
#include "game/game_settings.h"

#include <iterator>
#include <string_view>

#include "door/control_file.h"
#include "door/door_state.h"
#include "door/output.h"
#include "door/utilities.h"
#include "game/data/league_settings.h"
#include "game/game_values.h"
#include "platform/control_file_words.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "platform/sysop_error.h"
#include "platform/system_log.h"
#include "platform/text_conversions.h"

namespace {

// A game key: recognised only in column 1 and in capitals. A text key's
// value starts after the key and one separating character, untrimmed, cut
// to the limit; a switch (flag set) is the key alone on its line, trailing
// blanks allowed, and turns it on.
struct game_key {
  const char *keyword;
  std::string *field;
  std::size_t limit;
  bool *flag = nullptr;
  bool number = false;  // the game reads the value as a number
};

constexpr game_key game_keys[] = {
  {"TURNS", &game_settings.turns_text, 2, nullptr, true},
  {"MONEY", &game_settings.money_text, 9, nullptr, true},
  {"BBSPATH", &door_state.bbs_path, bbs_path_cap},
  {"MULTINODE", nullptr, 0, &game_settings.multinode},
};

// Every key of the table is one the runtime's reader knows as the game's.
static_assert (keys_are_game_key_words (game_keys));

// Takes the line into the key's field or switch when it holds the key.
bool take_line (const std::string &line, const game_key &k)
{
  if (k.flag == nullptr)
    return control_column_value (line, k.keyword, k.limit, *k.field);
  if (!control_line_holds (line, k.keyword, key_form::alone))
    return false;
  *k.flag = true;
  return true;
}

// The message for a parameter that names no node.
const char *const bad_node_lines[] = {
  " Parameters were forgotten, either enter the valid *.CTL",
  " filename or \"/L\" for local play.  See documentation for more info.",
};

}  // namespace

// Checks parameter 1, names the control file from it and reads the game keys.
void read_game_settings ()
{
  game_settings = game_settings_t ();
  std::string node_text = param_str (1).substr (0, 2);
  int node_number;
  const bool local = node_text == "/L" || node_text == "/l";
  if (local) {
    node_number = 1;
    node_text.assign (1, '1');
  } else {
    node_number = text_to_int (node_text);
  }
  // The sysop's lines name the node as the parameter gave it.
  system_log_name_node (local ? node_text : param_str (1));
  if (node_number < 1 || node_number > 99) {
    door_local_writeln ("");
    for (const char *line : bad_node_lines) {
      door_local_writeln (line);
      write_standard_error (line);
    }
    door_local_writeln ("");
    halt (4);
  }
  game_settings.node_text = node_text;
  game_settings.node_number = node_number;
  const std::string file_name = "ROLVAN" + node_text + ".CTL";
  if (!local && param_str (1).size () > node_text.size ())
    sysop_warning ("node " + printable_text (param_str (1)) + ": the control file is " + file_name
                   + " (two characters of the node)");

  // A missing control file stops the program here with the run-time error.
  config_stop_on_names_clash (file_name);
  text_reader file;
  file.open (file_name);
  const std::string disk_name = dos_name_on_disk (file_name);
  for (int number = 1; !file.eof (); ++number) {
    std::string line = file.read_line ();
    if (take_bulletin_key (line, game_settings.bulletins))
      continue;
    std::string fault;
    if (take_league_key (line, game_settings.league, fault)) {
      if (!fault.empty ())
        sysop_warning (control_line_fault (disk_name, number, line, fault));
      continue;
    }
    for (const game_key &k : game_keys)
      if (take_line (line, k)) {
        if (k.number && !text_to_int_checked (*k.field))
          sysop_warning (control_line_fault (disk_name, number, line, "not a number, read as 0"));
        break;
      }
  }
  file.close ();
}
