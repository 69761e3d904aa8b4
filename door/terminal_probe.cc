// The start-up probe of the caller's terminal (TERMINAL AUTO): four
// cursor-position reports (ESC[6n), one at the start of the line, one after
// a UTF-8 sequence, one after a form feed and one after a move to row 999,
// column 999, which the terminal stops at its last row and column; what they
// show sets the port's output form, the probe's characters are erased and
// the cursor put back before the door's first byte. Bytes that are no
// answer are dropped meanwhile.
#include "door/terminal_probe.h"

#include <cstdint>

#include "comms/port.h"
#include "door/call_log.h"
#include "door/caller_port.h"
#include "door/door_state.h"
#include "door/input.h"
#include "door/utilities.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/line_options.h"

namespace {

// How long a terminal has for each report.
constexpr uint64_t report_wait_ms = 500;
// An answer longer than this is no report.
constexpr std::size_t report_cap = 16;
// Rows and columns beyond this are no report.
constexpr int position_cap = 9999;

constexpr char esc = 27;
const std::string query = "\x1b[6n";
// Beyond any window: the terminal puts the cursor in its last row and column.
const std::string far_corner = "\x1b[999;999H";
// The smallest window the screens are drawn for.
constexpr int design_cols = 80, design_rows = 24;
// U+00E9 in UTF-8: one column on a UTF-8 terminal, two characters on one that
// shows a byte per character.
const std::string test_sequence = "\xc3\xa9";
// What a terminal that shows the query instead of answering it shows:
// ESC's glyph and "[6n".
constexpr std::size_t shown_query_width = 4;

struct position {
  int row = 0, col = 0;
};

void send (const std::string &bytes)
{
  for (char c : bytes)
    port_send_char (static_cast<uint8_t> (c));
}

// Reads one number of a report from text at i; false when there is none.
bool report_number (const std::string &text, std::size_t &i, int &n)
{
  n = 0;
  std::size_t start = i;
  while (i < text.size () && text[i] >= '0' && text[i] <= '9') {
    n = n * 10 + (text[i] - '0');
    if (n > position_cap)
      return false;
    ++i;
  }
  return i > start && n >= 1;
}

// True when text is a whole report, ESC [ row ; col R.
bool parse_report (const std::string &text, position &p)
{
  std::size_t i = 2;
  if (text.size () < 6 || text[0] != esc || text[1] != '[')
    return false;
  if (!report_number (text, i, p.row) || i >= text.size () || text[i] != ';')
    return false;
  ++i;
  return report_number (text, i, p.col) && i + 1 == text.size () && text[i] == 'R';
}

// Sleeps until something arrives or the deadline passes; false once it has.
bool wait_until (uint64_t deadline)
{
  uint64_t now = ticks_ms ();
  if (now >= deadline)
    return false;
  wait_event (static_cast<int> (deadline - now));
  return true;
}

// Asks for the cursor position and waits for the report, sleeping between
// arrivals; false when none comes within the time or the caller hangs up.
bool ask_position (position &p)
{
  send (query);
  uint64_t deadline = ticks_ms () + report_wait_ms;
  std::string answer;
  while (port_carrier ()) {
    if (port_char_ready ()) {
      char c = static_cast<char> (port_receive_char ());
      if (c == esc)
        answer.assign (1, esc);
      else if (!answer.empty ())
        answer.push_back (c);
      if (c == 'R' && parse_report (answer, p))
        return true;
      if (c == 'R' || answer.size () > report_cap)
        answer.clear ();
      continue;
    }
    if (!wait_until (deadline))
      return false;
  }
  return false;
}

// The window a telnet line's client reported, once it has answered the
// line's request or the wait is over; {0, 0} when none.
position reported_window (int port)
{
  uint64_t deadline = ticks_ms () + report_wait_ms;
  com_window told = com_reported_window (port);
  while (told.asked && !told.answered && port_carrier () && wait_until (deadline))
    told = com_reported_window (port);
  return {told.rows, told.cols};
}

// "72x20"
std::string size_text (const terminal_finding &found)
{
  return number_text (found.window_cols) + "x" + number_text (found.window_rows);
}

// ESC [ row ; 1 H.
std::string row_start (int row)
{
  return "\x1b[" + number_text (row) + ";1H";
}

}  // namespace

