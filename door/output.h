// Terminal output: every text goes to the caller's line (unchanged) and to the
// local screen (without bells when QUIET, through the local ANSI interpreter
// while a file is shown); colour and cursor requests become ANSI sequences for
// the caller; after a full page door_writeln calls the page pause it was
// given (the "<More>" of door/input), so that output reads no keys itself.
#pragma once

#include <cstdint>
#include <string>

void door_send_text (const std::string &text);
void door_send_char (uint8_t ch);
void door_write (const std::string &text);
void door_writeln (const std::string &text);
void door_clear_screen ();
void door_set_foreground (int n);
void door_set_background (int n);
void door_goto_xy (int x, int y);
// With TERMINAL UTF8 or AUTO, to a caller with colour still on the line: the
// terminal's own colours on a fresh line (ESC[0m CR LF), the call's last bytes.
void door_leave_line_clean ();
// A shown file's text for the caller: with TERMINAL UTF8 or AUTO each
// attribute sequence that resets the background gets the design's black
// (ESC[0;31m becomes ESC[0;31;40m); the text unchanged otherwise.
std::string door_resets_with_background (const std::string &text);
void door_local_foreground (int n);
void door_local_background (int n);

// Names the procedure door_writeln calls after every full page while more_on
// (nullptr: none).
void door_set_page_pause (void (*pause) ());

// Writes text to the local screen only (plain console output, as the logons,
// the system information and the watchdog messages use).
void door_local_write (const std::string &text);
void door_local_writeln (const std::string &text);

// The text stream bound to door_write; opened by door_start.
class door_text_stream_t {
 public:
  void open ();
  bool is_open () const { return open_; }
  door_text_stream_t &operator<< (const std::string &text);
  void flush ();

 private:
  std::string buffer_;
  bool open_ = false;
};
extern door_text_stream_t door_text_stream;
