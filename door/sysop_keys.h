// The sysop's ALT keys on the local keyboard: the binding table, the dispatch
// by scan code, the hot-key help, the forced chat and the drop to DOS.
#pragma once

#include <cstdint>

void door_setup_alt_keys ();
void door_alt_key_dispatch (uint8_t scan_code, uint8_t &key);
void door_hotkey_help ();
void door_chat ();
void door_drop_to_dos ();
