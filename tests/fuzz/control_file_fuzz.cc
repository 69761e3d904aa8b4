// Fuzzes both readers of the control file (the runtime's and the game's) on a
// whole file, and the runtime's word functions on each of its lines. LOGFILE
// lines are left out of the file: the call log appends to any path they name.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "door/control_file.h"
#include "door/door_state.h"
#include "game/game_settings.h"
#include "game/game_values.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, std::size_t size)
{
  fuzz::init ();
  static const char *const argv[] = {"rolvan", "1"};
  set_params_for_test (2, argv);

  std::istringstream lines (fuzz::text (data, size));
  std::string file;
  for (std::string line; std::getline (lines, line);) {
    std::string read = line;
    if (!read.empty () && read.back () == '\r')
      read.pop_back ();
    if (config_word (read, 1) != "LOGFILE")
      file += line + "\n";
    int words = config_word_count (line);
    if (words < 0 || words > 3)
      std::abort ();
    for (int n = 1; n <= 3; ++n)
      if (config_word (line, n).size () > 255)
        std::abort ();
    if (config_value_text (line).size () > 255)
      std::abort ();
  }

  fuzz::write_file ("ROLVAN1.CTL", reinterpret_cast<const uint8_t *> (file.data ()), file.size ());
  door_state_reset ();
  fuzz::expect_exit_code (fuzz::run_contained ([] { read_control_file ("rolvan1.CTL"); }), {0});
  game_settings = game_settings_t ();
  fuzz::expect_exit_code (fuzz::run_contained ([] { read_game_settings (); }), {});
  if (game_settings.turns_text.size () > 2 || game_settings.money_text.size () > 9
      || game_settings.bulletins.ansi.size () > 60 || game_settings.bulletins.plain.size () > 60
      || game_settings.bulletins.html.size () > 60 || game_settings.bulletins.json.size () > 60)
    std::abort ();
  return 0;
}
