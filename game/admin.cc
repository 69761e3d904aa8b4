// The commands of rolvan-admin over rvscore.dat, rvhof.dat and the in-use
// flags: files read whole and checked before anything is written, records,
// flags, the data lock and the week's turn all the game's data code (so the
// week turns as a game turns it). Printing is left to the program's main.
#include "game/admin.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "game/data/bulletins.h"
#include "game/data/data_lock.h"
#include "game/data/dates.h"
#include "game/data/in_use_flags.h"
#include "game/data/json_bulletin.h"
#include "game/data/league_exchange.h"
#include "game/data/league_words.h"
#include "game/data/money_text.h"
#include "game/data/player_record.h"
#include "game/data/week_file.h"
#include "game/data/week_turn.h"
#include "platform/code_page.h"
#include "platform/control_file_words.h"
#include "platform/dos_file.h"
#include "platform/file_lock.h"
#include "platform/installer_host.h"
#include "platform/log_file.h"
#include "platform/sysop_error.h"
#include "platform/text_conversions.h"

const char admin_usage[] =
  "Usage: rolvan-admin [-C DIR] [--json] COMMAND [ARGUMENT...]\n"
  "       rolvan-admin --help | -h | --version\n"
  "\n"
  "The sysop's tool for a Rolvan door's data files; run it in the door directory\n"
  "or name that directory with -C.\n"
  "\n"
  "Options (before or after the command):\n"
  "  -C DIR            works in DIR, as if started there (before the command; a\n"
  "                    second -C is taken from the first)\n"
  "  --json            players and hof as a JSON array, league as a JSON object\n"
  "  --                ends the options: remove -- --help removes a player called\n"
  "                    --help\n"
  "\n"
  "Commands:\n"
  "  players [--json]  this week's players: name, money, turns left, the date of\n"
  "                    the last visit, the week (as the date of its Monday)\n"
  "  hof [--json]      the hall of fame: the day the game began, the weekly winners\n"
  "  remove NAME       removes a player from this week's list\n"
  "  new-week          turns the week now: the leader goes into the hall of fame\n"
  "                    and becomes last week's top score; the week's list empties\n"
  "                    (where nodes play at once, as a node turns it: this week's\n"
  "                    players stay, the leader is the best of an earlier week)\n"
  "  unlock            removes the in-use flags (rvinuse.flg, rvinuse.d/*) that no\n"
  "                    running game holds, left by a game that was killed\n"
  "  bulletins [NODE]  writes every bulletin ROLVAN<NODE>.CTL (node 1 when not\n"
  "                    given) configures from the files as they are now\n"
  "  league [NODE]     the league's pass as node NODE's game makes it after a save\n"
  "                    (ROLVAN<NODE>.CTL, node 1 when not given): takes the\n"
  "                    packets the mailer brought, sends what is due, then prints\n"
  "                    the league list: place, name, board and money of each\n"
  "                    player, and each board's leader (--json: as JSON)\n"
  "\n"
  "A change waits for no game: while a node plays it is refused. Every change is\n"
  "one atomic rewrite; a damaged file is reported and left as it is.\n"
  "\n"
  "Environment:\n"
  "  none: the files are the door's, in the current directory\n"
  "\n"
  "Exit status:\n"
  "  0  done\n"
  "  1  refused (a game is playing, no such player), not a door directory (no\n"
  "     rvscore.dat), a file damaged or unreadable, a league directory missing or\n"
  "     not writable, or the league's keys incomplete\n"
  "  2  the command was not understood\n"
  "\n"
  "See rolvan-admin(8) and rolvan(6).\n";

