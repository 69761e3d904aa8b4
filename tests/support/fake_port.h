// A port layer for unit tests of the layers above it: what is sent is kept in
// a string, what the caller "types" is queued, and the carrier is a flag.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// Bytes the caller types later: after_ms after the bytes before them came
// (after the first look at the port, for the first ones), on the caller's
// time, however late the door takes them.
struct fake_arrival {
  int after_ms;
  std::string bytes;
};

struct fake_port_t {
  std::string sent;        // every byte given to port_send_char, in order
  std::string incoming;    // bytes port_receive_char will give, first first
  std::deque<fake_arrival> later;  // then these, each at its time
  uint64_t later_due_ms = 0;       // when the next of them arrives (0: not timed yet)
  bool carrier = true;
  bool hang_up_when_drained = false;  // the carrier drops once incoming is empty
  bool fossil = true;      // the driver chosen last
  int open_port = 0;       // the port of the last port_open (0: none)
  bool open_ok = true;     // what port_opened answers after port_open
  int speed = 0;           // the last port_set_speed or port_keep_speed
  bool speed_kept = false; // the last was port_keep_speed
  int purges = 0;          // calls of port_purge_output
  void reset () { *this = fake_port_t (); }
  // What was sent, without its ESC [ sequences (each up to its final byte).
  std::string sent_text () const;
};

extern fake_port_t fake_port;
