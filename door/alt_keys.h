// The ALT-key table of the sysop's keys and the dispatch of an extended key's
// scan code to the procedure bound to its letter.
#pragma once

#include <cstdint>

#include "door/door_state.h"

// Clears the 26 entries.
void door_clear_alt_keys ();

// Binds a procedure and its name to an ALT letter, A to Z.
void door_bind_alt_key (char letter, alt_key_proc proc, const char *name);

// Runs the procedure bound to the scan code's letter and sets key to 0; an
// unbound or non-letter code leaves key unchanged.
void door_alt_key_dispatch (uint8_t scan_code, uint8_t &key);
