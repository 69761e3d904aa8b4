// Fuzzes loading rvscore.dat and rvhof.dat (with the weekly roll-over on the
// loaded table) and saving the player: the first two bytes split the input
// between the two files.
#include <cstddef>
#include <cstdint>

#include "door/door_state.h"
#include "game/game_values.h"
#include "game/player_visit.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, std::size_t size)
{
  fuzz::init ();
  if (size < 2)
    return 0;
  std::size_t split = (data[0] | (data[1] << 8)) % (size - 1);
  fuzz::write_file ("rvscore.dat", data + 2, split);
  fuzz::write_file ("rvhof.dat", data + 2 + split, size - 2 - split);

  door_state_reset ();
  game_settings = game_settings_t ();
  game_settings.turns_text = "20";
  game_settings.money_text = "500000";
  play = play_values_t ();
  play.turns_remaining = play.turns_today = 20;
  play.bankroll = 500000;
  run = run_values_t ();
  run.player_name = "MARY SMITH";
  // A file cut short is the run-time error 100; nothing else may end the load.
  int code = fuzz::run_contained ([] {
    load_player ();
    save_player ();
  });
  fuzz::expect_exit_code (code, {100});
  return 0;
}
