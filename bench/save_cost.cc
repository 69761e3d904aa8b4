// What a visit's load and saves of rvscore.dat cost at 100,000 and 1,000,000
// players, on one node and under MULTINODE (where a save reads the file
// again), against the whole-file floor measured in the same run: reading the
// file, then writing, syncing and renaming it once. The second save is the
// main menu's after the play loop's, with nothing changed. No bulletins.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_support.h"
#include "game/game_values.h"
#include "game/player_visit.h"
#include "platform/dos_file.h"

namespace {

double ms_since (std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now () - start).count ();
}

// The week's list of n players by money, the loading player in its middle.
void write_players (int n)
{
  std::vector<player_record> table (2);
  table[0].name = table[1].name = "No One";
  const int16_t week = week_of_today ();
  const std::string today = today_string ();
  for (int i = 0; i < n; ++i) {
    player_record r;
    r.name = "PLAYER NUMBER " + std::to_string (i);
    r.money = 10000000 - i;
    r.week_number = week;
    r.date = today;
    table.push_back (r);
  }
  write_score_file (table);
  create_data_files ();
}

}  // namespace

int main ()
{
  const std::string dir = bench_temporary_directory ("save-cost");
  if (::chdir (dir.c_str ()) != 0)
    return 1;
  game_settings.turns_text = "10";
  game_settings.money_text = "1000";
  std::printf ("%9s %-9s %8s %8s %12s %8s %6s\n", "players", "nodes", "load", "save",
               "second save", "floor", "save/floor");
  for (int n : {100000, 1000000}) {
    for (bool multinode : {false, true}) {
      write_players (n);
      game_settings.multinode = multinode;
      run.player_name = "PLAYER NUMBER " + std::to_string (n / 2);
      play = play_values_t ();

      auto start = std::chrono::steady_clock::now ();
      load_player ();
      const double load = ms_since (start);
      play.bankroll += 5;
      start = std::chrono::steady_clock::now ();
      save_player ();
      const double save = ms_since (start);
      start = std::chrono::steady_clock::now ();
      save_player ();
      const double again = ms_since (start);

      start = std::chrono::steady_clock::now ();
      std::string bytes;
      dos_read_file_checked (score_file_name, bytes);
      dos_rewrite_file (score_file_name, bytes);
      const double floor = ms_since (start);
      std::printf ("%9d %-9s %6.0fms %6.0fms %10.1fms %6.0fms %6.2fx\n", n,
                   multinode ? "MULTINODE" : "one", load, save, again, floor, save / floor);
    }
  }
  if (::chdir ("/") != 0)
    return 1;
  bench_remove_directory (dir);
  return 0;
}
