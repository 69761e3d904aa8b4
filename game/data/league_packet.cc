// The league's packets as text: one field per line, every text
// percent-escaped so that no field holds a space, and the HMAC of all that
// comes before it as the last line. The reader takes any bytes and refuses
// what is not such a packet with a short reason; the names of the packets'
// files are written and read here too.
#include "game/data/league_packet.h"

#include <array>
#include <limits>

#include "game/data/dates.h"
#include "game/data/league_hmac.h"
#include "game/data/player_record.h"
#include "platform/text_conversions.h"

namespace {

constexpr const char *first_line = "ROLVAN-LEAGUE 1";
// The reader compares exactly five bytes with this key and takes the digits from five bytes
// further on, so the trailing space counts and a key of another length needs both places changed.
constexpr const char *hmac_key = "hmac ";
constexpr std::size_t hmac_digits = 64;

// The caps of the packet's texts and lists.
constexpr std::size_t bbs_cap = 70;
// Also the highest place a player line may give, besides being the most player lines in one
// packet.
constexpr std::size_t max_players = 10;
constexpr std::size_t max_boards = 1000;

// A text with every byte below 0x21, "%" and every byte from 0x7F on as %XX;
// the empty text as "%".
std::string escaped (const std::string &text)
{
  // A lone "%" cannot be mistaken for an escaped text, since a real percent sign is written "%25";
  // writing nothing would leave an empty field, which unescaped refuses.
  if (text.empty ())
    return "%";
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char> (c);
    // The test is on the unsigned value because a plain char may be negative from 0x80 on. "A B%"
    // becomes "A%20B%25", so neither a space nor a line feed from a text can break the line into
    // other fields or lines.
    if (b < 0x21 || b == '%' || b >= 0x7f) {
      out += '%';
      out += digits[b >> 4];
      out += digits[b & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

// The text an escaped field stands for; none when it is no such field (a
// byte that should have been escaped, a "%" without two digits) or the text
// is longer than cap.
std::optional<std::string> unescaped (const std::string &field, std::size_t cap)
{
  if (field.empty ())
    return std::nullopt;
  // Must come before the loop, which would refuse a lone "%" for its missing digits.
  if (field == "%")
    return std::string ();
  std::string text;
  for (std::size_t i = 0; i < field.size (); ++i) {
    const auto b = static_cast<unsigned char> (field[i]);
    if (b == '%') {
      // Both digits must lie inside the field: "%4" has size 2 and 0 + 2 >= 2 refuses it, while
      // "%41" has size 3 and goes on to give 4 << 4 | 1 = 0x41, "A".
      if (i + 2 >= field.size ())
        return std::nullopt;
      const int high = hex_digit_value (field[i + 1]), low = hex_digit_value (field[i + 2]);
      if (high < 0 || low < 0)
        return std::nullopt;
      text += static_cast<char> (high << 4 | low);
      // Steps over the two digits; the loop's own increment steps over the percent sign.
      i += 2;
    } else if (b < 0x21 || b >= 0x7f) {
      return std::nullopt;
    } else {
      text += field[i];
    }
    // The cap counts decoded bytes, so "%20" uses up one and not three. Checking after each byte
    // stops an overlong field early.
    if (text.size () > cap)
      return std::nullopt;
  }
  return text;
}

// True for a date of the calendar as YYYY-MM-DD.
bool is_iso_date (const std::string &s)
{
  // The length comes first so that every fixed index below is within the string.
  if (s.size () != 10 || s[4] != '-' || s[7] != '-')
    return false;
  // With only digits left in these places, std::stoi below can neither throw nor take a sign or a
  // blank.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9')
      return false;
  const int y = std::stoi (s.substr (0, 4)), m = std::stoi (s.substr (5, 2)),
            d = std::stoi (s.substr (8, 2));
  // February has 29 here, and the last condition of the return takes that day away outside leap
  // years: 2000-02-29 passes, 1900-02-29 does not. The month's range is tested before it is used
  // as an index.
  static const int month_days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= month_days[m - 1]
         && !(m == 2 && d == 29 && !leap);
}

// A line's fields, split at each space; an empty field (two spaces, a space
// at either end) stays in as empty and is refused by its reader.
std::vector<std::string> fields_of (const std::string &line)
{
  std::vector<std::string> fields;
  std::size_t from = 0;
  // "kind list" gives "kind" from 0 to the space at 4, then the search restarts at 5 and finds
  // none, leaving "list" for the push after the loop. That last push always happens, so even an
  // empty line yields one field and f[0] in read_content exists.
  for (std::size_t space; (space = line.find (' ', from)) != std::string::npos; from = space + 1)
    fields.push_back (line.substr (from, space - from));
  fields.push_back (line.substr (from));
  return fields;
}

// The fields of the packet's head, each of which comes once.
enum head_field { f_kind, f_league, f_from, f_bbs, f_week_of, f_sequence, head_fields };
// The names stand in the order of head_field, because the index found here is used both for the
// seen flags and as the case of the switch in read_content.
constexpr std::array<const char *, head_fields> head_names = {"kind", "league", "from", "bbs",
                                                              "week_of", "sequence"};

// Reads the content (every line before the hmac line) into the packet;
// the reason when it is refused, else empty.
std::string read_content (const std::string &content, league_packet &p)
{
  std::array<bool, head_fields> seen {};
  std::size_t at = 0;
  for (int number = 1; at < content.size (); ++number) {
    // read_league_packet cuts the content just after a line feed, so one is found for every line
    // and end is never npos.
    const std::size_t end = content.find ('\n', at);
    const std::string line = content.substr (at, end - at);
    at = end + 1;
    const std::string where = "line " + std::to_string (number) + ": ";
    if (number == 1) {
      if (line != first_line)
        return "not a league packet";
      continue;
    }
    const std::vector<std::string> f = fields_of (line);
    // A linear search that stops at head_fields when no name matches, which sends the line on to
    // the player and board branches.
    std::size_t head = 0;
    while (head < head_fields && f[0] != head_names[head])
      ++head;
    if (head < head_fields) {
      // A second line of the same name is refused even with the same value, so no later line can
      // override an earlier one.
      if (seen[head])
        return where + "repeated " + head_names[head];
      seen[head] = true;
      if (f.size () != 2)
        return where + "bad " + head_names[head];
      // Declared ahead of the switch because a case label may not jump over an initialised
      // variable in the same scope. Each case assigns one of them and tests it in the same
      // condition.
      std::optional<std::string> text;
      std::optional<fido_address> address;
      std::optional<int64_t> number_value;
      switch (head) {
        case f_kind:
          if (f[1] != "standings" && f[1] != "list")
            return where + "unknown kind";
          p.kind = f[1] == "list" ? league_kind::list : league_kind::standings;
          break;
        case f_league:
          if (!(text = unescaped (f[1], league_name_cap)))
            return where + "bad league";
          p.league = *text;
          break;
        case f_from:
          if (!(address = parse_fido_address (f[1])))
            return where + "bad address";
          p.from = *address;
          break;
        case f_bbs:
          if (!(text = unescaped (f[1], bbs_cap)))
            return where + "bad bbs";
          p.bbs = *text;
          break;
        case f_week_of:
          if (!is_iso_date (f[1]))
            return where + "bad date";
          p.week_of = f[1];
          break;
        case f_sequence:
          // Zero is refused, and the value is held in 64 bits until it is known to fit the
          // unsigned 32-bit field.
          if (!(number_value = exact_decimal (f[1], 1, std::numeric_limits<uint32_t>::max ())))
            return where + "bad sequence";
          p.sequence = static_cast<uint32_t> (*number_value);
          break;
      }
    } else if (f[0] == "player") {
      // The word itself and six values: place, money, date, board, name and bbs.
      if (f.size () != 7)
        return where + "bad player";
      // Tested before the line is added, so ten players are accepted and the eleventh line refuses
      // the whole packet.
      if (p.players.size () == max_players)
        return where + "more than " + std::to_string (max_players) + " players";
      league_player pl;
      std::optional<int64_t> place = exact_decimal (f[1], 1, max_players);
      std::optional<int64_t> money = exact_decimal (f[2], std::numeric_limits<int32_t>::min (),
                                              std::numeric_limits<int32_t>::max ());
      std::optional<fido_address> board = parse_fido_address (f[4]);
      std::optional<std::string> name = unescaped (f[5], player_name_cap);
      std::optional<std::string> bbs = unescaped (f[6], bbs_cap);
      // All the fields are parsed above and then tested from left to right, so the reason names
      // the first bad one; nothing is dereferenced before its test.
      if (!place)
        return where + "bad place";
      if (!money)
        return where + "bad money";
      // The conversion serves only as a test of the date; the text is stored below as it came.
      if (iso_date (f[3]).empty ())
        return where + "bad date";
      if (!board)
        return where + "bad address";
      if (!name)
        return where + "bad name";
      if (!bbs)
        return where + "bad bbs";
      pl.place = static_cast<int> (*place);
      pl.money = static_cast<int32_t> (*money);
      pl.date = f[3];
      pl.board = *board;
      pl.name = *name;
      pl.bbs = *bbs;
      p.players.push_back (pl);
    } else if (f[0] == "board") {
      // The word itself and four values: address, money, bbs and leader.
      if (f.size () != 5)
        return where + "bad board";
      if (p.boards.size () == max_boards)
        return where + "more than " + std::to_string (max_boards) + " boards";
      league_board b;
      std::optional<fido_address> address = parse_fido_address (f[1]);
      std::optional<int64_t> money = exact_decimal (f[2], std::numeric_limits<int32_t>::min (),
                                              std::numeric_limits<int32_t>::max ());
      std::optional<std::string> bbs = unescaped (f[3], bbs_cap);
      std::optional<std::string> leader = unescaped (f[4], player_name_cap);
      if (!address)
        return where + "bad address";
      if (!money)
        return where + "bad money";
      if (!bbs)
        return where + "bad bbs";
      // A board without a leader carries "%", which unescaped returns as a present but empty text,
      // so it passes here.
      if (!leader)
        return where + "bad name";
      b.address = *address;
      b.money = static_cast<int32_t> (*money);
      b.bbs = *bbs;
      b.leader = *leader;
      p.boards.push_back (b);
    } else {
      return where + "unknown line";
    }
  }
  // The head lines may come in any order, even after players or boards, so a missing one is known
  // only when all lines are read.
  for (int head = 0; head < head_fields; ++head)
    if (!seen[head])
      return std::string ("no ") + head_names[head];
  // These rules wait for the end of the loop because the kind and from lines may follow the lines
  // they judge. The board comparison covers zone, net and node.
  if (p.kind == league_kind::standings) {
    if (!p.boards.empty ())
      return "boards in standings";
    for (const league_player &pl : p.players)
      if (pl.board != p.from)
        return "a player of another board in standings";
  }
  return "";
}

// The parts of a name that are the sequence number: decimal without a sign
// or leading zeros, 1 to 4294967295.
std::optional<uint32_t> name_sequence (const std::string &text)
{
  std::optional<int64_t> n = exact_decimal (text, 1, std::numeric_limits<uint32_t>::max ());
  if (!n || text[0] == '-')
    return std::nullopt;
  return static_cast<uint32_t> (*n);
}

}  // namespace

std::string league_packet_text (const league_packet &packet, const std::string &secret)
{
  // The text grows in one string because the HMAC at the end is taken over exactly these bytes,
  // the first line and every line feed included.
  std::string text = std::string (first_line) + "\n";
  text += std::string ("kind ") + (packet.kind == league_kind::list ? "list" : "standings") + "\n";
  text += "league " + escaped (packet.league) + "\n";
  text += "from " + fido_address_text (packet.from) + "\n";
  text += "bbs " + escaped (packet.bbs) + "\n";
  // This date and the players' dates go out unescaped, so the caller must give them without spaces
  // or line feeds.
  text += "week_of " + packet.week_of + "\n";
  text += "sequence " + std::to_string (packet.sequence) + "\n";
  for (const league_player &pl : packet.players)
    text += "player " + std::to_string (pl.place) + " " + std::to_string (pl.money) + " " + pl.date
            + " " + fido_address_text (pl.board) + " " + escaped (pl.name) + " " + escaped (pl.bbs)
            + "\n";
  for (const league_board &b : packet.boards)
    text += "board " + fido_address_text (b.address) + " " + std::to_string (b.money) + " "
            + escaped (b.bbs) + " " + escaped (b.leader) + "\n";
  // If the library cannot start, the digits are empty and the line is just "hmac ", which
  // read_league_packet refuses as "bad HMAC".
  return text + hmac_key + league_hmac_hex (secret, text) + "\n";
}

// The checks run from the outside in: size, first line, place and form of the HMAC, its value, and
// only then the fields. With a secret given, read_content therefore never sees bytes whose HMAC
// did not match.
league_read_result read_league_packet (const std::string &bytes, const std::string *secret)
{
  league_read_result result;
  if (bytes.size () > league_packet_limit) {
    result.why = "over 64 KB";
    return result;
  }
  // Taking in the line feed refuses a longer first line that merely begins the same way. It also
  // guarantees enough bytes for the size () - 2 below.
  if (bytes.compare (0, std::string (first_line).size () + 1, std::string (first_line) + "\n") != 0) {
    result.why = "not a league packet";
    return result;
  }
  // The last line is the HMAC of every byte before it.
  const std::size_t last = bytes.empty () || bytes.back () != '\n'
                               ? std::string::npos
                               : bytes.rfind ('\n', bytes.size () - 2);
  const std::size_t hmac_at = last == std::string::npos ? last : last + 1;
  if (hmac_at == std::string::npos || bytes.compare (hmac_at, 5, hmac_key) != 0) {
    result.why = "no HMAC";
    return result;
  }
  // The 6 is the five bytes of the key and the final line feed: a full line has 5 + 64 + 1 = 70
  // bytes, leaving 64 digits.
  const std::string hex = bytes.substr (hmac_at + 5, bytes.size () - hmac_at - 6);
  // The form is required even without a secret, when the value is not compared. Capitals are
  // refused, as league_hmac_hex writes lower case.
  bool well_formed = hex.size () == hmac_digits;
  for (char c : hex)
    well_formed = well_formed && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  if (!well_formed) {
    result.why = "bad HMAC";
    return result;
  }
  const std::string content = bytes.substr (0, hmac_at);
  if (secret != nullptr && !league_hmac_matches (*secret, content, hex)) {
    result.why = "wrong HMAC";
    return result;
  }
  // Filled apart from the result, so a packet refused halfway leaves result.packet empty; exactly
  // one of packet and why is set on return.
  league_packet p;
  result.why = read_content (content, p);
  if (result.why.empty ())
    result.packet = p;
  return result;
}

std::string league_file_name (const fido_address &from, uint32_t sequence, league_kind kind)
{
  return fido_net_node_hex (from) + "-" + std::to_string (sequence)
         + (kind == league_kind::list ? ".rvs" : ".rvl");
}

std::optional<league_file_name_parts> parse_league_file_name (const std::string &name)
{
  // The shortest name is 8 hexadecimal digits, the dash, one digit and a suffix of 4, which makes
  // 14; the fixed indexes below rely on it.
  if (name.size () < 14 || name[8] != '-')
    return std::nullopt;
  const std::string suffix = name.substr (name.size () - 4);
  if (suffix != ".rvl" && suffix != ".rvs")
    return std::nullopt;
  league_file_name_parts parts;
  int values[2] = {0, 0};
  for (int i = 0; i < 8; ++i) {
    const int digit = hex_digit_value (name[i]);
    if (digit < 0)
      return std::nullopt;
    // The index i / 4 sends the first four digits to the net and the next four to the node:
    // "00010065" gives 0x0001 = 1 and 0x0065 = 101.
    values[i / 4] = values[i / 4] << 4 | digit;
  }
  // Four hexadecimal digits reach 65535, but parse_fido_address allows a net or node only up to
  // 32767.
  if (values[0] > 32767 || values[1] > 32767)
    return std::nullopt;
  // The 13 is the 8 digits, the dash and the suffix: "00010065-17.rvl" has 15 characters, so 2 are
  // taken from index 9, "17".
  std::optional<uint32_t> sequence = name_sequence (name.substr (9, name.size () - 13));
  if (!sequence)
    return std::nullopt;
  parts.net = values[0];
  parts.node = values[1];
  parts.sequence = *sequence;
  parts.kind = suffix == ".rvs" ? league_kind::list : league_kind::standings;
  return parts;
}
