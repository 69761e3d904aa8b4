// The ALT-key table of the sysop's keys and the dispatch of an extended key's
// scan code to the procedure bound to its letter.
#pragma once

#include <cstdint>

// Clears the 26 entries and binds the sysop procedures.
void door_setup_alt_keys ();

// Runs the procedure bound to the scan code's letter and sets key to 0; an
// unbound or non-letter code leaves key unchanged.
void door_alt_key_dispatch (uint8_t scan_code, uint8_t &key);
