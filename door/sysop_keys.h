// The sysop's procedures on the ALT keys: the hot-key help, the forced chat
// and the drop to DOS.
#pragma once

// Clears the ALT-key table and binds chat, the shell, the help and the
// system information.
void door_setup_alt_keys ();

void door_hotkey_help ();
// Draws the help box and the list of bound ALT keys on the local screen.
void door_hotkey_help_draw ();
void door_chat ();
void door_drop_to_dos ();
// ALT-D: announces the shell to the caller, then door_drop_to_dos.
void door_drop_to_dos_key ();
