// Conversions and console utilities shared by the door runtime and the game:
// number and text conversions, the file-exists test, the video services of
// the local screen and saving and restoring the text page.
#pragma once

#include <cstdint>
#include <string>

// Decimal text without leading blanks or zeros.
std::string number_text (long n);

// The letters a-z turned into A-Z; every other character unchanged.
std::string upper_text (const std::string &s);

// True for the control characters 0-31 and 127.
bool is_control_char (uint8_t c);
// The text with every control character as ".", the line editor's rule for
// texts from outside (drop files, names in the data files).
std::string printable_text (const std::string &s);

// The standard integer conversion: optional "+" or "-", then decimal digits,
// or "$" and hexadecimal digits. Anything malformed (or empty) gives 0.
int32_t text_to_int (const std::string &s);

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
