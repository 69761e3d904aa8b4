// The ALT-key table of the sysop's keys: which procedure and name each letter
// holds, and the dispatch of a local extended key's scan code to it. The
// procedures themselves live with the sysop keys and the logons.
#include "door/alt_keys.h"

#include "door/door_state.h"
#include "door/logon.h"
#include "door/sysop_keys.h"

namespace {

// Letter of each keyboard scan code up to 50 (0 for keys that are no letter):
// the rows Q-P, A-L and Z-M of the PC keyboard.
constexpr char scan_letter[51] = {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 0-9
                                  0,   0,   0,   0,   0,   0,   'Q', 'W', 'E', 'R', // 10-19
                                  'T', 'Y', 'U', 'I', 'O', 'P', 0,   0,   0,   0,   // 20-29
                                  'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0,   // 30-39
                                  0,   0,   0,   0,   'Z', 'X', 'C', 'V', 'B', 'N', // 40-49
                                  'M'};                                             // 50

void bind (char letter, alt_key_proc proc, const char *name)
{
  alt_key_entry &e = door_state.alt_keys[letter - 'A'];
  e.proc = proc;
  e.name = name;
}

} // namespace

// Clears the 26 entries and binds chat, the shell, the help and the system
// information.
void door_setup_alt_keys ()
{
  for (alt_key_entry &e : door_state.alt_keys)
    e = alt_key_entry ();
  bind ('C', door_chat, "Forced Chat");
  bind ('D', door_drop_to_dos_key, "Drop To Dos");
  bind ('H', door_hotkey_help, "Help");
  bind ('I', show_system_info, "System Info");
}

// Runs the procedure bound to the scan code's letter; the key is then used up.
// The same key pressed again while its procedure runs (ALT-C during the chat)
// is used up without starting the procedure a second time.
void door_alt_key_dispatch (uint8_t scan_code, uint8_t &key)
{
  static bool running[26];
  if (scan_code > 50)
    return;
  char letter = scan_letter[scan_code];
  if (letter == 0)
    return;
  int i = letter - 'A';
  alt_key_proc proc = door_state.alt_keys[i].proc;
  if (proc == nullptr)
    return;
  key = 0;
  if (running[i])
    return;
  running[i] = true;
  proc ();
  running[i] = false;
}
