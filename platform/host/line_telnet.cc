// The telnet protocol state machine for a caller's line: one state per kind
// of byte expected, option requests answered once each (BINARY, and the
// door's ECHO and SUPPRESS GO-AHEAD accepted, NAWS once the line asked for
// it, everything else refused), subnegotiations skipped but for the window
// size.
#include "platform/host/line_telnet.h"

using namespace telnet;

void telnet_filter::answer (uint8_t verb, uint8_t option, std::string &reply)
{
  // ECHO and SGA the door offered itself: a DO for them needs no answer.
  bool offered = option == opt_echo || option == opt_sga;
  uint8_t response = 0;
  if (verb == will)
    response = option == opt_binary ? do_ : dont;
  else if (verb == do_ && option == opt_binary)
    response = will;
  else if (verb == do_ && !offered)
    response = wont;
  if (verb == wont && option == opt_naws && window_.asked)
    window_.answered = true;
  bool &answered = answered_[verb == will ? 0 : 1][option];
  if (response == 0 || answered)
    return;
  answered = true;
  reply.push_back (char (iac));
  reply.push_back (char (response));
  reply.push_back (char (option));
}

void telnet_filter::ask_window (std::string &reply)
{
  if (window_.asked)
    return;
  window_.asked = true;
  // A WILL NAWS from now on agrees to the request, or crossed it: no answer.
  answered_[0][opt_naws] = true;
  reply.push_back (char (iac));
  reply.push_back (char (do_));
  reply.push_back (char (opt_naws));
}

// One byte of a subnegotiation: the option first, then at most five data
// bytes are counted (four make a window size).
void telnet_filter::sub_byte (uint8_t b)
{
  if (sub_count_ < 0) {
    sub_option_ = b;
    sub_count_ = 0;
  } else if (sub_count_ <= 4) {
    if (sub_count_ < 4)
      sub_bytes_[sub_count_] = b;
    ++sub_count_;
  }
}

// IAC SE: NAWS width16 height16, when the line asked for it; a zero in
// either means the client does not know its size.
void telnet_filter::sub_end ()
{
  if (sub_option_ != opt_naws || sub_count_ != 4 || !window_.asked)
    return;
  int cols = sub_bytes_[0] << 8 | sub_bytes_[1];
  int rows = sub_bytes_[2] << 8 | sub_bytes_[3];
  bool known = cols > 0 && rows > 0;
  window_.answered = true;
  window_.cols = known ? cols : 0;
  window_.rows = known ? rows : 0;
}

void telnet_filter::take (const uint8_t *bytes, int count, std::string &data,
                          std::string &reply)
{
  for (int i = 0; i < count; i++) {
    uint8_t b = bytes[i];
    switch (state_) {
    case state::cr:
      state_ = state::data;
      if (b == 0 || b == '\n')
        break;
      [[fallthrough]];
    case state::data:
      if (b == iac) {
        state_ = state::iac;
      } else {
        data.push_back (char (b));
        if (b == '\r')
          state_ = state::cr;
      }
      break;
    case state::iac:
      if (b == iac) {
        data.push_back (char (iac));
        state_ = state::data;
      } else if (b >= will) {
        verb_ = b;
        state_ = state::option;
      } else if (b == sb) {
        sub_count_ = -1;
        state_ = state::sub;
      } else {
        state_ = state::data;  // NOP, GA, AYT and the other commands
      }
      break;
    case state::option:
      answer (verb_, b, reply);
      state_ = state::data;
      break;
    case state::sub:
      if (b == iac)
        state_ = state::sub_iac;
      else
        sub_byte (b);
      break;
    case state::sub_iac:
      if (b == se) {
        sub_end ();
        state_ = state::data;
      } else {
        // IAC IAC is a 255 of the data; any other command inside is dropped.
        if (b == iac)
          sub_byte (b);
        state_ = state::sub;
      }
      break;
    }
  }
}

void telnet_escape (uint8_t byte, std::string &out)
{
  out.push_back (char (byte));
  if (byte == iac)
    out.push_back (char (iac));
}

std::string telnet_greeting ()
{
  return std::string {char (iac), char (will), char (opt_echo), char (iac), char (will),
                      char (opt_sga)};
}
