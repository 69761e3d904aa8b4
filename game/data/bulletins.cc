// The standings bulletins: after every save the top scores of rvscore.dat,
// from the table just written, are written as an ANSI bulletin (ANSBUL) and
// a plain one (ASCBUL), and as a web page (HTMLBUL) and JSON (JSONBUL) with
// the hall of fame, each file rewritten completely in one atomic rewrite.
// The ANSI and plain forms write names with their control characters as dots.
#include "game/data/bulletins.h"

#include "game/data/html_bulletin.h"
#include "game/data/json_bulletin.h"
#include "game/data/money_text.h"
#include "game/data/standings_view.h"
#include "game/data/standings_words.h"
#include "platform/clock.h"
#include "platform/control_file_words.h"
#include "platform/dos_file.h"
#include "platform/text_conversions.h"

namespace {

// A path key: its field and the most characters it takes.
struct bulletin_key {
  const char *keyword;
  std::string bulletin_paths::*field;
  std::size_t limit;
};

constexpr bulletin_key bulletin_keys[] = {
  {"ANSBUL", &bulletin_paths::ansi, 60},
  {"ASCBUL", &bulletin_paths::plain, 60},
  {"HTMLBUL", &bulletin_paths::html, 60},
  {"JSONBUL", &bulletin_paths::json, 60},
};

// Every key of the table is one the runtime's reader knows as the game's.
static_assert (keys_are_game_key_words (bulletin_keys));

const std::string esc = "\x1b";
const std::string ten = "          ";
const std::string fifteen (15, ' ');

std::string ansi_score_line (const player_record &r)
{
  return esc + "[31m" + ten + printable_text (r.name) + esc + "[37m" + score_with + esc
         + "[33m $" + esc + "[35m" + money_text (r.money) + esc + "[37m" + score_on + esc + "[33m"
         + r.date;
}

std::string plain_score_line (const player_record &r)
{
  return ten + printable_text (r.name) + score_with + " $" + money_text (r.money) + score_on
         + r.date;
}

std::string name_padding (const player_record &r)
{
  return std::string (r.name.size () < player_name_cap ? player_name_cap - r.name.size () : 0, ' ');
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

// Both text bulletins; no plain bulletin without its own path. The paths
// written go into `written`.
void write_text_bulletins (const bulletin_paths &paths, const standings &s,
                           std::vector<std::string> &written)
{
  const bool plain = !paths.plain.empty ();
  text_writer ansi, text;
  ansi.create (paths.ansi);
  if (plain)
    text.create (paths.plain);
  auto line = [&] (const std::string &a, const std::string &p) {
    ansi.write_line (a);
    if (plain)
      text.write_line (p);
  };

  const std::string title = std::string (20, ' ') + standings_title;
  const std::string top = fifteen + all_time_heading;
  const std::string last = fifteen + last_week_heading;
  const std::string week = fifteen + this_week_heading;
  const std::string columns = ten + column_line_text;

  line (" ", " ");
  line (esc + "[0;1;33m" + title, title);
  line (" ", " ");
  line (esc + "[0;32;1;40m" + top, top);
  line (ansi_score_line (s.all_time), plain_score_line (s.all_time));
  line ("", "");
  line (esc + "[32m" + last, last);
  line (ansi_score_line (s.last_week), plain_score_line (s.last_week));
  line ("", "");
  line (esc + "[32m" + week, week);
  line (esc + "[36m" + columns, columns);
  for (const player_record &r : s.top)
    line (ansi_row (r), plain_row (r));
  line (esc + "[0m", "");

  if (ansi.close_unless_refused ())
    written.push_back (paths.ansi);
  if (plain && text.close_unless_refused ())
    written.push_back (paths.plain);
}

// A whole file in one rewrite, a refused one only named.
void write_whole (const std::string &path, const std::string &bytes,
                  std::vector<std::string> &written)
{
  text_writer file;
  file.create (path);
  file.write (bytes);
  if (file.close_unless_refused ())
    written.push_back (path);
}

}  // namespace

bool take_bulletin_key (const std::string &line, bulletin_paths &paths)
{
  for (const bulletin_key &k : bulletin_keys)
    if (control_column_value (line, k.keyword, k.limit, paths.*k.field))
      return true;
  return false;
}

std::vector<std::string> write_standings_bulletins (const bulletin_paths &paths,
                                                    const std::string &bbs_name,
                                                    const std::vector<player_record> &table)
{
  std::vector<std::string> written;
  std::vector<player_record> hof;
  if (!paths.html.empty () || !paths.json.empty ()) {
    std::string bytes;
    if (dos_read_file_checked (hof_file_name, bytes) == dos_ok)
      for (std::size_t at = 0; at + player_record_size <= bytes.size (); at += player_record_size)
        hof.push_back (decode_player (bytes.substr (at, player_record_size)));
  }
  const standings s = standings_of (bbs_name, table, hof);
  if (!paths.ansi.empty ())
    write_text_bulletins (paths, s, written);
  if (!paths.html.empty ())
    write_whole (paths.html, html_bulletin (s), written);
  if (!paths.json.empty ())
    write_whole (paths.json, json_bulletin (s, get_local_moment ()), written);
  return written;
}
