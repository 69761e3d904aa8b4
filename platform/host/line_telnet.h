// The telnet side of a caller's line: input bytes with IAC sequences removed
// (IAC IAC gives 255, CR NUL and CR LF give CR), answers to the options the
// peer asks for (binary both ways, so code-page-437 characters pass; the
// door's echo and go-ahead suppression; nothing else), the client's window
// size (NAWS) when the line asks for it, and output with 255 doubled.
#pragma once

#include <cstdint>
#include <string>

namespace telnet {
constexpr uint8_t iac = 255, dont = 254, do_ = 253, wont = 252, will = 251, sb = 250,
                  se = 240;
constexpr uint8_t opt_binary = 0, opt_echo = 1, opt_sga = 3, opt_naws = 31;
}  // namespace telnet

// The client's window as NAWS reported it.
struct telnet_window {
  bool asked = false;     // the line asked the client for it (DO NAWS)
  bool answered = false;  // the client refused (WONT NAWS) or reported a size
  int cols = 0, rows = 0; // the last size reported; 0 when none (or 0 given)
};

class telnet_filter {
 public:
  // Removes the protocol from bytes from the peer: the data goes to data, the
  // answers to send back to reply.
  void take (const uint8_t *bytes, int count, std::string &data, std::string &reply);

  // Asks the client for its window size (DO NAWS to reply, once); its WILL
  // NAWS is then taken without another answer.
  void ask_window (std::string &reply);
  const telnet_window &window () const { return window_; }

 private:
  enum class state { data, cr, iac, option, sub, sub_iac };
  state state_ = state::data;
  uint8_t verb_ = 0;
  // Options answered already: [0] the peer's WILL, [1] its DO.
  bool answered_[2][256] = {};
  // The subnegotiation being read: its option and up to four bytes of it
  // (IAC IAC counted as one 255); longer ones are no window size.
  uint8_t sub_option_ = 0;
  uint8_t sub_bytes_[4] = {};
  int sub_count_ = -1;  // -1: no option byte yet
  telnet_window window_;

  void answer (uint8_t verb, uint8_t option, std::string &reply);
  void sub_byte (uint8_t b);
  void sub_end ();

};

// Appends byte to out as the telnet peer must receive it.
void telnet_escape (uint8_t byte, std::string &out);

// What the door says when a telnet caller connects: it echoes and suppresses
// go-ahead, so the client sends character by character without local echo.
std::string telnet_greeting ();
