// Console utilities shared by the door runtime and the game: the file-exists
// test, the video services of the local screen and saving and restoring the
// text page; with them the run-time library's text conversions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text_conversions.h"

// True when the named file opens for reading.
bool file_exists (const std::string &name);

// Video services: adapter type 0-3, scan lines per character, the text memory
// segment, the cursor hidden and as the normal underline.
int adapter_type ();
int character_height ();
uint16_t screen_segment ();
void cursor_off ();
void cursor_on ();

// Saves and restores the first 80x25 page and the cursor.
void save_screen ();
void restore_screen ();
