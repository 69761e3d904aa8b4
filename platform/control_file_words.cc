// The control-file vocabulary: the BBS type rows looked up, the runtime
// reader's words, and the key rule of every reader.
#include "platform/control_file_words.h"

#include <algorithm>

#include "platform/text_conversions.h"

namespace {

// Only this much of a word or a value text is looked at.
constexpr std::size_t config_text_cap = 80;

// The text's characters a to z in upper case.
std::string upper_ascii (std::string s)
{
  for (char &c : s)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char> (c - 'a' + 'A');
  return s;
}

// The first row of a type number.
const bbs_type_row *row_of_type (int type)
{
  for (const bbs_type_row &row : bbs_types)
    if (row.type == type)
      return &row;
  return nullptr;
}

}  // namespace

const bbs_type_row *bbs_type_of_word (const std::string &word)
{
  for (const bbs_type_row &row : bbs_types)
    if (!word.empty () && word == row.word)
      return &row;
  return nullptr;
}

std::string bbs_type_word (int digit)
{
  for (const bbs_type_row &row : bbs_types)
    if (digit >= 0 && row.digit == digit)
      return row.word;
  return "";
}

std::string bbs_type_name (int type)
{
  const bbs_type_row *row = row_of_type (type);
  return row != nullptr ? row->name : "";
}

std::string bbs_drop_file_name (int type, int node)
{
  const bbs_type_row *row = row_of_type (type);
  if (row == nullptr)
    return "";
  std::string name = row->drop_file;
  const std::string number = std::to_string (node);
  for (std::size_t x = name.find ('x'); x != std::string::npos; x = name.find ('x', x + number.size ()))
    name.replace (x, 1, number);
  return name;
}

std::string config_word (const std::string &line, int n)
{
  std::size_t pos = 0;
  for (int i = 1;; ++i) {
    while (pos < line.size () && line[pos] == ' ')
      ++pos;
    if (pos >= line.size ())
      return "";
    std::size_t end = line.find (' ', pos);
    if (end == std::string::npos)
      end = line.size ();
    if (i == n)
      return upper_ascii (line.substr (pos, std::min (end - pos, config_text_cap)));
    pos = end;
  }
}

std::string config_value_text (const std::string &line)
{
  std::size_t pos = line.find_first_not_of (' ');
  if (pos == std::string::npos)
    return "";
  pos = line.find (' ', pos);
  if (pos == std::string::npos)
    return "";
  pos = line.find_first_not_of (' ', pos);
  if (pos == std::string::npos)
    return "";
  std::size_t end = line.find_last_not_of (' ');
  return line.substr (pos, std::min (end + 1 - pos, config_text_cap));
}

int config_word_count (const std::string &line)
{
  if (line.empty () || line[0] == ';' || (line.size () > 1 && line[1] == ';'))
    return 0;
  int count = 0;
  for (int n = 1; n <= 3; ++n)
    if (!config_word (line, n).empty ())
      ++count;
  return count;
}

bool control_line_holds (const std::string &line, std::string_view key, key_form form)
{
  switch (form) {
    case key_form::word:
      return config_word_count (line) > 0 && config_word (line, 1) == key;
    case key_form::column:
      return line.compare (0, key.size (), key) == 0;
    case key_form::alone: {
      std::size_t end = line.find_last_not_of (' ');
      return end != std::string::npos && line.compare (0, end + 1, key) == 0;
    }
  }
  return false;
}

bool control_column_value (const std::string &line, std::string_view key, std::size_t capacity,
                           std::string &value)
{
  if (!control_line_holds (line, key, key_form::column))
    return false;
  value = line.size () > key.size () + 1 ? line.substr (key.size () + 1, capacity) : std::string ();
  return true;
}

namespace {

// The league's keys that hold no secret; any other key of a word beginning
// with LEAGUE is LEAGUEKEY or may be it misspelt.
constexpr std::string_view league_plain_keys[] = {"LEAGUE",       "LEAGUEADDR", "LEAGUEHUB",
                                                  "LEAGUEMEMBER", "LEAGUEOUT",  "LEAGUEIN"};

// A line as the sysop is shown it: a line that may hold a league's secret
// keeps its key and, when it looks like one, the board's address, never the
// rest.
std::string line_shown (const std::string &line)
{
  const std::string key = line.substr (0, line.find_first_of (" \t"));
  const std::string upper = upper_text (key);
  bool plain = upper.rfind ("LEAGUE", 0) != 0;
  for (std::string_view k : league_plain_keys)
    plain = plain || upper == k;
  if (plain)
    return line;
  std::string rest = line.substr (key.size ());
  std::string shown = key;
  const std::size_t from = rest.find_first_not_of (" \t");
  if (from == std::string::npos)
    return shown;
  rest.erase (0, from);
  const std::string word = rest.substr (0, rest.find_first_of (" \t"));
  if (word.find_first_not_of ("0123456789:/") == std::string::npos) {
    shown += " " + word;
    rest.erase (0, word.size ());
  }
  return rest.find_first_not_of (" \t") == std::string::npos ? shown : shown + " (secret not shown)";
}

}  // namespace

std::string control_line_fault (const std::string &file, int number, const std::string &line,
                                const std::string &what)
{
  std::string shown = printable_text (line_shown (line.substr (0, line.find_last_not_of (' ') + 1)));
  return file + ":" + std::to_string (number) + ": " + shown + ": " + what;
}
