// What the door runtime may say about a caller's line beyond the hardware:
// the line COM n is connected to (in place of ROLVAN_COM<n>, said before the
// line is opened), the form of its output for the caller's terminal (code
// page 437 as UTF-8, a clear after each form feed), the caller's window as a
// telnet client reports it, and whether a handle handed over by a BBS is an
// open socket; what was chosen, read back.
#pragma once

#include <string>

// The line setting that makes an inherited telnet socket COM n's line.
std::string com_line_for_telnet_handle (long handle);

// Uses a line setting (a LINE value, or the one above) for COM n in place of
// ROLVAN_COM<n>; an empty setting removes it. The setting given (empty when
// none).
void com_use_line (int n, const std::string &setting);
std::string com_given_line (int n);

// Whether bytes sent on COM n are code page 437 translated to UTF-8.
void com_send_utf8 (int n, bool on);
bool com_sends_utf8 (int n);

// Whether each form feed sent on COM n is followed by a clear and home, for
// a terminal on which a form feed does not clear.
void com_clear_after_form_feed (int n, bool on);
bool com_clears_after_form_feed (int n);

// Whether COM n, when it opens as a telnet line, asks the caller's client
// for its window size (NAWS); said before the line is opened.
void com_ask_window_size (int n, bool on);
// The caller's window as the client of COM n's telnet line reported it.
struct com_window {
  bool asked = false;     // the line asked the client
  bool answered = false;  // the client refused or reported a size
  int cols = 0, rows = 0; // the size; 0 when none is known
};
com_window com_reported_window (int n);

// True when a handle handed over by a BBS is an open stream socket.
bool com_handle_is_socket (long handle);

// Opens COM n's line now (as the port's driver would); empty when it is
// there, else which setting names it and why it cannot be opened:
// "ROLVAN_COM2=/dev/ttyUSB0: No such file or directory", "ROLVAN_COM2 is not
// set, and its default /dev/ttyS1: ...", or, for a setting the door gave,
// "fd:7: descriptor 7 was not open when the door started".
std::string com_line_fault (int n);

// COM n's line looked at as a call would find it, without opening it: the
// setting given (a LINE value), else ROLVAN_COM<n>, else its default device.
// what says what the line is ("COM1: /dev/ttyS0"); fault, when not empty,
// names the setting and why it gives no line ("ROLVAN_COM1=/dev/ttyUSB0: No
// such file or directory", "ROLVAN_COM1 is not set, and its default
// /dev/ttyS0: ..."). A device is there when its path is a character device;
// a descriptor when it is open now, as the door is started.
struct com_line_look {
  bool set = false;  // a setting was given or ROLVAN_COM<n> is set
  std::string what;
  std::string fault;
};
com_line_look com_look_at_line (int n, const std::string &given);
