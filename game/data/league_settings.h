// The league's keys of the game's control file: the league's name, this
// board's and the hub's FidoNet addresses, the member boards (on the hub),
// the shared secrets, and the mailer's outbound and secure inbound. Read by
// the game's column rule (key in column 1, in capitals), by the game and by
// rolvan-admin alike. Without LEAGUE nothing of the league is done.
#pragma once

#include <optional>
#include <string>
#include <vector>

// A FidoNet address zone:net/node without a point: zone 1-32767, net and
// node 0-32767.
struct fido_address {
  int zone = 0;
  int net = 0;
  int node = 0;
  bool operator== (const fido_address &) const = default;
};

// "21:1/101" read; none when the text is not exactly such an address.
std::optional<fido_address> parse_fido_address (const std::string &text);
// The address as "21:1/101".
std::string fido_address_text (const fido_address &a);
// Net and node as 4 + 4 hexadecimal digits, lower case ("00010065"): the
// league files' and the outbound's names for that board.
std::string fido_net_node_hex (const fido_address &a);

// The caps of the keys' values.
constexpr std::size_t league_name_cap = 40;
constexpr std::size_t league_secret_cap = 64;
constexpr std::size_t league_directory_cap = 255;

struct league_secret {
  fido_address board;
  std::string secret;  // never shown nor logged
};

struct league_settings {
  std::string name;                         // LEAGUE; empty: no league
  std::optional<fido_address> address;      // LEAGUEADDR
  std::optional<fido_address> hub;          // LEAGUEHUB
  std::vector<fido_address> members;        // LEAGUEMEMBER lines (the hub's)
  std::vector<league_secret> secrets;       // LEAGUEKEY lines
  std::string out_dir;                      // LEAGUEOUT
  std::string in_dir;                       // LEAGUEIN

  bool on () const { return !name.empty (); }
  // This board is the league's hub (its address is the hub's).
  bool is_hub () const { return address && hub && *address == *hub; }
  // The secret shared with that board; none when no LEAGUEKEY names it.
  const std::string *secret_of (const fido_address &board) const;
  // A member board of the hub with that net and node (the names of the
  // league's files carry no zone).
  std::optional<fido_address> member_of (int net, int node) const;
};

// The league keys of the game's control file: when the line holds one (the
// column rule), its value is taken and the result is true; a value that does
// not parse (an address, "LEAGUEKEY address secret") leaves the settings as
// they were and sets fault to the words the sysop is told ("not an address
// zone:net/node"), which the reader puts after the file and line.
bool take_league_key (const std::string &line, league_settings &settings, std::string &fault);

// What a league that is on still lacks before it can run ("LEAGUEADDR is
// missing", "no LEAGUEKEY for the hub 21:1/100", ...): one text each, empty
// when nothing is missing.
std::vector<std::string> league_settings_faults (const league_settings &settings);
