// The local ANSI interpreter: a small state machine that draws the escape
// sequences of a displayed file on the local text screen (cursor moves,
// colours, clearing) and plays ANSI music on the speaker. It writes only to
// the CRT screen and the speaker; the caller's copy is door_write's business.
#include "door/ansi.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/crt.h"
#include "platform/speaker.h"

namespace {

// A sequence holds at most this many characters, its final character included.
constexpr std::size_t sequence_cap = 255;

// ANSI colour number 0-7 to PC colour, plain and bold.
constexpr uint8_t normal_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t bright_colour[8] = {8, 12, 10, 14, 9, 13, 11, 15};

constexpr uint8_t blink_bit = 128;

// Characters that end a sequence (besides the music's Ctrl-N).
constexpr std::string_view final_chars = "ABCDHJKfkmsu";
constexpr uint8_t music_end = 14;

struct ansi_state_t {
  bool in_sequence = false;
  bool after_esc = false;
  std::string sequence; // collected after ESC, without the final character
  bool bold = false;
  bool blink = false;
  int ansi_fore = 0;
  uint8_t saved_x = 0, saved_y = 0;
  // Music values; they persist from one tune to the next.
  int octave = 4;
  double articulation = 0.875;
  double note_length = 0.25;
  double quarter_ms = 500.0;
};

ansi_state_t ansi;

// Per-sequence flags of a colour sequence.
struct sgr_flags {
  bool reset = false;
  bool any = false;
  bool fore_given = false;
  bool back_given = false;
};

bool is_digit (char c) { return c >= '0' && c <= '9'; }

// Reads a parameter of one or two digits at pos; -1 when there is no digit.
int read_param (const std::string &s, std::size_t &pos)
{
  if (pos >= s.size () || !is_digit (s[pos]))
    return -1;
  int n = s[pos++] - '0';
  if (pos < s.size () && is_digit (s[pos]))
    n = n * 10 + (s[pos++] - '0');
  return n;
}

// Sets the text colour, blink bit included, keeping the background.
void set_text_colour (int colour)
{
  uint8_t attr = crt_get_text_attr ();
  crt_text_attr (static_cast<uint8_t> ((attr & 0x70) | (colour & 0x8f)));
}

// Sets the background, keeping the text colour and blink bit.
void set_background (int back)
{
  uint8_t attr = crt_get_text_attr ();
  crt_text_attr (static_cast<uint8_t> ((attr & 0x8f) | ((back & 7) << 4)));
}

int window_width () { return crt_columns; }

int window_height () { return crt_window_bottom () - crt_window_top () + 1; }

// Moves the cursor, kept inside the window as a terminal keeps it on screen.
void goto_clipped (int x, int y)
{
  x = x < 1 ? 1 : x > window_width () ? window_width () : x;
  y = y < 1 ? 1 : y > window_height () ? window_height () : y;
  crt_goto_xy (x, y);
}

// Cursor up, down, right or left by n, only when the whole move stays on the
// screen.
void cursor_move (char final, const std::string &seq)
{
  std::size_t pos = 1;
  int n = read_param (seq, pos);
  if (n < 0)
    n = 1;
  int x = crt_where_x (), y = crt_where_y ();
  switch (final) {
  case 'A':
    y -= n;
    break;
  case 'B':
    y += n;
    break;
  case 'C':
    x += n;
    break;
  default:
    x -= n;
    break;
  }
  if (x >= 1 && x <= window_width () && y >= 1 && y <= window_height ())
    crt_goto_xy (x, y);
}

// Cursor to row;column, each 1 when absent.
void cursor_position (const std::string &seq)
{
  std::size_t pos = 1;
  int row = read_param (seq, pos);
  if (row < 0)
    row = 1;
  ++pos; // the separator
  int column = read_param (seq, pos);
  if (column < 0)
    column = 1;
  goto_clipped (column, row);
}

// Applies one colour or clear parameter.
void apply_sgr (int p, sgr_flags &f)
{
  if (p == 0) {
    f.reset = true;
    ansi.bold = false;
    ansi.blink = false;
    f.any = true;
  } else if (p == 1)
    ansi.bold = true;
  else if (p == 2) {
    crt_clr_scr ();
    f.any = true;
  } else if (p == 5) {
    ansi.blink = true;
    f.any = true;
  } else if (p >= 30 && p <= 37) {
    f.any = true;
    f.fore_given = true;
    ansi.ansi_fore = p - 30;
    int colour = ansi.bold ? bright_colour[ansi.ansi_fore] : normal_colour[ansi.ansi_fore];
    if (ansi.blink)
      colour += blink_bit;
    set_text_colour (colour);
  } else if (p >= 40 && p <= 47) {
    f.any = true;
    f.back_given = true;
    set_background (normal_colour[p - 40]);
  }
}

// A colour and clear sequence ("m" or "J"): its parameters, then the rules
// that settle the colour from what the sequence gave.
void colour_sequence (const std::string &seq)
{
  sgr_flags f;
  std::size_t pos = 1;
  while (pos < seq.size ()) {
    int p = read_param (seq, pos);
    if (p >= 0)
      apply_sgr (p, f);
    ++pos; // the separator
  }
  int bright = bright_colour[ansi.ansi_fore];
  if (f.reset) {
    if (!f.fore_given && !f.back_given) {
      set_text_colour (7);
      set_background (0);
      ansi.ansi_fore = 7;
    } else if (!f.fore_given) {
      set_text_colour (7);
      ansi.ansi_fore = 7;
    }
    bright = bright_colour[ansi.ansi_fore];
    if (!f.fore_given) {
      if (ansi.bold)
        set_text_colour (bright);
      if (ansi.blink)
        set_text_colour (normal_colour[ansi.ansi_fore] + blink_bit);
      if (ansi.blink && ansi.bold)
        set_text_colour (bright + blink_bit);
    }
    if (f.fore_given && !f.back_given)
      set_background (0);
  }
  if (!f.any)
    set_text_colour (bright);
  if (ansi.bold && !f.fore_given)
    set_text_colour (bright);
}

// A music sequence: "[" and the letter after it are not part of the tune.
void music_sequence (const std::string &seq)
{
  if (seq.size () > 2)
    ansi_play (seq.substr (2));
}

// Runs a complete sequence by its final character.
void execute (char final, const std::string &seq)
{
  switch (final) {
  case 'A':
  case 'B':
  case 'C':
  case 'D':
    cursor_move (final, seq);
    break;
  case 'H':
  case 'f':
    cursor_position (seq);
    break;
  case 'K':
  case 'k':
    crt_clr_eol ();
    break;
  case 's':
    ansi.saved_x = static_cast<uint8_t> (crt_where_x ());
    ansi.saved_y = static_cast<uint8_t> (crt_where_y ());
    break;
  case 'u':
    goto_clipped (ansi.saved_x, ansi.saved_y);
    break;
  case 'm':
  case 'J':
    colour_sequence (seq);
    break;
  case music_end:
    music_sequence (seq);
    break;
  default:
    break;
  }
}

// A tune ("[M...") runs to its Ctrl-N: its notes are letters that would
// otherwise end a cursor sequence.
bool in_music (const std::string &seq) { return seq.size () >= 2 && seq[1] == 'M'; }

void end_sequence ()
{
  ansi.in_sequence = false;
  ansi.after_esc = false;
  ansi.sequence.clear ();
}

// One character of a sequence being collected.
void sequence_char (uint8_t b)
{
  if (ansi.after_esc && b != '[') {
    // Not a sequence: the ESC shows as its glyph, the character is dropped.
    end_sequence ();
    ansi.bold = false;
    ansi.blink = false;
    crt_write_char (27);
    return;
  }
  ansi.after_esc = false;
  if (b == 13) {
    end_sequence ();
    return;
  }
  bool is_final =
      b == music_end || (!in_music (ansi.sequence) &&
                         final_chars.find (static_cast<char> (b)) != std::string_view::npos);
  if (is_final) {
    std::string seq;
    seq.swap (ansi.sequence);
    end_sequence ();
    execute (static_cast<char> (b), seq);
    return;
  }
  // A sequence longer than its capacity is cut; the final character still
  // ends it.
  if (ansi.sequence.size () < sequence_cap - 1)
    ansi.sequence.push_back (static_cast<char> (b));
}

// Writes a tab: a space, then spaces up to the next multiple of 8.
void write_tab ()
{
  crt_write_char (' ');
  for (int i = 0; i < crt_columns && crt_where_x () % 8 != 0; ++i)
    crt_write_char (' ');
}

// --- Music ---

// Hertz of note numbers 0 (silence) to 84.
struct note_table_t {
  int hz[85];
  constexpr note_table_t () : hz ()
  {
    constexpr int first[36] = {65,  69,  73,  78,  82,  87,  92,  98,  104, 110, 116, 123,
                               131, 139, 147, 156, 165, 175, 185, 196, 208, 220, 233, 247,
                               262, 278, 294, 312, 330, 350, 370, 392, 416, 440, 466, 494};
    hz[0] = 0;
    for (int i = 0; i < 36; ++i)
      hz[i + 1] = first[i];
    for (int i = 37; i <= 84; ++i)
      hz[i] = hz[i - 12] * 2;
  }
};
constexpr note_table_t note_table;

constexpr int semitone[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G

// Whole milliseconds, kept within what delay takes.
int whole_ms (double ms)
{
  if (!(ms > 0))
    return 0;
  if (ms >= INT_MAX)
    return INT_MAX;
  return static_cast<int> (ms);
}

// Reads the number after position i, leaving i on its last digit; 0 when
// there is no digit. Very long numbers stop growing.
long read_number (const std::string &s, std::size_t &i)
{
  long n = 0;
  while (i + 1 < s.size () && is_digit (s[i + 1])) {
    ++i;
    if (n < 100000000)
      n = n * 10 + (s[i] - '0');
  }
  return n;
}

// A tone (or silence when hz is 0) for on_ms, then silence for off_ms.
void play_tone (int hz, int on_ms, int off_ms)
{
  if (hz > 0)
    sound (hz);
  else
    no_sound ();
  delay (on_ms);
  no_sound ();
  delay (off_ms);
}

// A note's total time in milliseconds for a number of quarter notes.
double note_time (double quarters) { return ansi.quarter_ms * quarters; }

// A note letter at s[i], with its sharp or flat, length and dots.
void play_note (const std::string &s, std::size_t &i, char c)
{
  int index = 12 * ansi.octave + semitone[c - 'A'];
  if (i + 1 < s.size () && (s[i + 1] == '#' || s[i + 1] == '+')) {
    ++index;
    ++i;
  } else if (i + 1 < s.size () && s[i + 1] == '-') {
    --index;
    ++i;
  }
  if (index < 0)
    index = 0; // C flat in the lowest octave: nothing lower to play
  double t = note_time (ansi.note_length / 0.25);
  if (i + 1 < s.size () && is_digit (s[i + 1])) {
    long n = read_number (s, i);
    if (n > 0)
      t = note_time (4.0 / static_cast<double> (n));
  }
  int on_ms = whole_ms (t * ansi.articulation);
  int off_ms = whole_ms (t * (1 - ansi.articulation));
  double factor = 1;
  bool dotted = false;
  while (i + 1 < s.size () && s[i + 1] == '.') {
    factor *= 1.5;
    dotted = true;
    ++i;
  }
  if (dotted)
    on_ms = whole_ms (on_ms * factor);
  play_tone (note_table.hz[index], on_ms, off_ms);
}

char upper (char c) { return c >= 'a' && c <= 'z' ? static_cast<char> (c - 32) : c; }

} // namespace

// Announces the interpreter and puts it and the music values in their start
// state.
void ansi_install ()
{
  crt_write ("Local ANSI interpreter routines installed.\r\n");
  ansi = ansi_state_t ();
}

// Interprets text for the local screen, one character at a time.
void ansi_write (const std::string &text)
{
  for (char ch : text) {
    uint8_t b = static_cast<uint8_t> (ch);
    if (b == 12)
      crt_clr_scr ();
    else if (b == 9)
      write_tab ();
    else if (b == 27) {
      // A new ESC starts a new sequence, dropping an unfinished one.
      ansi.in_sequence = true;
      ansi.after_esc = true;
      ansi.sequence.clear ();
    } else if (ansi.in_sequence)
      sequence_char (b);
    else
      crt_write_char (b);
  }
}

// Plays a tune of the music macro language on the speaker, in line.
void ansi_play (const std::string &music)
{
  std::string s = music + " ";
  for (std::size_t i = 0; i < s.size (); ++i) {
    char c = upper (s[i]);
    if (c >= 'A' && c <= 'G')
      play_note (s, i, c);
    else if (c == '<') {
      if (ansi.octave > 0)
        --ansi.octave;
    } else if (c == '>') {
      if (ansi.octave < 6)
        ++ansi.octave;
    } else if (c == 'O') {
      if (i + 1 < s.size ()) {
        ++i;
        int d = s[i] - '0';
        ansi.octave = d >= 0 && d <= 6 ? d : 4;
      }
    } else if (c == 'L') {
      long n = read_number (s, i);
      if (n > 0)
        ansi.note_length = 1.0 / static_cast<double> (n);
    } else if (c == 'M') {
      if (i + 1 < s.size ()) {
        ++i;
        if (s[i] == 'L')
          ansi.articulation = 1.0;
        else if (s[i] == 'N')
          ansi.articulation = 0.875;
        else if (s[i] == 'S')
          ansi.articulation = 0.75;
      }
    } else if (c == 'N') {
      long n = read_number (s, i);
      double t = note_time (ansi.note_length / 0.25);
      if (n >= 1 && n <= 84)
        play_tone (note_table.hz[n], whole_ms (t * ansi.articulation),
                   whole_ms (t * (1 - ansi.articulation)));
      else if (n == 0)
        delay (whole_ms (t * ansi.articulation));
    } else if (c == 'P') {
      long n = read_number (s, i);
      n = n < 1 ? 1 : n > 64 ? 64 : n;
      delay (whole_ms (ansi.quarter_ms * 4 / static_cast<double> (n)));
    } else if (c == 'T') {
      // A tempo of 0 has no meaning and is ignored.
      long n = read_number (s, i);
      if (n > 0)
        ansi.quarter_ms = 60.0 / static_cast<double> (n) * 1000.0;
    }
  }
  no_sound ();
}
