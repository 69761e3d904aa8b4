// The bytes a terminal sends for keys, turned into BIOS key codes: a
// character, or 0 followed by the scan code of an extended key (cursor and
// editing keys, F1-F10, Alt+letter). Unicode characters typed in UTF-8 become
// their code page 437 codes. The terminal's byte stream is all it knows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class key_decoder {
 public:
  // Feeds bytes from the terminal; finished key codes are appended to codes.
  void feed (std::string_view bytes, std::string &codes);
  // True while bytes wait for the rest of a sequence (an Esc, a partial
  // escape sequence or UTF-8 character).
  bool pending () const { return !buf_.empty (); }
  // Nothing more came in time: the pending bytes stand for themselves (an
  // Esc alone gives 27, Esc and a letter Alt+letter).
  void expire (std::string &codes);
  void reset () { buf_.clear (); }

 private:
  // Decodes from the front of the buffer; forced: the first byte may not
  // wait for more.
  void run (std::string &codes, bool forced);
  std::string buf_;
};
