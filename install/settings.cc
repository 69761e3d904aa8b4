// The installer's settings record and the BBS-type words; the screens that
// fill the record and the control file that stores it live elsewhere.
#include "install/settings.h"

install_settings inst;

std::string bbs_type_word (int type)
{
  static const char *const words[] = {
    "RBBS", "QUICK", "PCB12", "WWIV", "PHOENIX",
    "WILDCAT", "PCB14", "DOORSYS", "SPITFIRE",
  };
  if (type < 1 || type > 9)
    return "";
  return words[type - 1];
}

bool is_game_door ()
{
  return inst.door_name == "ROLVAN";
}
