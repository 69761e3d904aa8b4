// The telnet protocol state machine for a caller's line: one state per kind
// of byte expected, option requests answered once each (BINARY, and the
// door's ECHO and SUPPRESS GO-AHEAD accepted, everything else refused),
// subnegotiations skipped.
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
  bool &answered = answered_[verb == will ? 0 : 1][option];
  if (response == 0 || answered)
    return;
  answered = true;
  reply.push_back (char (iac));
  reply.push_back (char (response));
  reply.push_back (char (option));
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
      break;
    case state::sub_iac:
      state_ = b == se ? state::data : state::sub;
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
