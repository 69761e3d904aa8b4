// The key decoder: escape sequences of the common terminals (xterm, vt100/220,
// the Linux console) looked up in one table, Esc+letter and meta letters as
// Alt keys, UTF-8 characters into code page 437.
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

// The length of a UTF-8 sequence by its first byte; 0 when it cannot start one.
std::size_t utf8_length (uint8_t c)
{
  if (c >= 0xc2 && c <= 0xdf)
    return 2;
  if (c >= 0xe0 && c <= 0xef)
    return 3;
  if (c >= 0xf0 && c <= 0xf4)
    return 4;
  return 0;
}

bool is_continuation (uint8_t c)
{
  return (c & 0xc0) == 0x80;
}

// The end of a control sequence that starts at ESC [ in buf: the index after
// its final byte, 0 while it is incomplete, npos when a byte breaks it.
std::size_t csi_end (const std::string &buf)
{
  for (std::size_t i = 2; i < buf.size (); i++) {
    uint8_t c = static_cast<uint8_t> (buf[i]);
    if (c >= 0x40 && c <= 0x7e)
      return i + 1;
    if (c < 0x20 || c > 0x3f)
      return std::string::npos;
  }
  return 0;
}

}  // namespace

void key_decoder::feed (std::string_view bytes, std::string &codes)
{
  buf_.append (bytes);
  run (codes, false);
}

void key_decoder::expire (std::string &codes)
{
  while (!buf_.empty ())
    run (codes, true);
}

void key_decoder::run (std::string &codes, bool forced)
{
  while (!buf_.empty ()) {
    uint8_t c = static_cast<uint8_t> (buf_[0]);

    if (c == esc) {
      std::size_t used = 0;
      bool prefix = false;
      for (const key_sequence &s : sequences) {
        std::string_view seq (s.bytes);
        if (std::string_view (buf_).substr (0, seq.size ()) == seq) {
          codes += '\0';
          codes += static_cast<char> (s.scan);
          used = seq.size ();
          break;
        }
        if (seq.substr (0, buf_.size ()) == buf_)
          prefix = true;
      }
      if (used == 0 && prefix && !forced)
        return;
      if (used == 0 && buf_.size () >= 2 && buf_[1] == '[' && !prefix) {
        // An escape sequence of no key we know: dropped whole.
        std::size_t end = csi_end (buf_);
        if (end == 0 && !forced)
          return;
        used = (end == 0 || end == std::string::npos) ? 2 : end;
      } else if (used == 0 && buf_.size () >= 3 && buf_[1] == 'O' && !prefix) {
        used = 3;
      } else if (used == 0 && buf_.size () >= 2 && is_letter (static_cast<uint8_t> (buf_[1]))) {
        put_alt (static_cast<uint8_t> (buf_[1]), codes);
        used = 2;
      } else if (used == 0) {
        if (buf_.size () == 1 && !forced)
          return;
        codes += static_cast<char> (esc);
        used = 1;
      }
      buf_.erase (0, used);
      forced = false;
      continue;
    }

    if (c >= 0x80) {
      std::size_t len = utf8_length (c);
      std::size_t have = 1;
      while (have < len && have < buf_.size () && is_continuation (static_cast<uint8_t> (buf_[have])))
        have++;
      if (len != 0 && have == len) {
        uint32_t ch = c & (0xff >> (len + 1));
        for (std::size_t i = 1; i < len; i++)
          ch = (ch << 6) | (static_cast<uint8_t> (buf_[i]) & 0x3f);
        int code = cp437_from_unicode (ch);
        if (code >= 0)
          codes += static_cast<char> (code);
        buf_.erase (0, len);
        continue;
      }
      if (len != 0 && have == buf_.size () && !forced)
        return;
      // Not UTF-8: a meta key, the letter with bit 7 set, is Alt+letter.
      if (is_letter (c & 0x7f))
        put_alt (c & 0x7f, codes);
      buf_.erase (0, 1);
      forced = false;
      continue;
    }

    put_plain (c, codes);
    buf_.erase (0, 1);
  }
}
