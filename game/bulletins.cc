// The standings bulletins: after every save the top scores of rvscore.dat,
// from the table just written, are written as an ANSI bulletin (ANSBUL) and
// a plain one (ASCBUL), each file rewritten completely in one atomic
// rewrite. Names are written with their control characters as dots.
#include "game/bulletins.h"

#include "door/utilities.h"
#include "game/game_output.h"
#include "game/game_values.h"
#include "platform/dos_file.h"

namespace {

constexpr int rows_written = 10;
const std::string esc = "\x1b";
const std::string ten = "          ";

std::string ansi_score_line (const player_record &r)
{
  return esc + "[31m" + ten + printable_text (r.name) + esc + "[37m with a score of" + esc
         + "[33m $" + esc + "[35m" + money_text (r.money) + esc + "[37m on " + esc + "[33m"
         + r.date;
}

std::string plain_score_line (const player_record &r)
{
  return ten + printable_text (r.name) + " with a score of $" + money_text (r.money) + " on "
         + r.date;
}

std::string name_padding (const player_record &r)
{
  return repeat_char (static_cast<int> (player_name_cap) - static_cast<int> (r.name.size ()), ' ');
}

std::string ansi_row (const player_record &r)
{
  return esc + "[33m" + ten + r.date + esc + "[31m  " + printable_text (r.name) + name_padding (r)
         + esc + "[33m$" + esc + "[35m" + money_text (r.money);
}

std::string plain_row (const player_record &r)
{
  return ten + r.date + "  " + printable_text (r.name) + name_padding (r) + "$"
         + money_text (r.money);
}

}  // namespace

// Writes both bulletins from the table; nothing without an ANSI bulletin
// path, and no plain bulletin without its own path.
void write_bulletins (const std::vector<player_record> &table)
{
  const std::string &ansi_path = game_settings.ansbul;
  const std::string &plain_path = game_settings.ascbul;
  if (ansi_path.empty ())
    return;
  const bool plain = !plain_path.empty ();

  text_writer ansi, text;
  ansi.create (ansi_path);
  if (plain)
    text.create (plain_path);
  auto line = [&] (const std::string &a, const std::string &p) {
    ansi.write_line (a);
    if (plain)
      text.write_line (p);
  };

  const std::string title = std::string (20, ' ') + "Rolvan SLOT Machine standings";
  const std::string top = std::string (15, ' ') + "The all time top Slots score is:";
  const std::string last = std::string (15, ' ') + "Last weeks top Slots score was:";
  const std::string week = std::string (15, ' ') + "This weeks top ten scores are:";
  const std::string columns = ten + "Date:     Name:                              Score:";

  line (" ", " ");
  line (esc + "[0;1;33m" + title, title);
  line (" ", " ");

  // Each record as the file holds it (its texts cut to their fields).
  auto entry = [&table] (std::size_t i) {
    return decode_player (encode_player (i < table.size () ? table[i] : player_record ()));
  };
  const player_record all_time = entry (0), last_week = entry (1);

  line (esc + "[0;32;1;40m" + top, top);
  line (ansi_score_line (all_time), plain_score_line (all_time));
  line ("", "");
  line (esc + "[32m" + last, last);
  line (ansi_score_line (last_week), plain_score_line (last_week));
  line ("", "");
  line (esc + "[32m" + week, week);
  line (esc + "[36m" + columns, columns);
  for (std::size_t i = 2; i < table.size () && i < 2 + rows_written; ++i) {
    const player_record r = entry (i);
    line (ansi_row (r), plain_row (r));
  }
  line (esc + "[0m", "");

  ansi.close_unless_refused ();
  if (plain)
    text.close_unless_refused ();
}