// The four reports, each after its test, and the erasing of the tests.
terminal_finding door_probe_terminal ()
{
  terminal_finding found;
  const std::string erase_test = "\r" + std::string (test_sequence.size (), ' ') + "\r";
  position start, after_test, after_form_feed;
  send ("\r");
  if (!ask_position (start)) {
    send ("\r" + std::string (shown_query_width, ' ') + "\r");
    return found;
  }
  send (test_sequence);
  if (!ask_position (after_test)) {
    send (erase_test);
    return found;
  }
  // The form feed is tried away from the first column, so that a terminal
  // that ignores it is not taken for one that homes the cursor.
  send (erase_test + " \x0c");
  if (!ask_position (after_form_feed)) {
    send ("\r");
    return found;
  }
  found.answered = true;
  found.utf8 = after_test.row == start.row && after_test.col == start.col + 1;
  found.form_feed_clears = after_form_feed.row == 1 && after_form_feed.col == 1;
  send (far_corner);
  position corner;
  if (ask_position (corner)) {
    found.window_cols = corner.col;
    found.window_rows = corner.row;
  }
  // Back to the probe's line (the top of a cleared screen), unless the form
  // feed scrolled it up.
  int row = found.form_feed_clears           ? 1
            : after_form_feed.row > start.row ? start.row
                                             : after_form_feed.row;
  send ("\r" + row_start (row));
  return found;
}

// "Your window is 72x20; Rolvan is drawn for 80x24 or more."
std::string door_window_note (const terminal_finding &found)
{
  if (found.window_cols <= 0 || found.window_rows <= 0
      || (found.window_cols >= design_cols && found.window_rows >= design_rows))
    return "";
  return "Your window is " + size_text (found) + "; Rolvan is drawn for "
         + number_text (design_cols) + "x" + number_text (design_rows) + " or more.";
}

// "no answer; code page 437", "UTF-8, form feed does not clear, window
// 72x20; UTF-8", ...
std::string door_terminal_log_text (const terminal_finding &found)
{
  std::string window = found.window_cols > 0 ? ", window " + size_text (found) : "";
  if (!found.answered)
    return "no answer" + window + "; code page 437";
  std::string kind = found.utf8 ? "UTF-8" : "a byte a character";
  std::string form_feed = found.form_feed_clears ? "form feed clears" : "form feed does not clear";
  std::string sent = found.utf8 ? "UTF-8"
                     : found.form_feed_clears ? "code page 437"
                                              : "code page 437, a clear after each form feed";
  return kind + ", " + form_feed + window + "; " + sent;
}

// Probes an AUTO caller's terminal once the port is open.
void door_terminal_start ()
{
  const door_state_t &d = door_state;
  if (d.terminal != terminal_auto || d.local_mode || !port_opened ())
    return;
  terminal_finding found = door_probe_terminal ();
  if (found.window_cols == 0) {
    position told = reported_window (d.com_port);
    found.window_cols = told.col;
    found.window_rows = told.row;
  }
  door_terminal_output (found.answered && found.utf8,
                        found.answered && !found.utf8 && !found.form_feed_clears);
  // The note waits for a key: the title's clear would wipe it at once.
  std::string note = door_window_note (found);
  if (!note.empty ()) {
    send (note + "\r\n" + window_note_prompt);
    door_read_key ();
    send ("\r" + std::string (std::string (window_note_prompt).size (), ' ') + "\r");
  }
  call_log_line ("Terminal AUTO: " + door_terminal_log_text (found));
}
