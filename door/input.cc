// Terminal input: the key wait over the caller's line and the local keyboard
// (status refresh, the call's watchdogs, sysop keys, time adjustment, sleeping
// in between), the translation of ANSI cursor keys, and the line editor with
// its coloured field and stacked answers.
#include "door/input.h"

#include <algorithm>
#include <climits>

#include "comms/port.h"
#include "door/alt_keys.h"
#include "door/door_state.h"
#include "door/output.h"
#include "door/status_line.h"
#include "door/utilities.h"
#include "door/watchdogs.h"
#include "platform/clock.h"
#include "platform/console_guard.h"
#include "platform/crt.h"
#include "platform/idle.h"
#include "platform/keyboard.h"

namespace {

// How often the key wait refreshes the status line.
constexpr uint64_t status_interval_ms = 1000;

// DEL, which most terminals send for Backspace, and backspace.
constexpr uint8_t key_delete = 127, key_backspace = 8;

// How many parameter characters (digits, ";" and the like) one sequence
// takes at most.
constexpr int csi_parameter_cap = 16;

// Scan codes of the local arrow keys that change the caller's time.
constexpr uint8_t scan_up_arrow = 72, scan_down_arrow = 80;

// How long after an ESC the rest of a cursor key may still come: a modem's
// few characters at its speed.
constexpr uint64_t esc_wait_ms = 20;

// What the caller's bytes after an ESC have begun.
enum class sequence_mode : uint8_t {
  esc,          // ESC
  csi_entry,    // ESC [
  csi_param,    // ESC [ and parameter characters
  csi_bracket,  // ESC [ [ (F1-F5 of the Linux console)
  ss3,          // ESC O
  ss3_param,    // ESC O and parameter characters
};

// What a byte does in a mode.
enum class sequence_action : uint8_t {
  collect,   // the byte joins the sequence
  cursor,    // the byte ends a cursor key (A up, B down, C right, D left)
  lone_esc,  // the ESC is a key of its own; the byte, if one came, is the next key
  drop,      // the sequence is no key and goes
};

struct sequence_transition {
  sequence_mode from;
  uint8_t first, last;  // the bytes the row takes
  sequence_action act;
  sequence_mode to;     // the mode after a collect
};

// The caller-key reader: in each mode the first row whose range holds the
// byte. The parameters (and intermediates) up to the final character go with
// a sequence: a cursor key's count (ESC [ 2 A), a function key (ESC [ 1 5 ~,
// ESC O P), one with Shift, Alt or Ctrl (ESC [ 1 ; 5 P), a position report
// that came too late (ESC [ 2 4 ; 1 R). Only the arrows are keys; every other
// sequence is read whole and goes.
const sequence_transition sequence_transitions[] = {
  {sequence_mode::esc, '[', '[', sequence_action::collect, sequence_mode::csi_entry},
  {sequence_mode::esc, 'O', 'O', sequence_action::collect, sequence_mode::ss3},
  {sequence_mode::esc, 0x00, 0xff, sequence_action::lone_esc, sequence_mode::esc},

  {sequence_mode::csi_entry, '[', '[', sequence_action::collect, sequence_mode::csi_bracket},
  {sequence_mode::csi_entry, 0x20, 0x3f, sequence_action::collect, sequence_mode::csi_param},
  {sequence_mode::csi_entry, 'A', 'D', sequence_action::cursor, sequence_mode::csi_entry},
  {sequence_mode::csi_entry, 0x00, 0xff, sequence_action::drop, sequence_mode::csi_entry},

  {sequence_mode::csi_param, 0x20, 0x3f, sequence_action::collect, sequence_mode::csi_param},
  {sequence_mode::csi_param, 'A', 'D', sequence_action::cursor, sequence_mode::csi_param},
  {sequence_mode::csi_param, 0x00, 0xff, sequence_action::drop, sequence_mode::csi_param},

  {sequence_mode::csi_bracket, 0x00, 0xff, sequence_action::drop, sequence_mode::csi_bracket},

  {sequence_mode::ss3, 0x30, 0x3f, sequence_action::collect, sequence_mode::ss3_param},
  {sequence_mode::ss3, 'A', 'D', sequence_action::cursor, sequence_mode::ss3},
  {sequence_mode::ss3, 0x00, 0xff, sequence_action::drop, sequence_mode::ss3},

  {sequence_mode::ss3_param, 0x30, 0x3f, sequence_action::collect, sequence_mode::ss3_param},
  {sequence_mode::ss3_param, 'A', 'D', sequence_action::cursor, sequence_mode::ss3_param},
  {sequence_mode::ss3_param, 0x00, 0xff, sequence_action::drop, sequence_mode::ss3_param},
};

// How each mode waits for its next byte: within the ESC wait, or however
// long it takes (the byte after ESC [, ESC [ [ or ESC O, so that a key's
// sequence split by the line stays one key); and what the mode stands for
// when its byte does not come in time, or when the parameters pass their cap.
struct sequence_wait {
  bool within_esc_wait;
  sequence_action at_time_out;
};
const sequence_wait sequence_waits[] = {
  {true, sequence_action::lone_esc},   // esc
  {false, sequence_action::drop},      // csi_entry
  {true, sequence_action::drop},       // csi_param
  {false, sequence_action::drop},      // csi_bracket
  {false, sequence_action::drop},      // ss3
  {true, sequence_action::drop},       // ss3_param
};
static_assert (sizeof sequence_waits / sizeof sequence_waits[0]
               == static_cast<int> (sequence_mode::ss3_param) + 1);

// Whether the key door_read_key returned last was a cursor key's sequence.
bool cursor_key_read = false;

// The key codes of the cursor keys' final characters A to D.
const uint8_t cursor_keys[] = {key_up, key_down, key_right, key_left};

const sequence_transition &sequence_transition_for (sequence_mode m, uint8_t byte)
{
  for (const sequence_transition &t : sequence_transitions)
    if (t.from == m && byte >= t.first && byte <= t.last)
      return t;
  // Never reached: every mode ends in a row for all bytes.
  static const sequence_transition none = {sequence_mode::esc, 0x00, 0xff, sequence_action::drop,
                                           sequence_mode::esc};
  return none;
}

// Reads a key from the local keyboard; an extended key's scan code goes to
// the sysop functions first. Returns 0 when nothing reaches the program.
uint8_t local_key ()
{
  uint8_t key = kbd_read_key ();
  if (key != 0 || !kbd_key_pressed ())
    return key;
  uint8_t scan = kbd_read_key ();
  key = scan;
  door_alt_key_dispatch (scan, key);
  if (scan == scan_up_arrow) {
    door_state.time_adjust = static_cast<int16_t> (door_state.time_adjust + 2);
    key = 0;
  } else if (scan == scan_down_arrow) {
    door_state.time_adjust = static_cast<int16_t> (door_state.time_adjust - 2);
    key = 0;
  }
  return key;
}

// True when a key is waiting now or comes before the deadline (ticks_ms);
// sleeps meanwhile, waking as soon as one arrives. Nothing comes on a line
// whose carrier is gone (the next key wait ends the call).
bool key_waiting_by (uint64_t deadline)
{
  for (;;) {
    if (door_key_waiting ())
      return true;
    uint64_t now = ticks_ms ();
    if (now >= deadline || (!door_state.local_mode && !port_carrier ()))
      return false;
    wait_event (static_cast<int> (deadline - now));
  }
}

// Reads what follows an ESC by the table above: a cursor key's code, 27 when
// the ESC stands alone (the byte read after it waits as the next key), or 0
// when the sequence is dropped. A byte belongs to the sequence when it comes
// before the ESC wait's end, or had come before the byte ahead of it was taken.
uint8_t escape_key (uint64_t esc_end)
{
  sequence_mode m = sequence_mode::esc;
  int parameters = 0;
  for (;;) {
    const sequence_wait &w = sequence_waits[static_cast<int> (m)];
    uint8_t byte = 0;
    sequence_action act = w.at_time_out;
    if (parameters <= csi_parameter_cap && (!w.within_esc_wait || key_waiting_by (esc_end))) {
      byte = door_wait_key ();
      const sequence_transition &t = sequence_transition_for (m, byte);
      act = t.act;
      m = t.to;
    }
    switch (act) {
      case sequence_action::collect:
        if (m == sequence_mode::csi_param || m == sequence_mode::ss3_param)
          ++parameters;
        break;
      case sequence_action::cursor:
        return cursor_keys[byte - 'A'];
      case sequence_action::lone_esc:
        door_state.pending_key = byte;
        return 27;
      case sequence_action::drop:
        return 0;
    }
  }
}

}  // namespace

