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
  void reset ()
  {
    buf_.clear ();
    mode_ = 0;
  }

 private:
  // Takes one byte in the present mode.
  void step (uint8_t byte, std::string &codes);
  // Ends the pending bytes as the time-out of the present mode says.
  void time_out (std::string &codes);
  std::string buf_;    // the bytes of the sequence or character begun
  uint8_t mode_ = 0;   // what buf_ has begun (ground when it is empty)
};