namespace {

// What the flags say while rolvan-admin holds them (a caller shown the
// in-use farewell meanwhile reads this name).
const std::string admin_flag_text = holder_text ("rolvan-admin", 0);

// A player's flag as the listings name it.
std::string listed_flag_name (const std::string &file)
{
  return std::string (player_flag_directory) + "/" + file;
}

// A data file's records, read whole; false (with the reason in err) when it
// cannot be read or is not whole records of at least `least`. A missing file
// gives no records when `missing_ok`.
bool read_records (const char *name, std::size_t least, bool missing_ok,
                   std::vector<player_record> &records, std::vector<std::string> &raw,
                   admin_result &r)
{
  std::string bytes;
  int code = dos_read_file_checked (name, bytes);
  records.clear ();
  raw.clear ();
  if (code == dos_file_not_found && missing_ok)
    return true;
  if (code != dos_ok) {
    r.err += dos_failure_detail () + "\n";
    r.code = 1;
    return false;
  }
  if (bytes.size () % player_record_size != 0 || bytes.size () / player_record_size < least) {
    r.err += std::string (name) + ": damaged: " + std::to_string (bytes.size ()) + " bytes, not "
             + (least > 1 ? "at least " + std::to_string (least) + " " : "") + "whole "
             + std::to_string (player_record_size) + "-byte records; left as it is\n";
    r.code = 1;
    return false;
  }
  for (std::size_t at = 0; at < bytes.size (); at += player_record_size) {
    raw.push_back (bytes.substr (at, player_record_size));
    records.push_back (decode_player (raw.back ()));
  }
  return true;
}

// Rewrites a data file from records in one atomic rewrite.
bool write_records (const char *name, const std::vector<std::string> &raw, admin_result &r)
{
  std::string bytes;
  for (const std::string &rec : raw)
    bytes += rec;
  if (dos_rewrite_file_checked (name, bytes) == dos_ok)
    return true;
  r.err += dos_failure_detail () + "\n";
  r.code = 1;
  return false;
}

// A stored date as YYYY-MM-DD; one that is no date as it is.
std::string shown_date (const std::string &stored)
{
  std::string iso = iso_date (stored);
  return iso.empty () ? stored : iso;
}

// The records from `first` on, as the listing asks: lines or a JSON array.
// Dates are ISO dates, the week the date of its Monday (in JSON also the
// stored number).
std::string listing (const std::vector<player_record> &records, std::size_t first, bool json)
{
  std::string out = json ? "[" : "";
  for (std::size_t i = first; i < records.size (); i++) {
    const player_record &p = records[i];
    if (json) {
      out += std::string (i > first ? ",\n " : "") + "{\"name\": " + json_text (p.name)
             + ", \"money\": " + std::to_string (p.money) + ", \"turns_left\": "
             + std::to_string (p.turns_left) + ", \"date\": " + json_text (shown_date (p.date))
             + ", \"week\": " + std::to_string (p.week_number) + ", \"week_of\": \""
             + iso_monday_of_week (p.week_number) + "\"}";
    } else {
      std::string name = cp437_to_utf8 (printable_text (p.name));
      std::string money = "$" + money_text (p.money);
      out += name + std::string (p.name.size () < 36 ? 36 - p.name.size () : 1, ' ')
             + std::string (money.size () < 14 ? 14 - money.size () : 1, ' ') + money
             + std::string (6 - std::min<std::size_t> (5, std::to_string (p.turns_left).size ()), ' ')
             + std::to_string (p.turns_left) + "  " + printable_text (shown_date (p.date))
             + "  week of " + iso_monday_of_week (p.week_number) + "\n";
    }
  }
  return json ? out + "]\n" : out;
}

// Why a flag could not be taken, for the sysop.
std::string flag_refusal (const std::string &name, lock_result result, const dos_lock_file &lock)
{
  switch (result) {
  case lock_result::held:
    return name + ": a game is being played (" + printable_text (holder_line (lock.holder_text ()))
           + ")";
  case lock_result::not_a_file:
    return name + ": not a regular file";
  default:
    return dos_failure_detail ();
  }
}

// What a change holds: the in-use flag, as a game holds it, so that no game
// starts meanwhile; and where nodes play at once (rvinuse.d/ is there) every
// player's flag too, and the shared files' lock, as their games' loads and
// saves take it.
struct change_locks {
  bool shared = false;  // rvinuse.d/ is there: the nodes play at once
  dos_lock_file flag, data;
  std::vector<std::unique_ptr<dos_lock_file>> players;
};

// Takes every flag and the data lock for a change; false (with the reason)
// when a game is being played. A flag left by a killed game is taken over,
// as a game would.
bool take_flags_and_data_lock (change_locks &locks, admin_result &r)
{
  lock_result result = locks.flag.take (in_use_flag_file, admin_flag_text);
  if (result != lock_result::taken) {
    r.err += flag_refusal (in_use_flag_file, result, locks.flag) + "; nothing changed\n";
    r.code = 1;
    return false;
  }
  std::vector<std::string> names;
  if (dos_list_directory_checked (player_flag_directory, names) != dos_ok)
    return true;
  locks.shared = true;
  // A held lock refuses the change: what was taken so far is given back.
  auto refuse = [&] (const std::string &name, const dos_lock_file &lock) {
    r.err += (name == data_lock_file_name && result == lock_result::held ? name + " is held by another game"
                                                                         : flag_refusal (name, result, lock))
             + "; nothing changed\n";
    r.code = 1;
    for (const auto &taken : locks.players)
      taken->release ();
    locks.players.clear ();
    locks.flag.remove ();
    return false;
  };
  for (const std::string &n : names) {
    const std::string name = listed_flag_name (n);
    auto lock = std::make_unique<dos_lock_file> ();
    result = lock->take (name, admin_flag_text);
    if (result != lock_result::taken)
      return refuse (name, *lock);
    locks.players.push_back (std::move (lock));
  }
  result = take_data_lock (locks.data, admin_flag_text, data_lock_wait_ms);
  if (result != lock_result::taken)
    return refuse (data_lock_file_name, locks.data);
  return true;
}

// Gives back every flag and the data lock after a change: the shared files'
// lock let go, the flags removed, as a game's end does (the players' were
// left by killed games).
void give_back_flags_and_data_lock (change_locks &locks, admin_result &r)
{
  locks.data.release ();
  for (std::size_t i = 0; i < locks.players.size (); i++)
    if (locks.players[i]->remove () != dos_ok) {
      r.err += dos_failure_detail () + "\n";
      r.code = 1;
    }
  if (locks.flag.remove () != dos_ok) {
    r.err += dos_failure_detail () + "\n";
    r.code = 1;
  }
}

admin_result players (bool json)
{
  admin_result r;
  std::vector<player_record> t;
  std::vector<std::string> raw;
  if (read_records (score_file_name, 2, true, t, raw, r))
    r.out = t.size () <= 2 && !json ? "No players this week.\n" : listing (t, 2, json);
  return r;
}

admin_result hall_of_fame (bool json)
{
  admin_result r;
  std::vector<player_record> hof;
  std::vector<std::string> raw;
  if (!read_records (hof_file_name, 1, true, hof, raw, r))
    return r;
  if (!json && !hof.empty ())
    r.out = cp437_to_utf8 (printable_text (hof[0].name + shown_date (hof[0].date))) + "\n";
  r.out += listing (hof, 1, json);
  return r;
}

// The name as the game compares it, its letters in upper case.
std::string name_key (const std::string &name)
{
  return upper_text (stored_name (name));
}

admin_result remove_player (const std::string &name)
{
  admin_result r;
  change_locks locks;
  if (!take_flags_and_data_lock (locks, r))
    return r;
  std::vector<player_record> t;
  std::vector<std::string> raw;
  if (read_records (score_file_name, 2, false, t, raw, r)) {
    std::vector<std::string> kept (raw.begin (), raw.begin () + 2);
    for (std::size_t i = 2; i < t.size (); i++)
      if (name_key (t[i].name) != name_key (name))
        kept.push_back (raw[i]);
    if (kept.size () == raw.size ()) {
      r.err += std::string (score_file_name) + ": no player " + name + " this week\n";
      r.code = 1;
    } else if (write_records (score_file_name, kept, r)) {
      r.out = name + " removed from this week's players\n";
    }
  }
  give_back_flags_and_data_lock (locks, r);
  return r;
}

admin_result new_week ()
{
  admin_result r;
  change_locks locks;
  if (!take_flags_and_data_lock (locks, r))
    return r;
  std::vector<player_record> t, hof;
  std::vector<std::string> raw, hof_raw;
  if (read_records (score_file_name, 2, false, t, raw, r)
      && read_records (hof_file_name, 1, true, hof, hof_raw, r)) {
    if (hof_raw.empty ()) {
      player_record header;
      header.name = hof_header_name;
      header.date = today_string ();
      hof_raw.push_back (encode_player (header));
    }
    // The week turns as a node's first load of the new week turns it; where
    // the nodes play at once the players of this week stay.
    const int16_t week = locks.shared ? playing_week (week_of_today (), read_turned_week ())
                                      : week_of_today ();
    const week_turn turn = turn_week (t, hof_raw, week, locks.shared, nullptr);
    if (!turn.has_winner) {
      r.out = t.size () < 3 ? "No player this week: nothing to turn\n"
                            : "No player of an earlier week: nothing to turn\n";
    } else if (write_week_turn (turn) != dos_ok) {
      r.err += dos_failure_detail () + "\n";
      r.code = 1;
    } else {
      r.out = "The week is turned: " + cp437_to_utf8 (printable_text (turn.winner.name))
              + " with $" + money_text (turn.winner.money) + " goes into the hall of fame\n";
    }
  }
  give_back_flags_and_data_lock (locks, r);
  return r;
}

// What a node's control file says that rolvan-admin's commands for that
// node read as the game and the runtime read it.
struct node_control {
  std::string name;      // ROLVAN<NODE>.CTL
  bool multinode = false;
  std::string bbs_name;  // BBSNAME
};

// Reads node `node`'s control file: MULTINODE and BBSNAME, every other line
// handed to `other` with its number. False (with the reason in r) when the
// node is no node 1-99 or the file cannot be read.
bool read_node_control (const std::string &node, node_control &c, admin_result &r,
                        const std::function<void (const std::string &line, int number)> &other)
{
  const bool node_ok = !node.empty () && node.size () <= 2
                       && std::all_of (node.begin (), node.end (),
                                       [] (char ch) { return ch >= '0' && ch <= '9'; })
                       && text_to_int (node) >= 1;
  if (!node_ok) {
    r.err = "No such node: " + node + " (1-99)\n";
    r.code = 2;
    return false;
  }
  c.name = "ROLVAN" + node + ".CTL";
  // Two control files of the node's name in different cases: the game
  // would not start, and neither is read here.
  if (const std::string clash = dos_names_clash (c.name); !clash.empty ()) {
    r.err = clash + "\n";
    r.code = 1;
    return false;
  }
  text_reader file;
  if (file.open_checked (c.name) != dos_ok) {
    r.err += dos_failure_detail () + "\n";
    r.code = 1;
    return false;
  }
  constexpr std::size_t bbs_name_cap = 70;
  for (int number = 1; !file.eof (); number++) {
    const std::string line = file.read_line ();
    if (control_line_holds (line, "MULTINODE", key_form::alone))
      c.multinode = true;
    else if (control_line_holds (line, "BBSNAME", key_form::word))
      c.bbs_name = config_value_text (line).substr (0, bbs_name_cap);
    else
      other (line, number);
  }
  file.close ();
  return true;
}

// Under MULTINODE, the shared files' lock as a game's save takes it (the
// pending saves folded into rvscore.dat); false with the reason in r, ended
// by what is then not done.
bool take_node_data_lock (const node_control &c, dos_lock_file &lock, const std::string &not_done,
                          admin_result &r)
{
  if (!c.multinode)
    return true;
  lock_result result = take_data_lock (lock, admin_flag_text, data_lock_wait_ms);
  if (result == lock_result::taken)
    return true;
  r.err += (result == lock_result::held ? std::string (data_lock_file_name) + " is held by another game"
                                        : flag_refusal (data_lock_file_name, result, lock))
           + "; " + not_done + "\n";
  r.code = 1;
  return false;
}

// The bulletins as node `node`'s game would write them after a save: the
// paths and MULTINODE read as the game reads them, the board's name from
// BBSNAME as the runtime reads it; under MULTINODE the shared files' lock is
// held while they are written.
admin_result bulletins (const std::string &node)
{
  admin_result r;
  node_control control;
  bulletin_paths paths;
  if (!read_node_control (node, control, r,
                          [&paths] (const std::string &line, int) { take_bulletin_key (line, paths); }))
    return r;
  if (paths.ansi.empty () && paths.html.empty () && paths.json.empty ()) {
    r.out = control.name + " names no bulletin: nothing written\n";
    return r;
  }

  dos_lock_file lock;
  if (!take_node_data_lock (control, lock, "nothing written", r))
    return r;
  std::vector<player_record> t;
  std::vector<std::string> raw;
  if (read_records (score_file_name, 2, false, t, raw, r)) {
    // A refused bulletin has been named on standard error.
    const std::vector<std::string> written = write_standings_bulletins (paths, control.bbs_name, t);
    const std::size_t configured = (paths.ansi.empty () ? 0 : paths.plain.empty () ? 1 : 2)
                                   + !paths.html.empty () + !paths.json.empty ();
    for (const std::string &p : written)
      r.out += "Written: " + cp437_to_utf8 (printable_text (p)) + "\n";
    if (written.size () != configured)
      r.code = 1;
  }
  if (control.multinode)
    lock.release ();
  return r;
}

// A stored text for the sysop's terminal: control characters as dots, code
// page 437 as UTF-8, padded with blanks to `width` characters.
std::string shown_text (const std::string &cp437, std::size_t width)
{
  return cp437_to_utf8 (printable_text (cp437)) + std::string (width > cp437.size () ? width - cp437.size () : 0, ' ');
}

// The league list as lines: "place. name  board  $money" per player, then
// each board's address, name, leader and his money; columns as wide as
// their widest text.
std::string league_list_lines (const league_packet &list)
{
  std::size_t name_width = 0, bbs_width = 0, address_width = 0, board_width = 0, leader_width = 0;
  for (const league_player &p : list.players) {
    name_width = std::max (name_width, p.name.size ());
    bbs_width = std::max (bbs_width, p.bbs.size ());
  }
  for (const league_board &b : list.boards) {
    address_width = std::max (address_width, fido_address_text (b.address).size ());
    board_width = std::max (board_width, b.bbs.size ());
    leader_width = std::max (leader_width, b.leader.size ());
  }
  std::string out = league_heading_start + shown_text (list.league, 0) + league_heading_week
                    + shown_text (list.week_of, 0) + ":\n";
  if (list.players.empty ())
    out += "No players this week.\n";
  for (const league_player &p : list.players)
    out += std::string (p.place < 10 ? " " : "") + std::to_string (p.place) + ". " + shown_text (p.name, name_width)
           + "  " + shown_text (p.bbs, bbs_width) + "  $" + money_text (p.money) + "\n";
  out += std::string (league_leaders_heading) + "\n";
  for (const league_board &b : list.boards)
    out += shown_text (fido_address_text (b.address), address_width) + "  " + shown_text (b.bbs, board_width)
           + "  "
           + (b.leader.empty () ? std::string (league_no_leader)
                                : shown_text (b.leader, leader_width) + "  $" + money_text (b.money))
           + "\n";
  return out;
}

// The league list as one JSON object.
std::string league_list_json (const std::string &league, const std::optional<league_packet> &list)
{
  std::string out = "{\"league\": " + json_text (list ? list->league : league) + ", \"week_of\": "
                    + (list ? json_text (list->week_of) : std::string ("null")) + ",\n \"players\": [";
  if (list)
    for (std::size_t i = 0; i < list->players.size (); i++) {
      const league_player &p = list->players[i];
      out += std::string (i > 0 ? ",\n  " : "\n  ") + "{\"place\": " + std::to_string (p.place)
             + ", \"name\": " + json_text (p.name) + ", \"board\": " + json_text (p.bbs)
             + ", \"address\": \"" + fido_address_text (p.board) + "\", \"money\": "
             + std::to_string (p.money) + "}";
    }
  out += "],\n \"boards\": [";
  if (list)
    for (std::size_t i = 0; i < list->boards.size (); i++) {
      const league_board &b = list->boards[i];
      out += std::string (i > 0 ? ",\n  " : "\n  ") + "{\"address\": \"" + fido_address_text (b.address)
             + "\", \"bbs\": " + json_text (b.bbs) + ", \"leader\": " + json_text (b.leader)
             + ", \"money\": " + std::to_string (b.money) + "}";
    }
  return out + "]}\n";
}

// The league's pass as node `node`'s game runs it after a save: the league
// keys, MULTINODE and BBSNAME of its control file, the standings of
// rvscore.dat; under MULTINODE the shared files' lock is held meanwhile.
// Then the league list as it now stands.
// The node's LOGFILE while rolvan-admin league runs; empty: none.
std::string league_log_name;

// A warning of the league's pass as the game's call log writes it.
void league_log_warning (const std::string &text)
{
  log_file_append_line (league_log_name, log_warning_mark + text);
}

admin_result league (const std::string &node, bool json)
{
  league_log_name.clear ();
  admin_result r;
  node_control control;
  league_settings settings;
  std::string warnings;
  auto take = [&] (const std::string &line, int number) {
    std::string fault;
    if (take_league_key (line, settings, fault) && !fault.empty ())
      warnings += control_line_fault (control.name, number, line, fault) + "\n";
    else if (control_line_holds (line, "LOGFILE", key_form::word))
      league_log_name = config_value_text (line).substr (0, log_file_cap);
  };
  if (!read_node_control (node, control, r, take))
    return r;
  r.err = warnings;
  if (!settings.on ()) {
    r.err += control.name + " names no league\n";
    r.code = 1;
    return r;
  }
  if (const std::vector<std::string> faults = league_settings_faults (settings); !faults.empty ()) {
    for (const std::string &f : faults)
      r.err += control.name + ": " + f + "\n";
    r.err += "nothing taken or sent\n";
    r.code = 1;
    return r;
  }

  dos_lock_file lock;
  if (!take_node_data_lock (control, lock, "nothing taken or sent", r))
    return r;
  std::vector<player_record> t;
  std::vector<std::string> raw;
  if (read_records (score_file_name, 2, false, t, raw, r)) {
    // Each refused packet is named on standard error and, as the game names
    // it, in the node's LOGFILE.
    if (!league_log_name.empty ())
      set_sysop_warning_log (league_log_warning);
    const league_pass_result pass = league_pass (settings, league_own_of (control.bbs_name, t));
    set_sysop_warning_log (nullptr);
    if (pass.code != 0) {
      // The directory as the control file names it, its control characters as dots.
      r.err += printable_text (pass.error) + "\n";
      r.code = 1;
    } else {
      const std::optional<league_packet> list = read_league_list ();
      if (json)
        r.out = league_list_json (settings.name, list);
      else
        r.out = list ? league_list_lines (*list) : std::string (league_no_list) + "\n";
    }
  }
  if (control.multinode)
    lock.release ();
  return r;
}

// The flags no running game holds go; while any is held, none goes.
admin_result unlock ()
{
  admin_result r;
  std::vector<std::string> names = {in_use_flag_file};
  std::vector<std::string> more;
  if (dos_list_directory_checked (player_flag_directory, more) == dos_ok)
    for (const std::string &n : more)
      names.push_back (listed_flag_name (n));

  std::vector<std::unique_ptr<dos_lock_file>> taken;
  std::vector<std::string> taken_names, was;
  for (const std::string &name : names) {
    // What the flag says, before taking it writes over it; a missing flag is
    // not made.
    std::string text;
    if (dos_read_file_checked (name, text, dos_small_file_limit) == dos_file_not_found)
      continue;
    auto lock = std::make_unique<dos_lock_file> ();
    lock_result result = lock->take (name, admin_flag_text);
    if (result != lock_result::taken) {
      r.err += flag_refusal (name, result, *lock) + "\n";
      r.code = 1;
      continue;
    }
    taken.push_back (std::move (lock));
    taken_names.push_back (name);
    was.push_back (printable_text (holder_line (text)));
  }
  if (r.code != 0) {
    // A node plays: the flags taken meanwhile are let go, none removed.
    for (const auto &lock : taken)
      lock->release ();
    r.err += "A game is being played: no flag removed\n";
    return r;
  }
  for (std::size_t i = 0; i < taken.size (); i++) {
    if (taken[i]->remove () != dos_ok) {
      r.err += dos_failure_detail () + "\n";
      r.code = 1;
    } else {
      r.out += "Removed " + taken_names[i] + (was[i].empty () ? "" : " (" + cp437_to_utf8 (was[i]) + ")") + "\n";
    }
  }
  if (taken.empty ())
    r.out = "No in-use flag to remove\n";
  return r;
}

}  // namespace

