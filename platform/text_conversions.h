// The run-time library's text conversions, shared by every program: number
// text, upper case, control characters as dots, the standard integer
// conversion, hexadecimal digits.
#pragma once

#include <cstdint>
#include <optional>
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
// The same conversion, with nothing for a text it reads as 0 because it is
// malformed (or empty), so that a reader can say so.
std::optional<int32_t> text_to_int_checked (const std::string &s);

// A number written exactly as the writers of our files write it: decimal
// digits without leading zeros, "-" before a negative one, no "+", from min
// to max; none for any other text.
std::optional<int64_t> exact_decimal (const std::string &text, int64_t min, int64_t max);

// The value of a hexadecimal digit of either case; -1 for any other
// character.
int hex_digit_value (char c);
// Each byte as two upper-case hexadecimal digits: a name that makes no path.
std::string hex_text (const std::string &bytes);
