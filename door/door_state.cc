// The one Door state record of the program.
#include "door/door_state.h"

door_state_t door_state;

void door_state_reset ()
{
  door_state = door_state_t ();
}