// Takes a received character from the caller's line, if one is waiting. An
// LF or NUL right after a CR is the rest of that Enter (terminals send CR LF
// or CR NUL for it) and is dropped; a character door_key_waiting read ahead
// comes first.
bool door_line_char (uint8_t &c)
{
  door_state_t &d = door_state;
  if (d.line_char_ahead >= 0) {
    c = static_cast<uint8_t> (d.line_char_ahead);
    d.line_char_ahead = -1;
    return true;
  }
  while (port_char_ready ()) {
    uint8_t b = port_receive_char ();
    bool rest_of_enter = d.line_after_cr && (b == '\n' || b == 0);
    d.line_after_cr = b == '\r';
    if (!rest_of_enter) {
      c = b;
      return true;
    }
  }
  return false;
}

// Waits for one raw key from either side, refreshing the status line once a
// second and checking the call on every pass; sleeps while nothing happens,
// until the next of the call's deadlines (and the status line's second, while
// a console shows it).
uint8_t door_wait_key ()
{
  uint8_t key = 0;
  bool first_pass = true;
  bool found = false;
  uint64_t last_refresh = 0;
  door_state.last_key_remote = false;
  while (key == 0) {
    if (door_state.status_on) {
      uint64_t now = ticks_ms ();
      if (first_pass || now - last_refresh >= status_interval_ms) {
        door_status_update ();
        last_refresh = now;
      }
    }
    // A wait's first pass and a key used by the sysop start the inactivity
    // count again.
    door_check_call (first_pass || found);
    first_pass = false;
    found = false;
    uint8_t c;
    if (!door_state.local_mode && door_line_char (c)) {
      found = true;
      key = c;
      door_state.last_key_remote = true;
    } else if (kbd_key_pressed ()) {
      // A key from the line is never thrown away for a local one: the local
      // key waits for the next pass.
      found = true;
      key = local_key ();
      door_state.last_key_remote = false;
    }
    if (key == 0 && !found) {
      // Asleep until the next deadline: the call's own, and the status
      // line's refresh only while a console shows it. Keys, a hang-up and
      // signals wake the wait before.
      uint64_t due = door_next_check_ms ();
      if (door_state.status_on && console_guard_shown ())
        due = std::min (due, last_refresh + status_interval_ms);
      uint64_t now = ticks_ms ();
      if (due > now)
        wait_event (static_cast<int> (std::min<uint64_t> (due - now, INT_MAX)));
    }
  }
  return key;
}

