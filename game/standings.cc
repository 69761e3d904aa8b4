// The standings screens: the top-scores screen (all-time top, last week's top,
// this week's top ten and the caller's money) and the weekly winners of the
// hall of fame, both read from the files and written through the door output.
// Names are shown with their control characters as dots, whatever the files
// hold.
#include "game/standings.h"

#include "door/output.h"
#include "door/utilities.h"
#include "game/game_output.h"
#include "game/game_values.h"
#include "game/data/player_record.h"
#include "game/data/standings_words.h"
#include "platform/dos_file.h"

namespace {

constexpr int rows_shown = standings_rows;
// The headings' indent.
const std::string indent (15, ' ');

// "name with a score of $money on date" under a heading.
void score_line (const player_record &r)
{
  write_colour (0, 12, "          " + printable_text (r.name));
  write_colour (0, 15, score_with);
  write_colour (0, 14, " $");
  write_colour (0, 13, money_text (r.money));
  write_colour (0, 15, score_on);
  writeln_colour (0, 14, r.date);
}

// One row of a table: date, the name padded to 35 columns, the money.
void table_row (const player_record &r)
{
  write_colour (0, 14, "          " + r.date);
  write_colour (0, 12, "  " + printable_text (r.name)
                           + repeat_char (static_cast<int> (player_name_cap)
                                              - static_cast<int> (r.name.size ()), ' '));
  write_colour (0, 14, "$");
  writeln_colour (0, 13, money_text (r.money));
}

void column_line ()
{
  writeln_colour (0, 11, std::string (10, ' ') + column_line_text);
}

}  // namespace

// The top-scores screen, from rvscore.dat, with the money in memory last.
void show_top_scores ()
{
  record_reader file;
  file.open (score_file_name, player_record_size);
  player_record top = decode_player (file.read ());
  player_record last_week = decode_player (file.read ());

  door_clear_screen ();
  writeln_colour (0, 10, indent + all_time_heading);
  score_line (top);
  door_writeln ("");
  writeln_colour (0, 10, indent + last_week_heading);
  score_line (last_week);
  door_writeln ("");
  writeln_colour (0, 10, indent + this_week_heading);
  column_line ();
  for (int shown = 0; shown < rows_shown && !file.eof (); ++shown)
    table_row (decode_player (file.read ()));
  file.close ();
  door_writeln ("");

  write_colour (0, 11, "               Your current score is:");
  write_colour (0, 14, " $");
  writeln_colour (0, 12, money_text (play.bankroll));
}

// The weekly-winners screen: the day the game began and the hall of fame.
void show_weekly_winners ()
{
  door_clear_screen ();
  door_writeln ("");
  record_reader file;
  file.open (hof_file_name, player_record_size);
  player_record header = decode_player (file.read ());

  write_colour (0, 12, std::string (22, ' ') + printable_text (header.name));
  writeln_colour (0, 14, header.date);
  writeln_colour (0, 10, indent + hall_of_fame_heading);
  door_writeln ("");
  column_line ();
  while (!file.eof ())
    table_row (decode_player (file.read ()));
  file.close ();
  door_writeln ("");
}
