// Code page 437 text, the PC's, as UTF-8 for programs that print to a
// Unicode terminal or file.
#pragma once

#include <string>

// The text with every code above 127 as the UTF-8 of its glyph; ASCII is
// unchanged.
std::string cp437_to_utf8 (const std::string &text);
