// One pass of the league's exchange: the directories checked, the packets of
// LEAGUEIN taken or refused (moved to league/bad/ and reported), this
// board's standings (a member) or the league list merged from every board's
// (the hub) written when they changed, and the waiting files handed to the
// mailer (league_outbound). Nothing read from a packet is ever a path.
#include "game/data/league_exchange.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "game/data/dates.h"
#include "game/data/league_outbound.h"
#include "game/data/standings_view.h"
#include "game/data/standings_words.h"
#include "platform/dos_file.h"
#include "platform/sysop_error.h"
#include "platform/text_conversions.h"

namespace {

const std::string league_dir = std::string (league_dir_name) + "/";
const std::string out_dir = league_dir + "out";
const std::string bad_dir = league_dir + "bad";
const std::string boards_dir = league_dir + "boards";
const std::string sequence_file = league_dir + "sequence";
const std::string sent_file = league_dir + "sent.rvl";
const std::string list_file = league_dir + "list.rvs";

// The most a board's name takes in a packet.
constexpr std::size_t bbs_cap = 70;

// A board's waiting lists on the hub: league/out/<net><node>.
std::string member_out_dir (const fido_address &member)
{
  return out_dir + "/" + fido_net_node_hex (member);
}

// The hub's kept packet of a member: league/boards/<net><node>.rvl.
std::string board_file (const fido_address &member)
{
  return boards_dir + "/" + fido_net_node_hex (member) + ".rvl";
}

// Why a directory cannot be used, for standard error; empty when it can.
std::string directory_fault (const std::string &what, const std::string &dir)
{
  std::vector<std::string> names;
  dos_entry entry;
  if (dos_entry_of_checked (dir, entry) != dos_ok || entry.kind == dos_entry_kind::missing)
    return what + dir + ": no such directory";
  if (dos_list_directory_checked (dir, names) != dos_ok)
    return what + dir + ": not a directory";
  if (dos_may_write_directory_checked (dir) != dos_ok)
    return what + dir + ": not writable";
  return "";
}

// The league's directories made where missing and every one checked; the
// first that cannot be used, or empty.
std::string league_directories_fault (const league_settings &settings)
{
  std::vector<std::string> dirs = {league_dir_name, out_dir, bad_dir};
  if (settings.is_hub ()) {
    dirs.push_back (boards_dir);
    for (const fido_address &m : settings.members)
      dirs.push_back (member_out_dir (m));
  }
  for (const std::string &dir : dirs) {
    dos_make_directory_checked (dir);
    if (std::string fault = directory_fault ("", dir); !fault.empty ())
      return fault;
  }
  return "";
}

// A packet the door directory keeps (its own copies: no HMAC checked).
std::optional<league_packet> kept_packet (const std::string &dos_name)
{
  std::string bytes;
  if (dos_read_no_link_checked (dos_name, bytes, league_packet_limit) != dos_ok)
    return std::nullopt;
  return read_league_packet (bytes, nullptr).packet;
}

// The last sequence number this board used: league/sequence, and never
// below that of its last packet sent (the file lost or damaged).
uint32_t last_sequence (const league_settings &settings)
{
  uint32_t last = 0;
  std::string bytes;
  if (dos_read_no_link_checked (sequence_file, bytes, 32) == dos_ok) {
    while (!bytes.empty () && (bytes.back () == '\n' || bytes.back () == '\r'))
      bytes.pop_back ();
    last = static_cast<uint32_t> (
        exact_decimal (bytes, 0, std::numeric_limits<uint32_t>::max ()).value_or (0));
  }
  if (std::optional<league_packet> own = kept_packet (settings.is_hub () ? list_file : sent_file))
    last = std::max (last, own->sequence);
  return last;
}

// The next sequence number, stored before any packet carries it.
std::optional<uint32_t> next_sequence (const league_settings &settings)
{
  const uint32_t last = last_sequence (settings);
  if (last == std::numeric_limits<uint32_t>::max ())
    return std::nullopt;
  if (dos_rewrite_file_checked (sequence_file, std::to_string (last + 1) + "\n") != dos_ok) {
    sysop_warning ("league: " + dos_failure_detail ());
    return std::nullopt;
  }
  return last + 1;
}

// A league file of LEAGUEIN to be looked at.
struct inbound_file {
  std::string name;
  league_file_name_parts parts;
};

// Moves a refused file to league/bad/ (a ".1", ".2" ... after a name that is
// there already) and reports it; what cannot be moved is deleted.
void refuse (const std::string &in_name, const std::string &name, const std::string &why,
             league_pass_result &result)
{
  result.refused++;
  const std::string shown = "league: " + printable_text (name) + ": " + why;
  int code = dos_file_already_exists;
  for (int n = 0; n < 1000 && code == dos_file_already_exists; ++n)
    code = dos_move_file_checked (in_name, bad_dir + "/" + name + (n ? "." + std::to_string (n) : ""));
  if (code == dos_ok) {
    sysop_warning (shown + ", moved to league/bad/");
    return;
  }
  const std::string detail = dos_failure_detail ();
  if (dos_delete_checked (in_name) == dos_ok)
    sysop_warning (shown + ", deleted (" + detail + ")");
  else
    sysop_warning (shown + ", left in LEAGUEIN (" + detail + ")");
}

// Why a league file of LEAGUEIN is refused, or empty when its packet is to
// be kept (then in bytes). The sender and its secret come from the name.
std::string refusal_of (const league_settings &settings, const inbound_file &f,
                        const std::string &in_name, std::string &bytes)
{
  const bool hub = settings.is_hub ();
  if (f.parts.kind != (hub ? league_kind::standings : league_kind::list))
    return hub ? "a league list, not standings" : "standings, not a league list";
  std::optional<fido_address> sender = hub ? settings.member_of (f.parts.net, f.parts.node)
                                            : settings.hub;
  if (!sender || sender->net != f.parts.net || sender->node != f.parts.node)
    return hub ? "not from a member board" : "not from the hub";
  dos_entry entry;
  if (dos_entry_of_checked (in_name, entry) != dos_ok || entry.kind != dos_entry_kind::file)
    return "not a regular file";
  if (entry.size > league_packet_limit)
    return "over 64 KB";
  if (dos_read_no_link_checked (in_name, bytes, league_packet_limit) != dos_ok)
    return "not readable";
  const std::string *secret = settings.secret_of (*sender);
  if (secret == nullptr)
    return "no LEAGUEKEY for " + fido_address_text (*sender);
  league_read_result r = read_league_packet (bytes, secret);
  if (!r.packet)
    return r.why;
  const league_packet &p = *r.packet;
  if (p.kind != f.parts.kind)
    return "not the kind of its name";
  if (p.from != *sender)
    return "from " + fido_address_text (p.from) + ", not " + fido_address_text (*sender);
  if (p.sequence != f.parts.sequence)
    return "sequence " + std::to_string (p.sequence) + ", not its name's";
  if (p.league != settings.name)
    return "of another league";
  std::optional<league_packet> kept = kept_packet (hub ? board_file (*sender) : list_file);
  if (kept && p.sequence <= kept->sequence)
    return "sequence " + std::to_string (p.sequence) + " not above the "
           + std::to_string (kept->sequence) + " kept";
  return "";
}

// Takes the league files of LEAGUEIN: each one kept (the hub's board file,
// a member's list) and deleted there, or refused. Other files are left.
void take_inbound (const league_settings &settings, league_pass_result &result)
{
  std::vector<std::string> names;
  if (dos_list_directory_checked (settings.in_dir, names) != dos_ok)
    return;
  std::vector<inbound_file> files;
  for (const std::string &name : names)
    if (std::optional<league_file_name_parts> parts = parse_league_file_name (name))
      files.push_back ({name, *parts});
  // A board's files in the order it wrote them.
  std::stable_sort (files.begin (), files.end (), [] (const inbound_file &a, const inbound_file &b) {
    return std::tie (a.parts.net, a.parts.node, a.parts.sequence)
           < std::tie (b.parts.net, b.parts.node, b.parts.sequence);
  });
  for (const inbound_file &f : files) {
    const std::string in_name = dos_directory_prefix (settings.in_dir) + f.name;
    std::string bytes;
    const std::string why = refusal_of (settings, f, in_name, bytes);
    if (!why.empty ()) {
      refuse (in_name, f.name, why, result);
      continue;
    }
    const std::string keep = settings.is_hub ()
                                 ? board_file (*settings.member_of (f.parts.net, f.parts.node))
                                 : list_file;
    if (dos_rewrite_file_checked (keep, bytes) != dos_ok) {
      sysop_warning ("league: " + dos_failure_detail ());
      continue;
    }
    dos_delete_checked (in_name);
    result.taken++;
  }
}

// A stored record's date as a packet carries it: a date of the calendar as
// MM-DD-YY, else the Monday of the week.
std::string packet_date (const std::string &date, const std::string &week_of)
{
  if (!iso_date (date).empty ())
    return date;
  return week_of.substr (5, 2) + "-" + week_of.substr (8, 2) + "-" + week_of.substr (2, 2);
}

// This board's own players as a packet lists them.
std::vector<league_player> own_players (const league_settings &settings, const league_own &own)
{
  std::vector<league_player> players;
  for (std::size_t i = 0; i < own.top.size () && i < standings_rows; ++i) {
    const player_record &r = own.top[i];
    players.push_back ({static_cast<int> (i + 1), stored_name (r.name), r.money,
                        packet_date (r.date, own.week_of), *settings.address, ""});
  }
  return players;
}

// The packet's content apart from its sequence, to tell a changed one.
std::string content_of (league_packet p)
{
  p.sequence = 1;
  return league_packet_text (p, "");
}

// The head of this board's next packet.
league_packet own_packet (const league_settings &settings, const league_own &own, league_kind kind)
{
  league_packet p;
  p.kind = kind;
  p.league = settings.name;
  p.from = *settings.address;
  p.bbs = own.bbs.substr (0, bbs_cap);
  p.week_of = own.week_of;
  return p;
}

// The league list of the hub's week: its own first ten and every kept
// board packet of its week_of, by money (ties: board, then place), and one
// line per board, the hub first, with its leader.
league_packet hub_list (const league_settings &settings, const league_own &own)
{
  league_packet list = own_packet (settings, own, league_kind::list);
  std::vector<league_player> all;
  for (league_player pl : own_players (settings, own)) {
    pl.bbs = list.bbs;
    all.push_back (pl);
  }
  list.boards.push_back ({*settings.address, list.bbs, all.empty () ? "" : all[0].name,
                          all.empty () ? 0 : all[0].money});
  for (const fido_address &m : settings.members) {
    league_board board {m, "", "", 0};
    if (std::optional<league_packet> p = kept_packet (board_file (m))) {
      board.bbs = p->bbs;
      if (p->week_of == own.week_of && !p->players.empty ()) {
        board.leader = p->players[0].name;
        board.money = p->players[0].money;
      }
      if (p->week_of == own.week_of)
        for (league_player pl : p->players) {
          pl.board = m;
          pl.bbs = p->bbs;
          all.push_back (pl);
        }
    }
    list.boards.push_back (board);
  }
  std::stable_sort (all.begin (), all.end (), [] (const league_player &a, const league_player &b) {
    return a.money > b.money;
  });
  for (std::size_t i = 0; i < all.size () && i < standings_rows; ++i) {
    all[i].place = static_cast<int> (i + 1);
    list.players.push_back (all[i]);
  }
  return list;
}

// Writes a packet of this board's when its content differs from the copy
// kept; the copy, then the files for the mailer, each under its own
// board's secret. Returns false when nothing new was written.
bool write_if_changed (const league_settings &settings, league_packet packet,
                       const std::string &copy)
{
  std::optional<league_packet> last = kept_packet (copy);
  if (last && content_of (*last) == content_of (packet))
    return false;
  std::optional<uint32_t> sequence = next_sequence (settings);
  if (!sequence)
    return false;
  packet.sequence = *sequence;
  const league_kind kind = packet.kind;
  const std::string name = league_file_name (packet.from, packet.sequence, kind);
  std::vector<std::pair<fido_address, std::string>> sends;
  if (settings.is_hub ())
    for (const fido_address &m : settings.members)
      sends.push_back ({m, member_out_dir (m) + "/" + name});
  else
    sends.push_back ({*settings.hub, out_dir + "/" + name});
  for (const auto &[board, file] : sends) {
    const std::string bytes = league_packet_text (packet, *settings.secret_of (board));
    // What is written is a packet the reader takes.
    league_read_result check = read_league_packet (bytes, settings.secret_of (board));
    if (!check.packet) {
      sysop_warning ("league: " + name + ": " + check.why + ", not written");
      return false;
    }
    if (dos_rewrite_file_checked (file, bytes) != dos_ok)
      sysop_warning ("league: " + dos_failure_detail ());
  }
  if (dos_rewrite_file_checked (copy, league_packet_text (packet, "")) != dos_ok)
    sysop_warning ("league: " + dos_failure_detail ());
  return true;
}

}  // namespace

