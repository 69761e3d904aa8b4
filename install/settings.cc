// The installer's settings record; the screens that fill it and the control
// file that stores it live elsewhere.
#include "install/settings.h"

install_settings inst;

bool is_game_door ()
{
  return inst.door_name == "ROLVAN";
}
