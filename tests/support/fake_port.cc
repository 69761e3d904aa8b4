// The fake port layer for unit tests.
#include "tests/support/fake_port.h"

#include "comms/port.h"

fake_port_t fake_port;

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

uint8_t port_receive_char ()
{
  if (fake_port.incoming.empty ())
    return 0;
  uint8_t ch = static_cast<uint8_t> (fake_port.incoming.front ());
  fake_port.incoming.erase (0, 1);
  return ch;
}

bool port_char_ready () { return !fake_port.incoming.empty (); }
bool port_carrier ()
{
  return fake_port.carrier && !(fake_port.hang_up_when_drained && fake_port.incoming.empty ());
}
void port_flush_output () {}
void port_purge_output () { ++fake_port.purges; }
