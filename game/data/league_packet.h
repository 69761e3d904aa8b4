// The league's packets: a board's standings for the week (.rvl, a member to
// the hub) and the league list (.rvs, the hub to every member), in a small
// versioned text format of our own with an HMAC-SHA256 of the content under
// the secret the two boards share. The reader takes any bytes: what is not a
// packet of the format, or fails its HMAC, is refused with the reason.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/league_settings.h"

enum class league_kind {
  standings,  // .rvl: a board's top ten of its week
  list,       // .rvs: the league's top ten and each board's leader
};

// The most a packet file may hold.
constexpr std::size_t league_packet_limit = 64 * 1024;

struct league_player {
  int place = 0;          // the list's place, 1 first (standings: their order)
  std::string name;       // as the board's record stores it (at most 35)
  int32_t money = 0;
  std::string date;       // the record's MM-DD-YY date
  fido_address board;     // the player's board (standings: the sender)
  std::string bbs;        // that board's name (the list; standings: empty)
};

struct league_board {
  fido_address address;
  std::string bbs;        // the board's name
  std::string leader;     // its week's first player (empty: nobody yet)
  int32_t money = 0;
};

struct league_packet {
  league_kind kind = league_kind::standings;
  std::string league;     // the league's name
  fido_address from;      // the sender
  std::string bbs;        // the sender's board name
  std::string week_of;    // the ISO date of the Monday of the week
  uint32_t sequence = 0;  // the sender's number, higher for every later packet
  std::vector<league_player> players;  // at most ten
  std::vector<league_board> boards;    // the list's boards
};

// The packet's bytes, signed with the secret.
std::string league_packet_text (const league_packet &packet, const std::string &secret);

struct league_read_result {
  std::optional<league_packet> packet;  // none when refused
  std::string why;                      // why it was refused, for the log
};
// Reads a packet's bytes; with a secret its HMAC must be valid under it
// (without one, for the door directory's own copies, it is not checked).
// Texts keep every byte they carried; whoever shows them shows control
// characters as dots.
league_read_result read_league_packet (const std::string &bytes, const std::string *secret);

// A league file's name: the sender's net and node as 4 + 4 hexadecimal
// digits, a dash, the sequence number, and .rvl or .rvs ("00010065-17.rvl").
std::string league_file_name (const fido_address &from, uint32_t sequence, league_kind kind);
struct league_file_name_parts {
  int net = 0;
  int node = 0;
  uint32_t sequence = 0;
  league_kind kind = league_kind::standings;
};
// The parts of a name that is a league file's name exactly; none otherwise.
std::optional<league_file_name_parts> parse_league_file_name (const std::string &name);
