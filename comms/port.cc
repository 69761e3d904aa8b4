// The port layer: which driver serves the caller's port and which port is
// open, with every operation handed to the internal UART driver or to the
// FOSSIL calls. At most one port is open at a time.
#include "comms/port.h"

#include <algorithm>

#include "comms/fossil.h"
#include "comms/uart.h"

namespace {

enum class port_driver { internal, fossil };

port_driver driver = port_driver::internal;
uint16_t port = 1;
uint16_t receive_size = 2048;
uint16_t transmit_size = 256;
bool opened = false;

bool internal ()
{
  return driver == port_driver::internal;
}

}  // namespace

void port_use_fossil ()
{
  driver = port_driver::fossil;
}

void port_use_internal ()
{
  driver = port_driver::internal;
}

void port_open (int n)
{
  port = uint16_t (n);
  if (internal ()) {
    uart_close_all ();
    opened = uart_open (n, receive_size, transmit_size);
  } else {
    fossil_deinit ();
    fossil_select_port (uint16_t (n - 1));
    opened = fossil_init ();
  }
}

void port_close ()
{
  if (internal ())
    uart_close_all ();
  else
    fossil_deinit ();
}

bool port_opened ()
{
  return opened;
}

void port_set_speed (uint32_t baud)
{
  if (internal ())
    uart_set_line (port, baud, 8, 'N', 1);
  else
    fossil_set_speed (baud);
}

void port_keep_speed (uint32_t baud)
{
  if (internal ())
    uart_set_format (port, 8, 'N', 1);
  else
    fossil_set_speed (baud);
}

void port_send_char (uint8_t ch)
{
  if (internal ())
    uart_write (port, ch);
  else
    fossil_send (ch);
}

void port_send_block (const uint8_t *bytes, size_t count)
{
  if (internal ()) {
    uart_write_block (port, bytes, count);
    return;
  }
  size_t sent = 0;
  while (sent < count) {
    size_t run = std::min (count - sent, size_t (0xffff));
    uint16_t taken = std::min (fossil_send_block (bytes + sent, uint16_t (run)), uint16_t (run));
    sent += taken;
    // The driver's buffer is full: the next character waits for room; a
    // time-out drops the rest.
    if (taken == 0 && !fossil_send (bytes[sent++]))
      return;
  }
}

uint8_t port_receive_char ()
{
  if (internal ())
    return uart_read (port);
  uint8_t ch = 0;
  fossil_receive (ch);
  return ch;
}

bool port_char_ready ()
{
  return internal () ? uart_char_ready (port) : fossil_char_ready ();
}

bool port_carrier ()
{
  return internal () ? uart_carrier (port) : fossil_carrier ();
}

void port_flush_output ()
{
  if (internal ())
    uart_drain (port);
  else
    fossil_flush_output ();
}

void port_purge_output ()
{
  if (internal ())
    uart_purge (port, 'O');
  else
    fossil_purge_output ();
}
