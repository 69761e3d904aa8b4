// The run-time library's text conversions: number text, upper case, control
// characters as dots and the standard integer conversion, for the door, the
// game and rolvan-admin alike.
#include "platform/text_conversions.h"

int hex_digit_value (char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string hex_text (const std::string &bytes)
{
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

// Decimal text of n without leading blanks or zeros.
std::string number_text (long n)
{
  return std::to_string (n);
}

// Upper case for the letters a-z only.
std::string upper_text (const std::string &s)
{
  std::string out = s;
  for (char &c : out)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char> (c - 'a' + 'A');
  return out;
}

// Control characters: 0-31 and 127.
bool is_control_char (uint8_t c)
{
  return c < 32 || c == 127;
}

// Every control character of a text as ".".
std::string printable_text (const std::string &s)
{
  std::string out = s;
  for (char &c : out)
    if (is_control_char (static_cast<uint8_t> (c)))
      c = '.';
  return out;
}

// The standard integer conversion; a text that is not wholly a number is 0.
int32_t text_to_int (const std::string &s)
{
  return text_to_int_checked (s).value_or (0);
}

// The standard integer conversion; nothing for a text that is not wholly a number.
std::optional<int32_t> text_to_int_checked (const std::string &s)
{
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size () && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i >= s.size ())
    return std::nullopt;
  uint64_t value = 0;
  if (s[i] == '$') {
    ++i;
    if (i >= s.size () || s.size () - i > 8)
      return std::nullopt;
    for (; i < s.size (); ++i) {
      int d = hex_digit_value (s[i]);
      if (d < 0)
        return std::nullopt;
      value = value * 16 + static_cast<uint64_t> (d);
    }
    uint32_t bits = static_cast<uint32_t> (value);
    if (negative)
      bits = 0u - bits;
    return static_cast<int32_t> (bits);
  }
  for (; i < s.size (); ++i) {
    if (s[i] < '0' || s[i] > '9')
      return std::nullopt;
    value = value * 10 + static_cast<uint64_t> (s[i] - '0');
    if (value > 2147483648u)
      return std::nullopt;
  }
  if (!negative && value > 2147483647u)
    return std::nullopt;
  return negative ? static_cast<int32_t> (-static_cast<int64_t> (value))
                  : static_cast<int32_t> (value);
}

std::optional<int64_t> exact_decimal (const std::string &text, int64_t min, int64_t max)
{
  const bool negative = !text.empty () && text[0] == '-';
  const std::string digits = negative ? text.substr (1) : text;
  if (digits.empty () || digits.size () > 10 || (digits.size () > 1 && digits[0] == '0')
      || (negative && digits == "0"))
    return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative)
    value = -value;
  if (value < min || value > max)
    return std::nullopt;
  return value;
}
