// The telnet side of a caller's line: input bytes with IAC sequences removed
// (IAC IAC gives 255, CR NUL and CR LF give CR), answers to the options the
// peer asks for (binary both ways, so code-page-437 characters pass; the
// door's echo and go-ahead suppression; nothing else), and output with 255
// doubled.
#pragma once

#include <cstdint>
#include <string>

namespace telnet {
constexpr uint8_t iac = 255, dont = 254, do_ = 253, wont = 252, will = 251, sb = 250,
                  se = 240;
constexpr uint8_t opt_binary = 0, opt_echo = 1, opt_sga = 3;
}  // namespace telnet

class telnet_filter {
 public:
  // Removes the protocol from bytes from the peer: the data goes to data, the
  // answers to send back to reply.
  void take (const uint8_t *bytes, int count, std::string &data, std::string &reply);

 private:
  enum class state { data, cr, iac, option, sub, sub_iac };
  state state_ = state::data;
  uint8_t verb_ = 0;
  // Options answered already: [0] the peer's WILL, [1] its DO.
  bool answered_[2][256] = {};

  void answer (uint8_t verb, uint8_t option, std::string &reply);
};

// Appends byte to out as the telnet peer must receive it.
void telnet_escape (uint8_t byte, std::string &out);

// What the door says when a telnet caller connects: it echoes and suppresses
// go-ahead, so the client sends character by character without local echo.
std::string telnet_greeting ();