// Reads a key with the caller's ANSI cursor sequences turned into the cursor
// key codes, every other sequence (function keys, Home, End...) dropped
// whole, and DEL (the Backspace key of most terminals) into backspace;
// never returns 0 or 1, and 14 only right after an ESC. Only an ESC waits
// for what may follow it: a byte of its sequence belongs to it when it has
// come within the ESC wait, or before the byte ahead of it was taken.
uint8_t door_read_key ()
{
  for (;;) {
    door_state.line_count = 1;
    uint8_t result;
    bool sequence = false;
    if (door_state.pending_key != 0) {
      result = door_state.pending_key;
      door_state.pending_key = 0;
    } else {
      uint8_t c = door_wait_key ();
      sequence = c == 27;
      result = sequence ? escape_key (ticks_ms () + esc_wait_ms) : c == 14 ? 1 : c;
    }
    if (result == key_delete)
      result = key_backspace;
    if (result != 0 && result != 1) {
      cursor_key_read = sequence && result != 27;
      return result;
    }
  }
}

// True when a key waits on the line (outside local mode) or the keyboard; the
// line's key is read ahead, so that the rest of an Enter is no key.
bool door_key_waiting ()
{
  door_state_t &d = door_state;
  if (!d.local_mode) {
    uint8_t c;
    if (d.line_char_ahead >= 0)
      return true;
    if (door_line_char (c)) {
      d.line_char_ahead = c;
      return true;
    }
  }
  return kbd_key_pressed ();
}

