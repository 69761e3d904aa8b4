// The installer's settings record and the BBS-type word of each digit; the
// screens that fill the record and the control file that stores it live
// elsewhere.
#include "install/settings.h"

#include "platform/control_file_words.h"

install_settings inst;

std::string bbs_type_word (int type)
{
  for (const bbs_type_word_row &w : bbs_type_words)
    if (type >= 0 && w.digit == type)
      return w.word;
  return "";
}

bool is_game_door ()
{
  return inst.door_name == "ROLVAN";
}
