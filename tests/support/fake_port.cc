// The fake port layer for unit tests.
#include "tests/support/fake_port.h"

#include <chrono>
#include <thread>

#include "comms/port.h"
#include "platform/clock.h"
#include "platform/idle.h"

fake_port_t fake_port;

namespace {

// Wakes a sleeper in ms, as bytes arriving on a real line do.
void wake_in (uint64_t ms)
{
  std::thread ([ms] {
    std::this_thread::sleep_for (std::chrono::milliseconds (ms));
    wake_event ();
  }).detach ();
}

// Lets in the timed bytes that are due. They come on the caller's time: each
// after_ms after the bytes before it came (the first after the first look at
// the port), however late the door looks, as on a real line.
void let_in_arrivals ()
{
  fake_port_t &f = fake_port;
  const uint64_t now = ticks_ms ();
  if (f.later.empty ())
    return;
  if (f.later_due_ms == 0) {
    f.later_due_ms = now + static_cast<uint64_t> (f.later.front ().after_ms);
    wake_in (f.later_due_ms - now);
  }
  while (!f.later.empty () && now >= f.later_due_ms) {
    f.incoming += f.later.front ().bytes;
    f.later.pop_front ();
    if (f.later.empty ()) {
      f.later_due_ms = 0;
      return;
    }
    f.later_due_ms += static_cast<uint64_t> (f.later.front ().after_ms);
    if (f.later_due_ms > now)
      wake_in (f.later_due_ms - now);
  }
}

}  // namespace

std::string fake_port_t::sent_text () const
{
  std::string out;
  for (std::size_t i = 0; i < sent.size (); ++i) {
    if (sent[i] == '\x1b' && i + 1 < sent.size () && sent[i + 1] == '[') {
      i += 2;
      while (i < sent.size () && !(sent[i] >= 0x40 && sent[i] <= 0x7e))
        ++i;
      continue;
    }
    out += sent[i];
  }
  return out;
}

void port_use_fossil () { fake_port.fossil = true; }
void port_use_internal () { fake_port.fossil = false; }
void port_open (int n) { fake_port.open_port = n; }
void port_close () { fake_port.open_port = 0; }
bool port_opened () { return fake_port.open_port != 0 && fake_port.open_ok; }
void port_set_speed (uint32_t baud)
{
  fake_port.speed = static_cast<int> (baud);
  fake_port.speed_kept = false;
}
void port_keep_speed (uint32_t baud)
{
  fake_port.speed = static_cast<int> (baud);
  fake_port.speed_kept = true;
}
void port_send_char (uint8_t ch) { fake_port.sent.push_back (static_cast<char> (ch)); }
void port_send_block (const uint8_t *bytes, size_t count)
{
  fake_port.sent.append (reinterpret_cast<const char *> (bytes), count);
}

uint8_t port_receive_char ()
{
  let_in_arrivals ();
  if (fake_port.incoming.empty ())
    return 0;
  uint8_t ch = static_cast<uint8_t> (fake_port.incoming.front ());
  fake_port.incoming.erase (0, 1);
  return ch;
}

bool port_char_ready ()
{
  let_in_arrivals ();
  return !fake_port.incoming.empty ();
}
bool port_carrier ()
{
  return fake_port.carrier
         && !(fake_port.hang_up_when_drained && fake_port.incoming.empty () && fake_port.later.empty ());
}
void port_flush_output () {}
void port_purge_output () { ++fake_port.purges; }
