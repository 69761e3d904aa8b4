// Terminal output: each text goes unchanged to the caller's line and, without
// bells when QUIET and through the local ANSI interpreter while a file is
// shown, to the local screen; colour and cursor requests become ANSI
// sequences for the caller (with TERMINAL UTF8 or AUTO a reset carries the
// background). Also the line count that calls the page pause (the key wait's
// "<More>", named by door_start) and the text stream.
#include "door/output.h"

#include <vector>

#include "comms/port.h"
#include "door/ansi.h"
#include "door/door_state.h"
#include "platform/crt.h"

door_text_stream_t door_text_stream;

namespace {

constexpr std::size_t text_cap = 255;

// The page pause after a full page, named by the key wait's owner.
void (*page_pause) () = nullptr;

// ANSI parameters of the PC colours: below 100 sent as ESC[0;v m, above 100
// as ESC[1;(v - 100)m.
const int foreground_values[16] = {
  30, 34, 32, 36, 31, 35, 33, 37, 130, 134, 132, 136, 131, 135, 133, 137,
};
const int background_values[8] = { 40, 44, 42, 46, 41, 45, 43, 47 };

// True when an attribute sequence's parameters ("0;31", "", "44;0") leave
// the background to the terminal: a reset (0 or an empty field) or the
// default background (49) with no background after it. The fields of an
// extended colour (38;5;n, 48;2;r;g;b) are no resets.
bool leaves_the_background (const std::string &parameters)
{
  std::vector<std::string> fields (1);
  for (char c : parameters)
    if (c == ';')
      fields.emplace_back ();
    else
      fields.back () += c;
  bool leaves = false;
  for (std::size_t f = 0; f < fields.size (); ++f) {
    const std::string &v = fields[f];
    if (v.empty () || v == "0" || v == "49")
      leaves = true;
    else if (v.size () == 2 && v[0] == '4' && v[1] >= '0' && v[1] <= '8')
      leaves = false;
    if ((v == "38" || v == "48") && f + 1 < fields.size ())
      f += fields[f + 1] == "5" ? 2 : fields[f + 1] == "2" ? 4 : 0;
  }
  return leaves;
}

std::string cut_text (const std::string &text)
{
  return text.size () > text_cap ? text.substr (0, text_cap) : text;
}

// The local copy of a text: bells removed when QUIET.
std::string local_copy (const std::string &text)
{
  if (!door_state.quiet)
    return text;
  std::string out;
  out.reserve (text.size ());
  for (char c : text)
    if (c != 7)
      out.push_back (c);
  return out;
}

// Writes a text on the local screen, plainly or through the ANSI interpreter.
void local_output (const std::string &text)
{
  if (door_state.local_ansi)
    ansi_write (text);
  else
    crt_write (text);
}

}  // namespace

// Sends text to the caller's line as one block.
void door_send_text (const std::string &text)
{
  port_send_block (reinterpret_cast<const uint8_t *> (text.data ()), text.size ());
}

// Sends one character to the caller's line.
void door_send_char (uint8_t ch)
{
  port_send_char (ch);
}

// Writes text to the caller and the local screen, without a line end.
void door_write (const std::string &text)
{
  std::string t = cut_text (text);
  if (t.empty ())
    return;
  if (!door_state.local_mode)
    door_send_text (t);
  local_output (local_copy (t));
}

// Writes text and a line end to both sides, counting the line for the pause.
void door_writeln (const std::string &text)
{
  std::string t = cut_text (text) + "\r\n";
  if (!door_state.local_mode)
    door_send_text (t);
  local_output (local_copy (t));
  if (++door_state.line_count == 24) {
    door_state.line_count = 1;
    if (door_state.more_on && page_pause != nullptr)
      page_pause ();
  }
}

// Clears the caller's screen with a form feed and the local window.
void door_clear_screen ()
{
  if (!door_state.local_mode)
    door_send_char (12);
  crt_clr_scr ();
  door_state.line_count = 1;
}

