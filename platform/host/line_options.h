// The host's choices for a caller's line beyond the hardware: the line COM n
// is connected to (in place of ROLVAN_COM<n>), the form its output takes for
// the caller's terminal (code page 437 as UTF-8, a clear after each form
// feed), whether a telnet line asks for the client's window, and whether a descriptor handed over by a BBS is an open socket.
// The text forms of a setting live here.
#pragma once

#include <cstdint>
#include <string>

// What a line setting (the value of ROLVAN_COM<n>, a LINE) names: a terminal
// device by its path, standard input and output ("stdio"), a descriptor the
// program inherited ("fd:N"), or the first caller on a loopback port
// ("listen:PORT"); ",telnet" after any of them: the line speaks telnet.
enum class line_kind { none, device, stdio, descriptor, listen };
struct line_form {
  line_kind kind = line_kind::none;
  std::string device;  // a device's path
  long number = -1;    // the descriptor or the port
  bool telnet = false;
  std::string fault;   // why the setting names no line; empty when it does
};
// The one reading of a setting's text form.
line_form line_parse_setting (const std::string &setting);

// COM n's line setting, in the forms of ROLVAN_COM<n>; it takes the place of
// that variable when the line is opened. An empty setting removes it.
void line_set_setting (int n, const std::string &setting);
// The setting that makes an inherited telnet socket a line ("fd:N,telnet").
std::string line_telnet_handle_setting (long fd);
// The setting given for COM n; false when none was given.
bool line_setting (int n, std::string &setting);

// Whether bytes sent on COM n are code page 437 translated to UTF-8.
void line_set_utf8 (int n, bool on);
bool line_utf8 (int n);

// Whether each form feed sent on COM n is followed by ESC[2J ESC[H, for a
// terminal on which a form feed only moves down a line.
void line_set_form_feed_clear (int n, bool on);
bool line_form_feed_clear (int n);

// Whether COM n, when it opens as a telnet line, asks the client for its
// window size (NAWS); set before the line opens.
void line_set_ask_window (int n, bool on);
bool line_ask_window (int n);

// Appends a byte sent on COM n in the form its terminal takes: as UTF-8, or
// else as it is (255 doubled on a telnet line) with the clear after a form
// feed when that is on.
void line_output_append (int n, uint8_t byte, bool telnet, std::string &out);
// True when bytes sent on COM n go out as they are (no UTF-8, no telnet, no
// clear after a form feed), so that a run of them can be copied at once.
bool line_output_plain (int n, bool telnet);

// Appends a code page 437 byte as a UTF-8 terminal must receive it: ASCII,
// BEL, BS, HT, LF, CR and ESC unchanged (NUL too, which both kinds of
// terminal ignore); the other control codes, DEL and 128-255 as their glyphs;
// a form feed as ESC[2J ESC[H (clear and home).
void line_utf8_append (uint8_t byte, std::string &out);

// True when descriptor fd of this process is an open stream socket.
bool line_handle_is_socket (long fd);

