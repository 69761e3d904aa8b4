// The control-file vocabulary that the door and the installer share: the
// BBSTYPE words with the type numbers they select and the installer's digits,
// and the column rule by which the game's and the installer's readers take a
// key. Header-only data in platform/, the one layer both programs link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// BBS type numbers.
enum bbs_type_number : int {
  bbs_maint = 0, bbs_local = 1, bbs_sysop = 2, bbs_pcb12 = 4, bbs_wwiv = 5,
  bbs_rbbs = 7, bbs_phoenix = 8, bbs_wildcat = 9, bbs_pcb14 = 10,
  bbs_doorsys = 11, bbs_spitfire = 12, bbs_2am = 13, bbs_door32 = 14,
};

// A BBSTYPE value word, the type it selects, and the digit the installer
// offers it under (-1: not offered).
struct bbs_type_word_row {
  const char *word;
  uint8_t type;
  int digit;
};

inline constexpr bbs_type_word_row bbs_type_words[] = {
  { "LOCAL", bbs_local, -1 },     { "SYSOP", bbs_sysop, -1 },
  { "RBBS", bbs_rbbs, 1 },        { "QUICK", bbs_rbbs, 2 },
  { "PCB12", bbs_pcb12, 3 },      { "WWIV", bbs_wwiv, 4 },
  { "PHOENIX", bbs_phoenix, 5 },  { "WILDCAT", bbs_wildcat, 6 },
  { "PCB14", bbs_pcb14, 7 },      { "DOORSYS", bbs_doorsys, 8 },
  { "SPITFIRE", bbs_spitfire, 9 }, { "2AM", bbs_2am, -1 },
  { "DOOR32", bbs_door32, 0 },
};

// The column rule: when the line begins, in column 1, with the key exactly as
// given, value becomes the rest of the line after the key and one separating
// character (whatever it is), untrimmed and cut to capacity, and the result
// is true; otherwise value is left alone.
inline bool control_column_value (const std::string &line, const char *key,
                                  std::size_t capacity, std::string &value)
{
  std::size_t length = std::char_traits<char>::length (key);
  if (line.compare (0, length, key) != 0)
    return false;
  value = line.size () > length + 1 ? line.substr (length + 1, capacity) : std::string ();
  return true;
}
