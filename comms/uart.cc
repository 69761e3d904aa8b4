// The internal UART driver: the port table, the ring buffers, the interrupt
// handler that moves bytes between the chips and the buffers, and the
// program's side of the buffers. The program changes indices and status only
// with interrupts disabled; the handler runs with them disabled.
#include "comms/uart.h"

#include <atomic>
#include <cctype>

#include "platform/idle.h"
#include "platform/io_ports.h"
#include "platform/vectors.h"

using namespace uart_status_bits;

namespace {

constexpr uint16_t pic_command = 0x20, pic_mask = 0x21;
constexpr uint8_t end_of_interrupt = 0x20;
constexpr int wait_slice_ms = 50;

// Register offsets from a port's base address.
constexpr int rbr = 0, thr = 0, dll = 0, ier = 1, dlm = 1, iir = 2, lcr = 3, mcr = 4,
              lsr = 5, msr = 6;

struct com_port {
  uint16_t base;
  int irq;
  bool open = false;
  uint8_t *receive = nullptr, *transmit = nullptr;
  uint16_t receive_size = 0, transmit_size = 0;
  uint16_t receive_head = 0, receive_tail = 0;
  uint16_t transmit_head = 0, transmit_tail = 0;
  // Read without the interrupt lock while waiting, so it is atomic.
  std::atomic<uint8_t> status {receive_empty | transmit_empty};
};

com_port ports[5] = {{0, 0}, {0x3f8, 4}, {0x2f8, 3}, {0x3e8, 4}, {0x2e8, 3}};
uint8_t saved_ier = 0;
interrupt_handler saved_vector[16] = {};

com_port *open_port (int p)
{
  if (p < 1 || p > 4 || !ports[p].open)
    return nullptr;
  return &ports[p];
}

void set_status (com_port &c, uint8_t set, uint8_t clear)
{
  c.status.store (uint8_t ((c.status.load () & ~clear) | set));
}

uint16_t advance (uint16_t index, uint16_t size)
{
  return uint16_t (index + 1 >= size ? 0 : index + 1);
}

// Reads registers to clear pending conditions.
void discard (uint16_t address)
{
  (void) port_in (address);
}

void clear_pending (const com_port &c)
{
  discard (c.base + msr);
  discard (c.base + lsr);
  discard (c.base + rbr);
  discard (c.base + iir);
}

// Turns the transmit-empty interrupt off and back to ier_value, so that a
// pending transmit-empty condition is raised again.
void retrigger_transmit (const com_port &c, uint8_t ier_value)
{
  port_out (c.base + ier, uint8_t (ier_value & ~0x02));
  port_out (c.base + ier, ier_value);
}

// Received data: into the ring, or dropped with the overflow bit when full.
void receive_byte (com_port &c)
{
  uint8_t byte = port_in (c.base + rbr);
  set_status (c, 0, receive_empty);
  if (c.status.load () & receive_full) {
    set_status (c, receive_overflow, 0);
  } else {
    c.receive_head = advance (c.receive_head, c.receive_size);
    c.receive[c.receive_head] = byte;
    if (c.receive_head == c.receive_tail)
      set_status (c, receive_full, 0);
  }
  retrigger_transmit (c, port_in (c.base + ier));
}

// Modem status change: the transmit interrupt stays on while there is output.
void modem_status (com_port &c)
{
  discard (c.base + msr);
  uint8_t v = port_in (c.base + ier);
  if (c.status.load () & transmit_empty)
    v &= ~0x02;
  else
    v |= 0x02;
  port_out (c.base + ier, v);
}

// Transmitter empty: the next byte from the ring to the chip. A sender
// waiting for room is woken as soon as there is some.
void transmit_byte (com_port &c)
{
  bool was_full = c.status.load () & transmit_full;
  if (!(c.status.load () & transmit_empty)) {
    c.transmit_tail = advance (c.transmit_tail, c.transmit_size);
    port_out (c.base + thr, c.transmit[c.transmit_tail]);
    if (c.transmit_tail == c.transmit_head)
      set_status (c, transmit_empty, 0);
  }
  set_status (c, 0, transmit_full | transmit_overflow);
  if (was_full)
    wake_event ();
  modem_status (c);
}

void line_status (com_port &c)
{
  discard (c.base + lsr);
  retrigger_transmit (c, port_in (c.base + ier));
}

}  // namespace