league_pass_result league_pass (const league_settings &settings, const league_own &own)
{
  league_pass_result result;
  if (!settings.on ())
    return result;
  if (std::vector<std::string> faults = league_settings_faults (settings); !faults.empty ()) {
    result.code = 1;
    result.error = faults.front ();
    return result;
  }
  // One after the other: league/ is made only once the mailer's directories
  // are there.
  using fault_of = std::string (*) (const league_settings &);
  const fault_of faults[] = {
    [] (const league_settings &s) { return directory_fault ("LEAGUEIN ", s.in_dir); },
    [] (const league_settings &s) { return directory_fault ("LEAGUEOUT ", s.out_dir); },
    league_directories_fault,
  };
  for (fault_of fault : faults)
    if (std::string why = fault (settings); !why.empty ()) {
      result.code = 1;
      result.error = why;
      return result;
    }
  take_inbound (settings, result);
  if (settings.is_hub ()) {
    write_if_changed (settings, hub_list (settings, own), list_file);
    for (const fido_address &m : settings.members)
      result.sent += league_attach_waiting (settings.out_dir, m, member_out_dir (m));
  } else {
    league_packet standings = own_packet (settings, own, league_kind::standings);
    standings.players = own_players (settings, own);
    write_if_changed (settings, standings, sent_file);
    result.sent += league_attach_waiting (settings.out_dir, *settings.hub, out_dir);
  }
  return result;
}

std::optional<league_packet> read_league_list ()
{
  return kept_packet (list_file);
}

league_own league_own_of (const std::string &bbs_name, const std::vector<player_record> &table)
{
  const standings s = standings_of (bbs_name, table, {});
  league_own own;
  own.bbs = bbs_name;
  // A week this board's clock has left behind (nobody has played since
  // Monday to turn it) has no players in the league's new week.
  const int16_t today = week_of_today ();
  const bool ended = week_is_later (today, s.week);
  own.week_of = iso_monday_of_week (ended ? today : s.week);
  if (!ended)
    own.top = s.top;
  return own;
}
