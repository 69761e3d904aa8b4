// The ALT-key table of the sysop's keys: which procedure and name each letter
// holds, and the dispatch of a local extended key's scan code to it. The
// procedures and their bindings live with the sysop keys.
#include "door/alt_keys.h"

namespace {

// Letter of each keyboard scan code up to 50 (0 for keys that are no letter):
// the rows Q-P, A-L and Z-M of the PC keyboard.
constexpr char scan_letter[51] = {0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // 0-9
                                  0,   0,   0,   0,   0,   0,   'Q', 'W', 'E', 'R', // 10-19
                                  'T', 'Y', 'U', 'I', 'O', 'P', 0,   0,   0,   0,   // 20-29
                                  'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0,   // 30-39
                                  0,   0,   0,   0,   'Z', 'X', 'C', 'V', 'B', 'N', // 40-49
                                  'M'};                                             // 50

} // namespace

// Empties every letter's entry.
void door_clear_alt_keys ()
{
  for (alt_key_entry &e : door_state.alt_keys)
    e = alt_key_entry ();
}

// Puts the procedure and its name on the letter's entry.
void door_bind_alt_key (char letter, alt_key_proc proc, const char *name)
{
  alt_key_entry &e = door_state.alt_keys[letter - 'A'];
  e.proc = proc;
  e.name = name;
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