namespace {

// A command line not understood: what is wrong, exit 2.
admin_result not_understood (const std::string &why)
{
  admin_result r;
  r.code = 2;
  r.err = "rolvan-admin: " + why + "; see --help\n";
  return r;
}

// The command line read as Linux tools read theirs: options before the
// command (-C DIR, --json, --help) and after it (--json), -- ending them.
struct command_line {
  std::vector<std::string> directories;  // -C, in order
  bool json = false;
  bool help = false;
  std::string command;
  std::vector<std::string> operands;
};

// Reads the words; empty with the refusal in r when they are not understood.
std::optional<command_line> read_command_line (const std::vector<std::string> &args,
                                               admin_result &r)
{
  command_line c;
  bool options = true, have_command = false;
  for (std::size_t i = 0; i < args.size (); i++) {
    const std::string &a = args[i];
    if (options && a == "--") {
      options = false;
    } else if (options && a == "--json") {
      c.json = true;
    } else if (options && !have_command && (a == "--help" || a == "-h")) {
      c.help = true;
    } else if (options && !have_command && a.rfind ("-C", 0) == 0) {
      if (a.size () == 2 && i + 1 == args.size ()) {
        r = not_understood ("-C needs a directory");
        return std::nullopt;
      }
      c.directories.push_back (a.size () > 2 ? a.substr (2) : args[++i]);
    } else if (options && a.size () > 1 && a[0] == '-') {
      r = not_understood ("'" + a + "' is not an option");
      return std::nullopt;
    } else if (!have_command) {
      c.command = a;
      have_command = true;
    } else {
      c.operands.push_back (a);
    }
  }
  return c;
}

// Whether a command takes that many words after it.
bool operands_fit (const command_line &c)
{
  if (c.command == "remove")
    return !c.operands.empty ();
  if (c.command == "bulletins" || c.command == "league")
    return c.operands.size () <= 1;
  return c.operands.empty ();
}

}  // namespace

