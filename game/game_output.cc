// The game's small output routines: coloured writes through the door
// runtime, cursor placement that only ANSI callers get, and the number and
// text formatting every game screen uses.
#include "game/game_output.h"

#include "door/door_state.h"
#include "door/input.h"
#include "door/output.h"

// Sets the colours, then writes the text without a line end.
void write_colour (int background, int foreground, const std::string &text)
{
  door_set_background (background);
  door_set_foreground (foreground);
  // A dark foreground goes to the caller as ESC[0;3xm, which resets the
  // caller's background as well; the background is sent again after it.
  if (foreground < 8 && background % 8 != 0)
    door_set_background (background);
  door_write (text);
}

// "Press ENTER: " and any key.
void press_enter_pause ()
{
  write_colour (0, 14, "Press ENTER: ");
  door_read_key ();
}

// Sets the colours, then writes the text and a line end.
void writeln_colour (int background, int foreground, const std::string &text)
{
  door_set_background (background);
  door_set_foreground (foreground);
  if (foreground < 8 && background % 8 != 0)
    door_set_background (background);
  door_writeln (text);
}

// Places the cursor (row first) for callers with ANSI; others get nothing.
void goto_if_ansi (int row, int column)
{
  if (door_state.graphics >= 3)
    door_goto_xy (column, row);
}

// Throws away every key already typed on either side.
void flush_keys ()
{
  while (door_key_waiting ())
    door_read_key ();
}

// count copies of one character; empty for a count of 0 or less.
std::string repeat_char (int count, uint8_t ch)
{
  if (count <= 0)
    return std::string ();
  return std::string (static_cast<std::size_t> (count), static_cast<char> (ch));
}

// n in decimal, "-" first when negative, no leading zeros or blanks.
std::string int_text (long n)
{
  return std::to_string (n);
}

// The whole text as a signed decimal number within [lo, hi], else 0.
long decimal_value (const std::string &text, long lo, long hi)
{
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size () && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  if (i == text.size ())
    return 0;
  long n = 0;
  for (; i < text.size (); ++i) {
    if (text[i] < '0' || text[i] > '9')
      return 0;
    n = n * 10 + (text[i] - '0');
    if (n > hi + 1L)
      return 0;
  }
  if (negative)
    n = -n;
  return n < lo || n > hi ? 0 : n;
}
