// The shared conversions (number text, upper case, control characters as
// dots, the standard integer conversion), the file-exists test, and the
// video services of the local screen: adapter type, cursor shape and the
// save and restore of one page.
#include "door/utilities.h"

#include <cstring>

#include "platform/crt.h"
#include "platform/dos_file.h"
#include "platform/registers.h"
#include "platform/video_bios.h"

namespace {

// One 80x25 page of character and attribute pairs, and the cursor beside it.
constexpr std::size_t screen_save_size = 4000;
uint8_t screen_save_buffer[screen_save_size];
int saved_cursor_x = 1, saved_cursor_y = 1;

int hex_digit (char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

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
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size () && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i >= s.size ())
    return 0;
  uint64_t value = 0;
  if (s[i] == '$') {
    ++i;
    if (i >= s.size () || s.size () - i > 8)
      return 0;
    for (; i < s.size (); ++i) {
      int d = hex_digit (s[i]);
      if (d < 0)
        return 0;
      value = value * 16 + static_cast<uint64_t> (d);
    }
    uint32_t bits = static_cast<uint32_t> (value);
    if (negative)
      bits = 0u - bits;
    return static_cast<int32_t> (bits);
  }
  for (; i < s.size (); ++i) {
    if (s[i] < '0' || s[i] > '9')
      return 0;
    value = value * 10 + static_cast<uint64_t> (s[i] - '0');
    if (value > 2147483648u)
      return 0;
  }
  if (!negative && value > 2147483647u)
    return 0;
  return negative ? static_cast<int32_t> (-static_cast<int64_t> (value))
                  : static_cast<int32_t> (value);
}

// True when the named file opens for reading; nothing is created.
bool file_exists (const std::string &name)
{
  return dos_file_exists (name);
}

// The adapter from the EGA information call, else from the equipment word.
int adapter_type ()
{
  registers r;
  r.ax = 0x1200;
  r.bx = 0x0010;
  int10 (r);
  if (r.bx != 0x0010)
    return r.bh () == 0 ? 3 : 2;
  int mode = (int11 () >> 4) & 3;
  return mode == 3 ? 0 : 1;
}

// Scan lines per character of the current font.
int character_height ()
{
  switch (adapter_type ()) {
    case 0:
      return 14;
    case 1:
      return 8;
    default: {
      registers r;
      r.ax = 0x1130;
      r.bx = 0x0000;
      int10 (r);
      return r.cx;
    }
  }
}

// The paragraph of text memory for the adapter in use.
uint16_t screen_segment ()
{
  int type = adapter_type ();
  return (type == 0 || type == 2) ? 0xB000 : 0xB800;
}

// Hides the cursor.
void cursor_off ()
{
  registers r;
  r.ax = 0x0100;
  r.cx = 0x2000;
  int10 (r);
}

// Shows the normal underline cursor for the adapter's font.
void cursor_on ()
{
  int height = character_height ();
  registers r;
  r.ax = 0x0100;
  r.cx = static_cast<uint16_t> (((height - 2) & 0xff) << 8 | ((height - 1) & 0xff));
  int10 (r);
}

// Copies the first page of text memory and the cursor into the save buffer.
void save_screen ()
{
  std::memcpy (screen_save_buffer, text_memory (screen_segment ()), screen_save_size);
  saved_cursor_x = crt_where_x ();
  saved_cursor_y = crt_where_y ();
}

// Copies the save buffer back and puts the cursor where it was.
void restore_screen ()
{
  std::memcpy (text_memory (screen_segment ()), screen_save_buffer, screen_save_size);
  crt_goto_xy (saved_cursor_x, saved_cursor_y);
}