void uart_interrupt ()
{
  int p = 1;
  while (p <= 4) {
    com_port &c = ports[p];
    if (!c.open) {
      p++;
      continue;
    }
    uint8_t id = port_in (c.base + iir);
    if (id & 0x01) {
      p++;
      continue;
    }
    switch (id & 0x07) {
    case 4:
      receive_byte (c);
      break;
    case 2:
      transmit_byte (c);
      break;
    case 0:
      modem_status (c);
      break;
    case 6:
      line_status (c);
      break;
    default:
      break;
    }
    p = 1;
  }
  port_out (pic_command, end_of_interrupt);
}

bool uart_open (int p, uint16_t receive_size, uint16_t transmit_size)
{
  if (p < 1 || p > 4 || ports[p].open || receive_size == 0 || transmit_size == 0)
    return false;
  com_port &c = ports[p];
  disable_interrupts ();
  saved_ier = port_in (c.base + ier);
  port_out (c.base + ier, 0x0d);
  clear_pending (c);
  int vector = c.irq + 8;
  if (get_vector (vector) != uart_interrupt) {
    saved_vector[c.irq] = get_vector (vector);
    set_vector (vector, uart_interrupt);
    port_out (pic_mask, uint8_t (port_in (pic_mask) & ~(1 << c.irq)));
  }
  c.receive_size = receive_size;
  c.transmit_size = transmit_size;
  c.receive = new uint8_t[receive_size];
  c.transmit = new uint8_t[transmit_size];
  c.receive_head = c.receive_tail = c.transmit_head = c.transmit_tail = 0;
  c.status.store (receive_empty | transmit_empty);
  c.open = true;
  enable_interrupts ();
  return true;
}

void uart_close (int p)
{
  com_port *c = open_port (p);
  if (c == nullptr)
    return;
  disable_interrupts ();
  port_out (c->base + ier, saved_ier);
  c->open = false;
  bool shared = false;
  for (int q = 1; q <= 4; q++)
    if (q != p && ports[q].open && ports[q].irq == c->irq)
      shared = true;
  if (!shared) {
    port_out (pic_mask, uint8_t (port_in (pic_mask) | (1 << c->irq)));
    set_vector (c->irq + 8, saved_vector[c->irq]);
  }
  clear_pending (*c);
  delete[] c->receive;
  delete[] c->transmit;
  c->receive = c->transmit = nullptr;
  enable_interrupts ();
}

void uart_close_all ()
{
  for (int p = 1; p <= 4; p++)
    uart_close (p);
}

namespace {

// The line-control bits of a character format.
uint8_t format_bits (int data_bits, char parity, int stop_bits)
{
  uint8_t bits = 0;
  switch (std::toupper (static_cast<unsigned char> (parity))) {
  case 'E':
    bits = 0x18;
    break;
  case 'O':
    bits = 0x08;
    break;
  case 'M':
    bits = 0x28;
    break;
  case 'S':
    bits = 0x38;
    break;
  default:
    bits = 0;
    break;
  }
  if (stop_bits == 2)
    bits |= 0x04;
  bits |= data_bits >= 5 && data_bits <= 8 ? uint8_t (data_bits - 5) : 3;
  return bits;
}

// Programs the line control, the divisor latch when a divisor is given, and
// the modem control, then empties both buffers (interrupts disabled).
void program_line (int p, com_port &c, uint8_t bits, const uint16_t *divisor)
{
  discard (c.base + lsr);
  discard (c.base + rbr);
  port_out (c.base + lcr, bits);
  if (divisor != nullptr) {
    port_out (c.base + lcr, uint8_t (bits | 0x80));
    port_out (c.base + dll, uint8_t (*divisor & 0xff));
    port_out (c.base + dlm, uint8_t (*divisor >> 8));
    port_out (c.base + lcr, uint8_t (bits & 0x7f));
  }
  clear_pending (c);
  port_out (c.base + mcr, 0x0b);
  uart_purge (p, 'B');
}

}  // namespace

