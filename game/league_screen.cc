// The league screen of the L command: the league list of league/list.rvs
// (the game's data's read_league_list) in the look of the top-scores screen,
// each line within 79 columns. Every text of the list came from another
// board: each is shown with its control characters as dots, and cut where
// its column ends.
#include "game/league_screen.h"

#include <algorithm>
#include <optional>
#include <string>

#include "door/output.h"
#include "game/data/league_exchange.h"
#include "game/data/league_words.h"
#include "game/data/money_text.h"
#include "game/data/player_record.h"
#include "game/data/standings_words.h"
#include "game/game_output.h"
#include "platform/text_conversions.h"

namespace {

// The screen's last column.
constexpr std::size_t screen_width = 79;
// The headings' indent and the rows' indent, as on the top-scores screen.
const std::string indent (15, ' ');
const std::string row_indent (10, ' ');
// Between the columns.
const std::string gap (2, ' ');
// A place as " 1. " to "10. ".
constexpr std::size_t place_width = 4;

// The text padded with blanks, or cut, to the width.
std::string fitted (const std::string &text, std::size_t width)
{
  std::string s = text.substr (0, width);
  return s + std::string (width - s.size (), ' ');
}

std::string place_text (int place)
{
  const std::string s = std::to_string (place) + ". ";
  return std::string (place_width - std::min (s.size (), place_width), ' ') + s;
}

// The widths of the name and board columns: the name's the longest name
// shown (at most a stored name's 35), the board's what is left before the
// widest money.
struct columns {
  std::size_t name = 0;
  std::size_t board = 0;
};

columns columns_of (const league_packet &list)
{
  std::size_t name = std::string (name_column).size ();
  std::size_t board = std::string (board_column).size ();
  std::size_t money = std::string (score_column).size ();
  for (const league_player &p : list.players) {
    name = std::max (name, std::min (p.name.size (), player_name_cap));
    board = std::max (board, p.bbs.size ());
    money = std::max (money, 1 + money_text (p.money).size ());
  }
  const std::size_t fixed = row_indent.size () + place_width + name + 2 * gap.size () + money;
  columns c;
  c.name = name;
  c.board = std::min (board, screen_width > fixed ? screen_width - fixed : 0);
  return c;
}

void heading (const league_packet &list)
{
  const std::string week = printable_text (list.week_of);
  const std::size_t fixed = indent.size () + std::string (league_heading_start).size ()
                            + std::string (league_heading_week).size () + week.size () + 1;
  const std::size_t room = screen_width > fixed ? screen_width - fixed : 0;
  writeln_colour (0, 10, indent + league_heading_start + printable_text (list.league.substr (0, room))
                             + league_heading_week + week + ":");
}

void column_line (const columns &c)
{
  writeln_colour (0, 11, row_indent + std::string (place_width, ' ') + fitted (name_column, c.name) + gap
                             + fitted (board_column, c.board) + gap + score_column);
}

// One player: place, name, board and money.
void player_row (const league_player &p, const columns &c)
{
  write_colour (0, 14, row_indent + place_text (p.place));
  write_colour (0, 12, fitted (printable_text (p.name), c.name) + gap);
  write_colour (0, 15, fitted (printable_text (p.bbs), c.board) + gap);
  write_colour (0, 14, "$");
  writeln_colour (0, 13, money_text (p.money));
}

// "board: leader $money", the board's name cut to what the line leaves.
void leader_line (const league_board &b)
{
  const std::string leader = b.leader.empty () ? league_no_leader
                                               : printable_text (b.leader.substr (0, player_name_cap));
  const std::string money = b.leader.empty () ? "" : money_text (b.money);
  const std::size_t fixed = row_indent.size () + 2 + leader.size () + (money.empty () ? 0 : 2 + money.size ());
  const std::size_t room = screen_width > fixed ? screen_width - fixed : 0;
  write_colour (0, 15, row_indent + printable_text (b.bbs.substr (0, room)) + ": ");
  if (money.empty ()) {
    writeln_colour (0, 12, leader);
    return;
  }
  write_colour (0, 12, leader);
  write_colour (0, 14, " $");
  writeln_colour (0, 13, money);
}

}  // namespace

void show_league_standings ()
{
  const std::optional<league_packet> list = read_league_list ();
  door_clear_screen ();
  if (!list) {
    writeln_colour (0, 10, indent + league_no_list);
    return;
  }
  heading (*list);
  const columns c = columns_of (*list);
  column_line (c);
  for (const league_player &p : list->players)
    player_row (p, c);
  door_writeln ("");
  writeln_colour (0, 10, indent + league_leaders_heading);
  for (const league_board &b : list->boards)
    leader_line (b);
  door_writeln ("");
}