// Reads a key for the line editor: control and high characters become ".";
// with TERMINAL UTF8 or AUTO a cursor key is no key of a line (it would stand
// in it as a dot, not move the cursor).
uint8_t door_read_edit_key ()
{
  uint8_t c = door_read_key ();
  while (cursor_key_read && terminal_of_today ())
    c = door_read_key ();
  if (c == 8 || c == 9 || c == 13)
    return c;
  if (is_control_char (c) || c >= 128)
    return '.';
  return c;
}

// Takes the next ";"-separated answer left from an earlier line.
void door_next_stacked (std::string &text)
{
  std::string &stack = door_state.stacked_input;
  if (stack.empty ()) {
    text.clear ();
    return;
  }
  std::size_t semi = stack.find (';');
  if (semi == std::string::npos) {
    text = stack;
    stack.clear ();
  } else {
    text = stack.substr (0, semi);
    stack.erase (0, semi + 1);
  }
}

// Reads an edited answer of at most max_len characters, optionally in a
// light grey on blue field; an answer holding ";" stacks the rest.
void door_read_line (std::string &text, int max_len, bool coloured)
{
  if (max_len < 0)
    max_len = 0;
  std::size_t limit = static_cast<std::size_t> (max_len);
  int fore = door_state.fore_colour, back = door_state.back_colour;

  door_next_stacked (text);
  if (!text.empty ()) {
    door_set_foreground (15);
    if (text.size () > limit)
      text.resize (limit);
    door_write (text);
    door_set_foreground (fore);
    return;
  }

  if (!door_state.colour)
    coloured = false;
  int field_start = 1;
  if (coloured) {
    door_set_foreground (7);
    door_set_background (1);
    door_write (std::string (limit, ' '));
    door_write (std::string (limit, '\b'));
    field_start = crt_where_x ();
  }

  text.clear ();
  uint8_t k = 0;
  while (k != 13) {
    k = door_read_edit_key ();
    if (k != 8 && k != 13 && text.size () < limit) {
      text.push_back (static_cast<char> (k));
      door_write (std::string (1, static_cast<char> (k)));
    }
    if (text.size () > 200)
      text.erase (0, 1);
    if (k == 8 && !text.empty ()) {
      text.pop_back ();
      door_write ("\b \b");
    }
  }

  if (coloured) {
    door_set_foreground (15);
    door_set_background (back);
    int back_steps = crt_where_x () - field_start;
    if (back_steps > 0)
      door_write (std::string (static_cast<std::size_t> (back_steps), '\b'));
    door_write (text);
    int blanks = field_start + max_len - crt_where_x ();
    if (blanks > 0)
      door_write (std::string (static_cast<std::size_t> (blanks), ' '));
    door_set_foreground (fore);
  }
  door_writeln ("");

  if (text.find (';') != std::string::npos) {
    door_state.stacked_input = text;
    door_next_stacked (text);
    if (text.size () > limit)
      text.resize (limit);
  }
}

// "<More>" and any key; the caller keeps the word, the local screen erases it.
void door_more_prompt ()
{
  door_write ("<More>");
  door_read_key ();
  door_write (std::string (6, '\b'));
  crt_write ("      \b\b\b\b\b\b");
}
