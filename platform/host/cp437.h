// Code page 437, the PC's character set, against Unicode: the glyph of every
// code (control codes included, as the PC's screen draws them) and the way
// back for characters typed on a Unicode terminal.
#pragma once

#include <cstdint>
#include <string>

// The Unicode character the PC shows for a code (0 shows as a space).
uint32_t cp437_to_unicode (uint8_t code);

// The code of a Unicode character, or -1 when code page 437 has none. ASCII
// (control codes too) maps to itself.
int cp437_from_unicode (uint32_t ch);

// Appends the glyph of a code in UTF-8.
void cp437_append_utf8 (uint8_t code, std::string &out);