admin_result admin_run (const std::vector<std::string> &args)
{
  admin_result r;
  std::optional<command_line> read = read_command_line (args, r);
  if (!read)
    return r;
  const command_line &c = *read;
  if (c.help) {
    r.out = admin_usage;
    return r;
  }
  static const char *const commands[] = {"players", "hof", "remove", "new-week", "unlock",
                                         "bulletins", "league"};
  if (c.command.empty ()) {
    r.code = 2;
    r.err = admin_usage;
    return r;
  }
  if (std::find (std::begin (commands), std::end (commands), c.command) == std::end (commands))
    return not_understood ("'" + c.command + "' is not a command");
  const bool listing_command = c.command == "players" || c.command == "hof";
  if ((c.json && !listing_command && c.command != "league") || !operands_fit (c)) {
    r.code = 2;
    r.err = admin_usage;
    return r;
  }
  for (const std::string &dir : c.directories)
    if (dos_change_directory_checked (dir) != dos_ok) {
      r.code = 1;
      r.err = "rolvan-admin: " + dos_failure_detail () + "\n";
      return r;
    }
  // The door's player file makes a door directory; the game writes it at
  // its first start.
  std::string bytes;
  const int score = dos_read_file_checked (score_file_name, bytes);
  if (score == dos_file_not_found || score == dos_path_not_found) {
    r.code = 1;
    const std::string here = current_directory ();
    r.err = "rolvan-admin: " + (here.empty () ? std::string (".") : here)
            + ": not a door directory (no " + score_file_name + ")\n";
    return r;
  }
  if (listing_command)
    return c.command == "players" ? players (c.json) : hall_of_fame (c.json);
  if (c.command == "remove") {
    std::string name = c.operands[0];
    for (std::size_t i = 1; i < c.operands.size (); i++)
      name += " " + c.operands[i];
    return remove_player (name);
  }
  if (c.command == "bulletins")
    return bulletins (c.operands.empty () ? "1" : c.operands[0]);
  if (c.command == "league")
    return league (c.operands.empty () ? "1" : c.operands[0], c.json);
  return c.command == "new-week" ? new_week () : unlock ();
}
