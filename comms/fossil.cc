// The FOSSIL calls: one software interrupt each (two for a receive), with
// the function in AH and the port in DX; no retry and no time-out here.
#include "comms/fossil.h"

#include "platform/int14.h"

namespace {

uint16_t port_number = 0;
constexpr uint16_t signature = 0x1954;

registers call (uint8_t function, uint8_t al = 0)
{
  registers r;
  r.set_ah (function);
  r.set_al (al);
  r.dx = port_number;
  int14 (r);
  return r;
}

// The status word: AH bit 0 data ready, AL bit 7 carrier detect.
registers status ()
{
  return call (0x03);
}

}  // namespace

void fossil_select_port (uint16_t number)
{
  port_number = number;
}

uint16_t fossil_port_number ()
{
  return port_number;
}

void fossil_set_speed (uint32_t baud)
{
  uint8_t code;
  switch (baud) {
  case 300:
    code = 0x40;
    break;
  case 1200:
    code = 0x80;
    break;
  case 2400:
    code = 0xa0;
    break;
  case 4800:
    code = 0xc0;
    break;
  case 9600:
    code = 0xe0;
    break;
  default:
    code = 0x00;  // 19200, and any speed not in the table
    break;
  }
  call (0x00, uint8_t (code | 0x03));
}

bool fossil_send (uint8_t ch)
{
  return !(call (0x01, ch).ah () & 0x80);
}

uint16_t fossil_send_block (const uint8_t *bytes, uint16_t count)
{
  registers r;
  r.set_ah (0x19);
  r.cx = count;
  r.dx = port_number;
  r.es_di = bytes;
  int14 (r);
  return r.ax;
}

bool fossil_receive (uint8_t &ch)
{
  if (!(status ().ah () & 0x01)) {
    ch = 0;
    return false;
  }
  ch = call (0x02).al ();
  return true;
}

bool fossil_char_ready ()
{
  return status ().ah () & 0x01;
}

bool fossil_carrier ()
{
  return status ().al () & 0x80;
}

bool fossil_init ()
{
  registers r;
  r.set_ah (0x04);
  r.bx = 0;
  r.dx = port_number;
  int14 (r);
  return r.ax == signature;
}

void fossil_deinit ()
{
  call (0x05);
}

void fossil_flush_output ()
{
  call (0x08);
}

void fossil_purge_output ()
{
  call (0x09);
}