// Sets the text colour (0-15) on both sides.
void door_set_foreground (int n)
{
  if (!door_state.colour)
    return;
  n &= 15;
  door_local_foreground (n);
  door_state.fore_colour = static_cast<uint8_t> (n);
  if (door_state.local_mode)
    return;
  int value = foreground_values[n];
  if (value < 100) {
    std::string reset = "\x1b[0;" + std::to_string (value);
    // A terminal of today may have a background of its own (black on white,
    // a light theme): the reset carries the background in force, so that no
    // cell is left in the terminal's default.
    if (terminal_of_today ())
      reset += ";" + std::to_string (background_values[door_state.back_colour & 7]);
    door_send_text (reset + "m");
  } else
    door_send_text ("\x1b[1;" + std::to_string (value - 100) + "m");
}

// Sets the background colour (8-15 taken as 0-7) on both sides.
void door_set_background (int n)
{
  if (!door_state.colour)
    return;
  if (n >= 8)
    n -= 8;
  n &= 7;
  door_local_background (n);
  door_state.back_colour = static_cast<uint8_t> (n);
  if (!door_state.local_mode)
    door_send_text ("\x1b[" + std::to_string (background_values[n]) + "m");
}

// The caller's terminal back to its own colours on a line of its own, for
// what its program writes after the call: with TERMINAL UTF8 or AUTO, to a
// caller with colour who is still there.
void door_leave_line_clean ()
{
  if (terminal_of_today () && door_state.colour && !door_state.local_mode
      && door_state.end_reason != call_end::carrier)
    door_send_text ("\x1b[0m\r\n");
}

// A shown file's text with the design's black after each reset that leaves
// the background to the terminal, for UTF8 and AUTO callers.
std::string door_resets_with_background (const std::string &text)
{
  if (!terminal_of_today ())
    return text;
  std::string out;
  out.reserve (text.size ());
  std::size_t i = 0;
  while (i < text.size ()) {
    std::size_t end = i + 2;
    if (text[i] != '\x1b' || end > text.size () || text[i + 1] != '[') {
      out.push_back (text[i++]);
      continue;
    }
    while (end < text.size () && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';'))
      ++end;
    std::string parameters = text.substr (i + 2, end - i - 2);
    out.append (text, i, end - i);
    if (end < text.size () && text[end] == 'm' && leaves_the_background (parameters))
      out += parameters.empty () ? "0;40" : ";40";
    i = end;
  }
  return out;
}

// Moves the cursor to column x, row y on both sides.
void door_goto_xy (int x, int y)
{
  crt_goto_xy (x, y);
  if (!door_state.local_mode)
    door_send_text ("\x1b[" + std::to_string (y) + ";" + std::to_string (x) + "f");
}

// The local half of a foreground request: applied only with local colour.
void door_local_foreground (int n)
{
  if (door_state.local_colour)
    crt_text_color (n);
  door_state.local_fore = static_cast<int16_t> (n);
}

// The local half of a background request: applied only with local colour.
void door_local_background (int n)
{
  if (door_state.local_colour)
    crt_text_background (n);
  door_state.local_back = static_cast<int16_t> (n);
}

// Names the page pause door_writeln makes.
void door_set_page_pause (void (*pause) ())
{
  page_pause = pause;
}

// Writes text to the local screen only.
void door_local_write (const std::string &text)
{
  crt_write (text);
}

// Writes text and a line end to the local screen only.
void door_local_writeln (const std::string &text)
{
  crt_write (text + "\r\n");
}

// Opens the stream; text written before it opens waits in the buffer.
void door_text_stream_t::open ()
{
  open_ = true;
  flush ();
}

// Writes text through door_write, without line counting.
door_text_stream_t &door_text_stream_t::operator<< (const std::string &text)
{
  buffer_ += text;
  if (open_)
    flush ();
  return *this;
}

// Hands every waiting character to door_write and empties the buffer.
void door_text_stream_t::flush ()
{
  if (!open_)
    return;
  std::string waiting;
  waiting.swap (buffer_);
  for (std::size_t at = 0; at < waiting.size (); at += text_cap)
    door_write (waiting.substr (at, text_cap));
}
