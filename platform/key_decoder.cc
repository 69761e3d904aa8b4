// The key decoder: a table of modes and byte ranges reads Esc, control
// sequences (CSI, SS3) and UTF-8 characters; the escape sequences of the
// common terminals (xterm, vt100/220, the Linux console) name their keys in a
// second table; Esc+letter and meta letters are Alt keys.
#include "platform/key_decoder.h"

#include "platform/host/cp437.h"

namespace {

constexpr char esc = 27;

struct key_sequence {
  const char *bytes;
  uint8_t scan;
};

// Escape sequences and the scan codes of their keys.
const key_sequence sequences[] = {
  {"\x1b[A", 72}, {"\x1bOA", 72},                 // Up
  {"\x1b[B", 80}, {"\x1bOB", 80},                 // Down
  {"\x1b[C", 77}, {"\x1bOC", 77},                 // Right
  {"\x1b[D", 75}, {"\x1bOD", 75},                 // Left
  {"\x1b[H", 71}, {"\x1bOH", 71}, {"\x1b[1~", 71}, {"\x1b[7~", 71},  // Home
  {"\x1b[F", 79}, {"\x1bOF", 79}, {"\x1b[4~", 79}, {"\x1b[8~", 79},  // End
  {"\x1b[5~", 73},                                // PgUp
  {"\x1b[6~", 81},                                // PgDn
  {"\x1b[2~", 82},                                // Ins
  {"\x1b[3~", 83},                                // Del
  {"\x1bOP", 59}, {"\x1b[11~", 59}, {"\x1b[[A", 59},  // F1
  {"\x1bOQ", 60}, {"\x1b[12~", 60}, {"\x1b[[B", 60},  // F2
  {"\x1bOR", 61}, {"\x1b[13~", 61}, {"\x1b[[C", 61},  // F3
  {"\x1bOS", 62}, {"\x1b[14~", 62}, {"\x1b[[D", 62},  // F4
  {"\x1b[15~", 63}, {"\x1b[[E", 63},              // F5
  {"\x1b[17~", 64},                               // F6
  {"\x1b[18~", 65},                               // F7
  {"\x1b[19~", 66},                               // F8
  {"\x1b[20~", 67},                               // F9
  {"\x1b[21~", 68},                               // F10
};

// Scan codes of the letter keys, by letter.
const uint8_t letter_scan[26] = {
  30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};

bool is_letter (uint8_t c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void put_alt (uint8_t letter, std::string &codes)
{
  codes += '\0';
  codes += static_cast<char> (letter_scan[(letter | 0x20) - 'a']);
}

// Single bytes that mean another key: DEL and BS are Backspace, LF is Enter.
void put_plain (uint8_t c, std::string &codes)
{
  if (c == 127)
    c = 8;
  else if (c == 10)
    c = 13;
  codes += static_cast<char> (c);
}

// What the pending bytes have begun.
enum class mode : uint8_t {
  ground,       // nothing pending
  esc,          // Esc
  csi_entry,    // ESC [
  csi_param,    // ESC [ and parameter bytes
  csi_bracket,  // ESC [ [, the Linux console's F1-F5
  ss3,          // ESC O
  utf8_1,       // a UTF-8 character short of 1, 2 or 3 continuation bytes
  utf8_2,
  utf8_3,
};

// What a byte does in a mode.
enum class action : uint8_t {
  key,             // the byte is a key of its own
  meta,            // a byte with bit 7 set that begins no character
  collect,         // the byte joins the pending bytes
  alt,             // Esc and a letter: Alt+letter
  sequence,        // the byte ends an escape sequence: its key from the table, or nothing
  character,       // the byte ends a UTF-8 character: its code page 437 code, or nothing
  lone_esc,        // the Esc stands for itself; what followed it is read again
  drop_csi,        // the ESC [ is dropped; what followed it is read again
  drop,            // the pending bytes are dropped; the byte is read again
  meta_lead,       // the lead byte of the character is a meta key; the byte is read again
  unfinished_csi,  // at a time-out: a lone Esc when the bytes begin a key, else drop_csi
};

struct transition {
  mode from;
  uint8_t first, last;  // the bytes the row takes
  action act;
  mode to;  // the mode after a collect; ground after every other action
};

// The decoder: in each mode the first row whose range holds the byte.
const transition transitions[] = {
  {mode::ground, 0x1b, 0x1b, action::collect, mode::esc},
  {mode::ground, 0xc2, 0xdf, action::collect, mode::utf8_1},
  {mode::ground, 0xe0, 0xef, action::collect, mode::utf8_2},
  {mode::ground, 0xf0, 0xf4, action::collect, mode::utf8_3},
  {mode::ground, 0x80, 0xff, action::meta, mode::ground},
  {mode::ground, 0x00, 0xff, action::key, mode::ground},

  {mode::esc, '[', '[', action::collect, mode::csi_entry},
  {mode::esc, 'O', 'O', action::collect, mode::ss3},
  {mode::esc, 'A', 'Z', action::alt, mode::ground},
  {mode::esc, 'a', 'z', action::alt, mode::ground},
  {mode::esc, 0x00, 0xff, action::lone_esc, mode::ground},

  {mode::csi_entry, '[', '[', action::collect, mode::csi_bracket},
  {mode::csi_entry, 0x20, 0x3f, action::collect, mode::csi_param},
  {mode::csi_entry, 0x40, 0x7e, action::sequence, mode::ground},
  {mode::csi_entry, 0x00, 0xff, action::drop_csi, mode::ground},

  {mode::csi_param, 0x20, 0x3f, action::collect, mode::csi_param},
  {mode::csi_param, 0x40, 0x7e, action::sequence, mode::ground},
  {mode::csi_param, 0x00, 0xff, action::drop_csi, mode::ground},

  {mode::csi_bracket, 'A', 'E', action::sequence, mode::ground},
  {mode::csi_bracket, 0x00, 0xff, action::drop, mode::ground},

  {mode::ss3, 0x00, 0xff, action::sequence, mode::ground},

  {mode::utf8_3, 0x80, 0xbf, action::collect, mode::utf8_2},
  {mode::utf8_3, 0x00, 0xff, action::meta_lead, mode::ground},
  {mode::utf8_2, 0x80, 0xbf, action::collect, mode::utf8_1},
  {mode::utf8_2, 0x00, 0xff, action::meta_lead, mode::ground},
  {mode::utf8_1, 0x80, 0xbf, action::character, mode::ground},
  {mode::utf8_1, 0x00, 0xff, action::meta_lead, mode::ground},
};

// What the pending bytes of each mode stand for when nothing more comes.
const action timeout_action[] = {
  action::key,             // ground: nothing pending
  action::lone_esc,        // esc
  action::lone_esc,        // csi_entry
  action::unfinished_csi,  // csi_param
  action::lone_esc,        // csi_bracket
  action::alt,             // ss3: Alt+O
  action::meta_lead,       // utf8_1
  action::meta_lead,       // utf8_2
  action::meta_lead,       // utf8_3
};

static_assert (sizeof timeout_action / sizeof timeout_action[0] == static_cast<int> (mode::utf8_3) + 1);

const transition &transition_for (mode m, uint8_t byte)
{
  for (const transition &t : transitions)
    if (t.from == m && byte >= t.first && byte <= t.last)
      return t;
  return transitions[0];  // every mode ends in a row for all bytes
}

// A byte with bit 7 set outside a character: the letter with bit 7 set is a
// meta key, Alt+letter; any other is nothing.
void put_meta (uint8_t c, std::string &codes)
{
  if (is_letter (c & 0x7f))
    put_alt (c & 0x7f, codes);
}

// The key of a whole escape sequence; 0 when the table has none.
uint8_t sequence_scan (std::string_view bytes)
{
  for (const key_sequence &s : sequences)
    if (bytes == s.bytes)
      return s.scan;
  return 0;
}

// True when the bytes are the start of an escape sequence in the table.
bool begins_sequence (std::string_view bytes)
{
  for (const key_sequence &s : sequences)
    if (std::string_view (s.bytes).substr (0, bytes.size ()) == bytes)
      return true;
  return false;
}

// The code page 437 code of a whole UTF-8 character; -1 when it has none.
int utf8_code (std::string_view bytes)
{
  uint8_t lead = static_cast<uint8_t> (bytes[0]);
  uint32_t ch = lead & (0xff >> (bytes.size () + 1));
  for (std::size_t i = 1; i < bytes.size (); i++)
    ch = (ch << 6) | (static_cast<uint8_t> (bytes[i]) & 0x3f);
  return cp437_from_unicode (ch);
}

// Carries out an action on the pending bytes and the byte that came (none at
// a time-out); returns the bytes to be read again from the ground mode.
std::string finish (action act, std::string pending, const uint8_t *byte, std::string &codes)
{
  std::string after = byte ? std::string (1, static_cast<char> (*byte)) : std::string ();
  switch (act) {
    case action::key:
      if (byte)
        put_plain (*byte, codes);
      return "";
    case action::meta:
      put_meta (*byte, codes);
      return "";
    case action::alt:
      put_alt (byte ? *byte : static_cast<uint8_t> (pending.back ()), codes);
      return "";
    case action::sequence:
      if (uint8_t scan = sequence_scan (pending + after)) {
        codes += '\0';
        codes += static_cast<char> (scan);
      }
      return "";
    case action::character:
      if (int code = utf8_code (pending + after); code >= 0)
        codes += static_cast<char> (code);
      return "";
    case action::unfinished_csi:
      if (!begins_sequence (pending))
        return pending.substr (2) + after;
      [[fallthrough]];
    case action::lone_esc:
      codes += esc;
      return pending.substr (1) + after;
    case action::drop_csi:
      return pending.substr (2) + after;
    case action::drop:
      return after;
    case action::meta_lead:
      put_meta (static_cast<uint8_t> (pending[0]), codes);
      return after;
    case action::collect:
      break;
  }
  return "";
}

// The pending bytes, taken out; the decoder is back in the ground mode.
std::string take_pending (std::string &buf, uint8_t &m)
{
  std::string pending = std::move (buf);
  buf.clear ();
  m = static_cast<uint8_t> (mode::ground);
  return pending;
}

}  // namespace

void key_decoder::feed (std::string_view bytes, std::string &codes)
{
  for (char b : bytes)
    step (static_cast<uint8_t> (b), codes);
}

void key_decoder::expire (std::string &codes)
{
  while (pending ())
    time_out (codes);
}

void key_decoder::step (uint8_t byte, std::string &codes)
{
  const transition &t = transition_for (static_cast<mode> (mode_), byte);
  if (t.act == action::collect) {
    buf_ += static_cast<char> (byte);
    mode_ = static_cast<uint8_t> (t.to);
    return;
  }
  feed (finish (t.act, take_pending (buf_, mode_), &byte, codes), codes);
}

void key_decoder::time_out (std::string &codes)
{
  action act = timeout_action[mode_];
  feed (finish (act, take_pending (buf_, mode_), nullptr, codes), codes);
}
