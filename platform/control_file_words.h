// The control-file vocabulary that the door, the game and the installer
// share: one row per BBS type word (the type it selects, the installer's
// digit, the display name, the drop file), the runtime reader's word grammar,
// and the one rule by which every reader and the installer's save tell which
// key a line holds. In platform/, the one layer all three programs link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// BBS type numbers.
enum bbs_type_number : int {
  bbs_maint = 0, bbs_local = 1, bbs_sysop = 2, bbs_pcb12 = 4, bbs_wwiv = 5,
  bbs_rbbs = 7, bbs_phoenix = 8, bbs_wildcat = 9, bbs_pcb14 = 10,
  bbs_doorsys = 11, bbs_spitfire = 12, bbs_2am = 13, bbs_door32 = 14,
};

// A BBS type as the control file, the installer and the screens name it.
struct bbs_type_row {
  const char *word;       // the BBSTYPE value word; empty: no word selects it
  uint8_t type;
  int digit;              // the installer's digit for it; -1: not offered
  const char *name;       // the display name
  const char *drop_file;  // the drop file shown, "x" standing for the node
};

inline constexpr bbs_type_row bbs_types[] = {
  { "", bbs_maint, -1, "Maint", "n/a" },
  { "LOCAL", bbs_local, -1, "Local", "n/a" },
  { "SYSOP", bbs_sysop, -1, "Sysop", "n/a" },
  { "RBBS", bbs_rbbs, 1, "RBBS 16+", "DORINFOx.DEF" },
  { "QUICK", bbs_rbbs, 2, "RBBS 16+", "DORINFOx.DEF" },
  { "PCB12", bbs_pcb12, 3, "PCBoard 12", "PCBOARD.SYS" },
  { "WWIV", bbs_wwiv, 4, "WWIV", "CHAIN.TXT" },
  { "PHOENIX", bbs_phoenix, 5, "Phoenix", "INFO.BBS" },
  { "WILDCAT", bbs_wildcat, 6, "Wildcat", "CALLINFO.BBS" },
  { "PCB14", bbs_pcb14, 7, "PCBoard 14", "PCBOARD.SYS" },
  { "DOORSYS", bbs_doorsys, 8, "DOORSYS", "DOOR.SYS" },
  { "SPITFIRE", bbs_spitfire, 9, "Spitfire", "SFDOORS.DAT" },
  { "2AM", bbs_2am, -1, "2am-bbs", "JUMPER.DAT" },
  { "DOOR32", bbs_door32, 0, "DOOR32", "DOOR32.SYS" },
};

// The row of a BBSTYPE value word (upper case); nullptr when none has it.
const bbs_type_row *bbs_type_of_word (const std::string &word);
// The word of the installer's digit; empty when none has it.
std::string bbs_type_word (int digit);
// The display name of a type; empty for a number no row has.
std::string bbs_type_name (int type);
// The drop file shown for a type, its "x" replaced by the node; empty for a
// number no row has.
std::string bbs_drop_file_name (int type, int node);

// The runtime reader's grammar: words separated by spaces, a comment when
// ";" is the first or second character, a word or value text cut to 80.
// The n-th space-separated word of a line, upper-cased, or empty.
std::string config_word (const std::string &line, int n);
// Everything after the first word and its spaces, trailing spaces removed.
std::string config_value_text (const std::string &line);
// 0 for a comment or empty line, else the words among the first three.
int config_word_count (const std::string &line);

// How a reader takes a key from a line.
enum class key_form {
  word,    // the runtime's reader: the line's first word, in any case
  column,  // the game's reader: the key exactly, in capitals, from column 1
  alone,   // the game's switch: the key alone on its line, trailing spaces allowed
};

// Which key a line holds: true when the line holds key in the given form.
bool control_line_holds (const std::string &line, std::string_view key, key_form form);

// The column form's value: when the line holds the key in that form, value
// becomes the rest of the line after the key and one separating character
// (whatever it is), untrimmed and cut to capacity, and the result is true;
// otherwise value is left alone.
bool control_column_value (const std::string &line, std::string_view key, std::size_t capacity,
                           std::string &value);

// The game's keys: the game's reader and its bulletins' reader take them; the
// runtime's reader knows them as keys of the file that are not its own.
inline constexpr const char *game_key_words[] = {
  "TURNS",  "MONEY",     "BBSPATH",   "MULTINODE",    "ANSBUL",    "ASCBUL",    "HTMLBUL",
  "JSONBUL", "LEAGUE",   "LEAGUEADDR", "LEAGUEHUB",   "LEAGUEMEMBER", "LEAGUEKEY", "LEAGUEOUT",
  "LEAGUEIN"};

// True when every keyword of a table of the game's readers is one of the
// game's keys (the tables check themselves at compile time).
template <typename Table>
constexpr bool keys_are_game_key_words (const Table &table)
{
  for (const auto &row : table) {
    bool known = false;
    for (const char *word : game_key_words)
      known = known || std::string_view (row.keyword) == word;
    if (!known)
      return false;
  }
  return true;
}

// A line of a control file as the sysop's warnings and errors name it: the
// file as the disk spells it, the line's number, the line (trailing blanks
// removed, control characters as dots; of a LEAGUEKEY line, or a line whose
// key may be it misspelt, only the key and the board's address, the secret
// never) and what is wrong with it:
// "ROLVAN1.CTL:7: TURNS twenty: not a number, read as 0".
std::string control_line_fault (const std::string &file, int number, const std::string &line,
                                const std::string &what);
