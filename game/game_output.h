// The small output routines every game screen uses: coloured writes, cursor
// placement for ANSI callers only, and number and text formatting.
#pragma once

#include <cstdint>
#include <string>

#include "game/data/money_text.h"

void write_colour (int background, int foreground, const std::string &text);
void writeln_colour (int background, int foreground, const std::string &text);
void goto_if_ansi (int row, int column);
void flush_keys ();
// "Press ENTER: " in yellow and any key.
void press_enter_pause ();
std::string repeat_char (int count, uint8_t ch);
std::string int_text (long n);

// The whole text as a signed decimal number within [lo, hi]; 0 when it is
// not one (empty, other characters, or out of range).
long decimal_value (const std::string &text, long lo, long hi);
