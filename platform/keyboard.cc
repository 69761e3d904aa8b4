// The BIOS keyboard buffer: codes typed on the console's terminal (decoded by
// the console) or pushed by tests, read one at a time, and the console's line
// input edited as DOS did.
#include "platform/keyboard.h"

#include <deque>

#include "platform/console_model.h"
#include "platform/crt.h"
#include "platform/host/host.h"
#include "platform/idle.h"

namespace {

std::deque<uint8_t> buffer;

// Moves what the console has decoded into the buffer.
void collect ()
{
  std::string codes;
  console_model_take_keys (codes);
  for (char c : codes)
    buffer.push_back (static_cast<uint8_t> (c));
}

}  // namespace

bool console_hung_up ()
{
  return console_gone ();
}

bool kbd_key_pressed ()
{
  if (buffer.empty ())
    collect ();
  return !buffer.empty ();
}

bool kbd_present ()
{
  return console_has_keyboard () || kbd_key_pressed ();
}

uint8_t kbd_read_key ()
{
  while (!kbd_key_pressed ()) {
    // No keyboard (console none, a terminal that hung up, or a stop signal):
    // nothing can come, so the read gives Esc rather than waiting forever.
    if (!console_has_keyboard () || console_hung_up ())
      return 27;
    console_flush ();
    wait_event (1000);
  }
  uint8_t code = buffer.front ();
  buffer.pop_front ();
  return code;
}

std::string kbd_read_line (int max_len)
{
  std::string line;
  if (!console_has_keyboard () && buffer.empty ())
    return line;
  for (;;) {
    if (!kbd_key_pressed () && (!console_has_keyboard () || console_hung_up ()))
      return line;
    uint8_t key = kbd_read_key ();
    if (key == 13) {
      crt_write ("\r\n");
      return line;
    }
    if (key == 0) {
      if (kbd_key_pressed ())
        kbd_read_key ();  // an extended key's scan code: not part of a line
      continue;
    }
    if (key == 8) {
      if (!line.empty ()) {
        line.pop_back ();
        crt_write ("\b \b");
      }
      continue;
    }
    if (key >= 32 && static_cast<int> (line.size ()) < max_len) {
      line += static_cast<char> (key);
      crt_write_char (key);
    }
  }
}

void kbd_push_for_test (const std::string &codes)
{
  for (char c : codes)
    buffer.push_back (static_cast<uint8_t> (c));
}