void uart_set_line (int p, uint32_t baud, int data_bits, char parity, int stop_bits)
{
  com_port *c = open_port (p);
  if (c == nullptr)
    return;
  disable_interrupts ();
  if (baud < 50)
    baud = 50;
  if (baud > 115200)
    baud = 115200;
  uint16_t divisor = uint16_t ((115200 + baud / 2) / baud);
  program_line (p, *c, format_bits (data_bits, parity, stop_bits), &divisor);
  enable_interrupts ();
}

void uart_set_format (int p, int data_bits, char parity, int stop_bits)
{
  com_port *c = open_port (p);
  if (c == nullptr)
    return;
  disable_interrupts ();
  program_line (p, *c, format_bits (data_bits, parity, stop_bits), nullptr);
  enable_interrupts ();
}

void uart_purge (int p, char which)
{
  com_port *c = open_port (p);
  if (c == nullptr)
    return;
  char w = char (std::toupper (static_cast<unsigned char> (which)));
  disable_interrupts ();
  if (w == 'I' || w == 'B') {
    c->receive_head = c->receive_tail = 0;
    set_status (*c, receive_empty, receive_full | receive_overflow);
    clear_pending (*c);
  }
  if (w == 'O' || w == 'B') {
    c->transmit_head = c->transmit_tail = 0;
    set_status (*c, transmit_empty, transmit_full | transmit_overflow);
    discard (c->base + iir);
    discard (c->base + msr);
    discard (c->base + lsr);
  }
  enable_interrupts ();
}

uint8_t uart_read (int p)
{
  com_port *c = open_port (p);
  if (c == nullptr)
    return 0;
  disable_interrupts ();
  uint8_t byte = 0;
  if (!(c->status.load () & receive_empty)) {
    c->receive_tail = advance (c->receive_tail, c->receive_size);
    byte = c->receive[c->receive_tail];
    set_status (*c, 0, receive_full | receive_overflow);
    if (c->receive_tail == c->receive_head)
      set_status (*c, receive_empty, 0);
  }
  enable_interrupts ();
  return byte;
}

void uart_write (int p, uint8_t ch)
{
  uart_write_block (p, &ch, 1);
}

void uart_write_block (int p, const uint8_t *bytes, size_t count)
{
  com_port *c = open_port (p);
  if (c == nullptr)
    return;
  size_t done = 0;
  while (done < count) {
    // Wait with interrupts enabled: the handler makes room as it sends. A
    // wait the program's watch gives up drops the rest.
    for (bool began = true; c->status.load () & (transmit_full | transmit_overflow); began = false)
      if (!wait_for_line (began, wait_slice_ms))
        return;
    disable_interrupts ();
    if (c->status.load () & transmit_full) {
      set_status (*c, transmit_overflow, 0);
      done++;  // the byte is lost, as the handler had not made room
    } else {
      // As many bytes as the ring has room for, in one section.
      uint8_t set = 0;
      while (done < count && set == 0) {
        c->transmit_head = advance (c->transmit_head, c->transmit_size);
        c->transmit[c->transmit_head] = bytes[done++];
        if (c->transmit_head == c->transmit_tail)
          set = transmit_full;
      }
      set_status (*c, set, transmit_empty);
      port_out (c->base + ier, uint8_t (port_in (c->base + ier) | 0x02));
    }
    enable_interrupts ();
  }
}

bool uart_carrier (int p)
{
  if (p < 1 || p > 4)
    return false;
  return port_in (ports[p].base + msr) & 0x80;
}

void uart_drain (int p)
{
  // A wait begins again whenever the handler has sent a byte.
  int sent_from = -1;
  for (;;) {
    com_port *c = open_port (p);
    if (c == nullptr)
      return;
    disable_interrupts ();
    bool empty = c->status.load () & transmit_empty;
    bool transmit_on = port_in (c->base + ier) & 0x02;
    int tail = c->transmit_tail;
    enable_interrupts ();
    if (empty && !transmit_on)
      return;
    if (!wait_for_line (tail != sent_from, wait_slice_ms))
      return;
    sent_from = tail;
  }
}

bool uart_char_ready (int p)
{
  com_port *c = open_port (p);
  return c != nullptr && !(c->status.load () & receive_empty);
}

uint8_t uart_status (int p)
{
  com_port *c = open_port (p);
  return c == nullptr ? 0 : c->status.load ();
}
