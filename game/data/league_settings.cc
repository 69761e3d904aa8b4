// The league's keys of the game's control file: FidoNet addresses read and
// written, each key taken from its line by the game's column rule, and what
// a league that is on still lacks. Reading the file is the readers' own.
#include "game/data/league_settings.h"

#include <algorithm>
#include <array>

#include "platform/control_file_words.h"
#include "platform/text_conversions.h"

namespace {

// A part of an address: decimal digits without a sign or leading zeros,
// from min to max; -1 otherwise.
int address_part (const std::string &text, int min, int max)
{
  return static_cast<int> (exact_decimal (text, min, max).value_or (-1));
}

// The text without its trailing blanks.
std::string without_trailing_blanks (const std::string &text)
{
  std::size_t end = text.find_last_not_of (" \t");
  return end == std::string::npos ? std::string () : text.substr (0, end + 1);
}

constexpr const char *not_an_address = "not an address zone:net/node";

// The league's keys and what each one's value is. The longer keys come
// before LEAGUE, whose column rule every one of them also matches.
enum class key_value { address, hub, member, secret, out_dir, in_dir, name };
struct league_key {
  const char *keyword;
  key_value value;
};
constexpr std::array<league_key, 7> league_keys = {{
  {"LEAGUEADDR", key_value::address},
  {"LEAGUEHUB", key_value::hub},
  {"LEAGUEMEMBER", key_value::member},
  {"LEAGUEKEY", key_value::secret},
  {"LEAGUEOUT", key_value::out_dir},
  {"LEAGUEIN", key_value::in_dir},
  {"LEAGUE", key_value::name},
}};

// Every key of the table is one the runtime's reader knows as the game's.
static_assert (keys_are_game_key_words (league_keys));

// The most a line's value is looked at: an address, a space and a secret.
constexpr std::size_t value_cap = 255;

// Takes "address secret" into the settings, a later line for the same board
// replacing the earlier one's secret.
bool take_secret (const std::string &value, league_settings &settings, std::string &fault)
{
  const std::string text = without_trailing_blanks (value);
  const std::size_t space = text.find (' ');
  const std::size_t secret_at = space == std::string::npos ? space : text.find_first_not_of (' ', space);
  if (secret_at == std::string::npos) {
    fault = "not a board's address and a secret";
    return false;
  }
  std::optional<fido_address> board = parse_fido_address (text.substr (0, space));
  if (!board) {
    fault = not_an_address;
    return false;
  }
  std::string secret = text.substr (secret_at);
  if (secret.size () > league_secret_cap) {
    fault = "a secret of more than " + std::to_string (league_secret_cap) + " characters";
    return false;
  }
  for (league_secret &s : settings.secrets)
    if (s.board == *board) {
      s.secret = secret;
      return true;
    }
  settings.secrets.push_back ({*board, secret});
  return true;
}

// Takes a directory's name, refusing one longer than its cap rather than
// cutting it into another directory's name.
bool take_directory (const std::string &value, std::string &dir, std::string &fault)
{
  if (value.size () > league_directory_cap) {
    fault = "a directory of more than " + std::to_string (league_directory_cap) + " characters";
    return false;
  }
  dir = value;
  return true;
}

}  // namespace

std::optional<fido_address> parse_fido_address (const std::string &text)
{
  const std::size_t colon = text.find (':');
  const std::size_t slash = text.find ('/');
  if (colon == std::string::npos || slash == std::string::npos || slash < colon)
    return std::nullopt;
  fido_address a;
  a.zone = address_part (text.substr (0, colon), 1, 32767);
  a.net = address_part (text.substr (colon + 1, slash - colon - 1), 0, 32767);
  a.node = address_part (text.substr (slash + 1), 0, 32767);
  if (a.zone < 0 || a.net < 0 || a.node < 0)
    return std::nullopt;
  return a;
}

std::string fido_address_text (const fido_address &a)
{
  return std::to_string (a.zone) + ":" + std::to_string (a.net) + "/" + std::to_string (a.node);
}

std::string fido_net_node_hex (const fido_address &a)
{
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (int value : {a.net, a.node})
    for (int shift = 12; shift >= 0; shift -= 4)
      hex += digits[(value >> shift) & 0xf];
  return hex;
}

const std::string *league_settings::secret_of (const fido_address &board) const
{
  for (const league_secret &s : secrets)
    if (s.board == board)
      return &s.secret;
  return nullptr;
}

std::optional<fido_address> league_settings::member_of (int net, int node) const
{
  for (const fido_address &m : members)
    if (m.net == net && m.node == node)
      return m;
  return std::nullopt;
}

bool take_league_key (const std::string &line, league_settings &settings, std::string &fault)
{
  fault.clear ();
  for (const league_key &k : league_keys) {
    std::string value;
    const std::size_t cap = k.value == key_value::name ? league_name_cap : value_cap + 1;
    if (!control_column_value (line, k.keyword, cap, value))
      continue;
    std::optional<fido_address> address;
    if (k.value == key_value::address || k.value == key_value::hub || k.value == key_value::member) {
      address = parse_fido_address (without_trailing_blanks (value));
      if (!address) {
        fault = not_an_address;
        return true;
      }
    }
    switch (k.value) {
      case key_value::address: settings.address = address; break;
      case key_value::hub: settings.hub = address; break;
      case key_value::member:
        if (std::find (settings.members.begin (), settings.members.end (), *address)
            == settings.members.end ())
          settings.members.push_back (*address);
        break;
      case key_value::secret: take_secret (value, settings, fault); break;
      case key_value::out_dir: take_directory (value, settings.out_dir, fault); break;
      case key_value::in_dir: take_directory (value, settings.in_dir, fault); break;
      case key_value::name: settings.name = value; break;
    }
    return true;
  }
  return false;
}

std::vector<std::string> league_settings_faults (const league_settings &settings)
{
  std::vector<std::string> faults;
  if (!settings.on ())
    return faults;
  if (!settings.address)
    faults.push_back ("LEAGUEADDR is missing");
  if (!settings.hub)
    faults.push_back ("LEAGUEHUB is missing");
  if (settings.out_dir.empty ())
    faults.push_back ("LEAGUEOUT is missing");
  if (settings.in_dir.empty ())
    faults.push_back ("LEAGUEIN is missing");
  if (!settings.address || !settings.hub)
    return faults;
  if (!settings.is_hub ()) {
    if (settings.secret_of (*settings.hub) == nullptr)
      faults.push_back ("no LEAGUEKEY for the hub " + fido_address_text (*settings.hub));
    return faults;
  }
  if (settings.members.empty ())
    faults.push_back ("no LEAGUEMEMBER on the hub");
  for (std::size_t i = 0; i < settings.members.size (); ++i) {
    const fido_address &m = settings.members[i];
    if (m.net == settings.hub->net && m.node == settings.hub->node)
      faults.push_back ("LEAGUEMEMBER " + fido_address_text (m) + " has the hub's net and node");
    else if (settings.member_of (m.net, m.node) != m)
      faults.push_back ("LEAGUEMEMBER " + fido_address_text (m) + " has the net and node of "
                        + fido_address_text (*settings.member_of (m.net, m.node)));
    else if (settings.secret_of (m) == nullptr)
      faults.push_back ("no LEAGUEKEY for the member " + fido_address_text (m));
  }
  return faults;
}
