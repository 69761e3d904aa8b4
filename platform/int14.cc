// The FOSSIL driver: functions 00h line setting (the port's speed is
// locked), 01h send (waits for room), 02h receive (waits), 03h status, 04h
// initialise (answers 1954h), 05h de-initialise, 08h wait until output is
// sent (the waits for the line under the program's watch, which may give
// them up: a time-out for 01h), 09h purge output, 0Ah purge input, 19h write a block (no wait), over
// COM n's line. Other functions, a port outside COM 1-9 or not initialised,
// and every function without a resident driver return without effect
// (status reports no carrier).
#include "platform/int14.h"

#include <atomic>
#include <string>

#include "platform/host/host.h"
#include "platform/idle.h"
#include "platform/host/line.h"

namespace {

constexpr int max_ports = 9;
constexpr int wait_slice_ms = 50;

// Whether the driver is in memory: looked up at the first call and again
// at every initialisation, not on every call (a shown file makes several
// calls a byte).
enum class residence { unknown, resident, absent };
std::atomic<residence> residence_now {residence::unknown};

bool look_for_driver ()
{
  std::string v;
  bool found = !(host_getenv ("ROLVAN_FOSSIL", &v) && v == "none");
  residence_now = found ? residence::resident : residence::absent;
  return found;
}

bool resident ()
{
  residence r = residence_now.load ();
  return r == residence::unknown ? look_for_driver () : r == residence::resident;
}

// Ports initialised by function 04 and not de-initialised since: the others
// are not served.
bool initialised[max_ports] = {};

// Status: AH bit 0 data ready, bit 5 output buffer not full, bit 6 output
// buffer empty; AL bit 7 carrier detect, bit 3 always set.
uint16_t status (int n)
{
  uint8_t ah = 0, al = 0x08;
  if (initialised[n - 1]) {
    line_status s = line_status_of (n);
    if (s.data_ready)
      ah |= 0x01;
    if (!s.output_full)
      ah |= 0x20;
    if (s.output_empty)
      ah |= 0x40;
    if (s.carrier)
      al |= 0x80;
  } else {
    ah |= 0x60;
  }
  return uint16_t (ah << 8 | al);
}

}  // namespace

namespace {

std::atomic<software_interrupt> int14_handler {fossil_driver};

}  // namespace

void int14 (registers &r)
{
  int14_handler.load () (r);
}

software_interrupt get_int14_handler ()
{
  return int14_handler.load ();
}

void set_int14_handler (software_interrupt handler)
{
  int14_handler.store (handler != nullptr ? handler : fossil_driver);
}

void fossil_driver (registers &r)
{
  bool present = r.ah () == 0x04 ? look_for_driver () : resident ();
  if (!present || r.dx >= max_ports)
    return;
  int n = r.dx + 1;
  bool served = initialised[r.dx];
  switch (r.ah ()) {
  case 0x00:
    if (served) {
      // AL: bits 0-1 data bits - 5, bit 2 two stop bits, bits 3-4 parity
      // (01 odd, 11 even), bits 5-7 the speed code. The port is locked at
      // the speed it had when it was opened, as for a high-speed modem: the
      // speed code is not followed.
      static const char parities[4] = {'N', 'O', 'N', 'E'};
      line_set_format (n, 5 + (r.al () & 3), parities[(r.al () >> 3) & 3],
                       r.al () & 0x04 ? 2 : 1);
    }
    r.ax = status (n);
    return;
  case 0x01:
    if (served)
      for (bool began = true; !line_write (n, r.al ()); began = false)
        if (!wait_for_line (began, wait_slice_ms)) {
          // Given up: the byte is not sent, and the driver says time-out.
          r.ax = uint16_t (status (n) | 0x8000);
          return;
        }
    r.ax = status (n);
    return;
  case 0x02:
    for (;;) {
      int b = served ? line_read (n) : -1;
      if (b >= 0) {
        r.ax = uint16_t (b);
        return;
      }
      // Nothing will come on a dead line: time-out, as the driver reports it.
      if (!served || !line_carrier (n)) {
        r.ax = 0x8000;
        return;
      }
      wait_event (wait_slice_ms);
    }
  case 0x03:
    r.ax = status (n);
    return;
  case 0x04:
    if (line_open (n)) {
      initialised[r.dx] = true;
      r.ax = 0x1954;
      r.bx = 0x050a;  // revision 5, highest function 0Ah
    }
    return;
  case 0x05:
    initialised[r.dx] = false;
    return;
  case 0x08:
    if (served) {
      line_flush_all ();
      // A wait begins again whenever the line has taken bytes.
      size_t before = 0;
      for (size_t left; (left = line_output_pending (n)) > 0 && line_carrier (n); before = left)
        if (!wait_for_line (before == 0 || left < before, wait_slice_ms))
          break;
    }
    return;
  case 0x09:
    if (served)
      line_purge_output (n);
    return;
  case 0x0a:
    if (served)
      line_purge_input (n);
    return;
  case 0x19:
    // CX bytes at ES:DI, as many as the output buffer takes; AX says how
    // many that was.
    r.ax = served && r.es_di != nullptr ? uint16_t (line_write_block (n, r.es_di, r.cx)) : 0;
    return;
  default:
    return;
  }
}
