// The serial hardware behind port_in and port_out: the four UARTs (COM1-COM4
// at their base addresses and IRQs), the interrupt controller, and interrupt
// delivery. A chip is wired to its COM line on its first register access; a
// line that cannot be opened leaves the chip without carrier, sending into
// nothing and receiving nothing.
#include "platform/serial_hw.h"

#include <atomic>
#include <mutex>

#include "platform/io_ports.h"
#include "platform/host/line.h"
#include "platform/pic8259.h"
#include "platform/uart8250.h"
#include "platform/vectors.h"

using namespace uart_bits;

namespace {

struct com_chip {
  uint16_t base;
  int irq;
  uart8250 chip;
  bool wired = false;
  bool has_line = false;
  uint16_t speed_divisor = 0;  // the divisor last given to the line
  uint8_t format = 0;          // the LCR format bits last given to the line
  bool dtr = true;             // the DTR last given to the line
  bool mcr_written = false;    // DTR follows MCR once the program has set it
};

// Guards the chips and the controller; taken after the interrupt lock, never
// before it.
std::mutex hw_lock;
com_chip chips[4] = {{0x3f8, 4, {}}, {0x2f8, 3, {}}, {0x3e8, 4, {}}, {0x2e8, 3, {}}};
pic8259 pic;
thread_local bool device_thread = false;

// Holds hw_lock unless this thread holds it already: the device thread keeps
// it through a handler's whole activation, so that the handler's register
// accesses do not take it once each.
thread_local bool holding_hw = false;
class hw_hold {
public:
  hw_hold ()
  {
    if (holding_hw)
      return;
    hw_lock.lock ();
    holding_hw = mine_ = true;
  }
  ~hw_hold ()
  {
    if (!mine_)
      return;
    holding_hw = false;
    hw_lock.unlock ();
  }
  hw_hold (const hw_hold &) = delete;
  hw_hold &operator= (const hw_hold &) = delete;

private:
  bool mine_ = false;
};

int com_of (const com_chip &c)
{
  return int (&c - chips) + 1;
}

com_chip *chip_at (uint16_t address)
{
  for (auto &c : chips)
    if (address >= c.base && address < c.base + 8)
      return &c;
  return nullptr;
}

// A byte enters RBR when it is free and the byte will raise an interrupt;
// until then bytes wait in the line, so none is lost while the program is
// not taking them. Bytes enter only while the device thread holds the
// interrupt lock, so a register read by the program inside a section with
// interrupts disabled never discards a byte it has not been told about.
bool takes_line_byte (const com_chip &c)
{
  return c.chip.ready_to_receive () && (c.chip.interrupt_enable () & ier_rda)
         && (c.chip.modem_control () & mcr_out2);
}

// Brings one chip and its line up to date (hw_lock held); fill lets the
// next byte from the line into RBR.
void sync_chip (com_chip &c, bool fill)
{
  int n = com_of (c);
  if (!c.has_line) {
    c.chip.set_modem_lines (false, false, false);
    if (c.chip.has_byte_to_send ())
      c.chip.take_byte_to_send ();
    return;
  }
  c.chip.set_modem_lines (line_carrier (n), true, true);
  if (!(c.chip.line_control () & lcr_dlab) && c.chip.divisor () != c.speed_divisor) {
    c.speed_divisor = c.chip.divisor ();
    if (c.speed_divisor != 0)
      line_set_speed (n, 115200 / c.speed_divisor);
  }
  uint8_t format = c.chip.line_control () & 0x3f;
  if (!(c.chip.line_control () & lcr_dlab) && format != c.format) {
    c.format = format;
    static const char parities[8] = {'N', 'O', 'N', 'E', 'N', 'M', 'N', 'S'};
    line_set_format (n, 5 + (format & 3), parities[(format >> 3) & 7],
                     format & 0x04 ? 2 : 1);
  }
  bool dtr = c.chip.modem_control () & mcr_dtr;
  if (c.mcr_written && dtr != c.dtr) {
    c.dtr = dtr;
    line_set_dtr (n, dtr);
  }
  if (c.chip.has_byte_to_send () && line_write (n, c.chip.byte_to_send ()))
    c.chip.take_byte_to_send ();
  if (fill && takes_line_byte (c)) {
    int b = line_read (n);
    if (b >= 0)
      c.chip.receive (uint8_t (b));
  }
}

// Wires a chip to its line on its first access. Opening the line may wait
// (for a caller on a listening port), so it happens outside hw_lock; only
// the program's thread makes first accesses.
void wire (com_chip &c)
{
  {
    hw_hold hold;
    if (c.wired)
      return;
  }
  bool has_line = line_open (com_of (c));
  static const line_device chips_device {serial_hw_enter_device_thread, serial_hw_service,
                                         serial_hw_transmitting};
  line_device_start (chips_device);
  hw_hold hold;
  c.wired = true;
  c.has_line = has_line;
  // The line keeps the speed and DTR it was opened with until the program
  // programs the chip.
  c.speed_divisor = c.chip.divisor ();
  c.format = c.chip.line_control () & 0x3f;
  c.dtr = true;
}

// The IRQ that can be delivered now, or -1 (hw_lock held).
int deliverable_irq ()
{
  for (int irq = 0; irq < 8; irq++) {
    if (!pic.can_deliver (irq) || get_vector (irq + 8) == nullptr)
      continue;
    for (auto &c : chips)
      if (c.wired && c.irq == irq && c.chip.interrupt_pending ())
        return irq;
  }
  return -1;
}

// True when a chip is ready for a byte its line holds (hw_lock held).
bool byte_waiting ()
{
  for (auto &c : chips)
    if (c.wired && c.has_line && takes_line_byte (c) && line_data_ready (com_of (c)))
      return true;
  return false;
}

// After a register access by the program: wakes the device thread when an
// interrupt has become deliverable or a chip can take a waiting byte.
void after_access ()
{
  if (!device_thread && (deliverable_irq () >= 0 || byte_waiting ()))
    line_kick ();
}

}  // namespace

uint8_t port_in (uint16_t address)
{
  com_chip *c = chip_at (address);
  if (c != nullptr)
    wire (*c);
  hw_hold hold;
  if (address == pic_command_port || address == pic_mask_port)
    return pic.read (address);
  if (c == nullptr)
    return 0xff;
  sync_chip (*c, false);
  uint8_t v = c->chip.read (address - c->base);
  // Only a read of RBR frees something: the receiver, for the next byte.
  if (address == c->base + uart_reg::rbr && !(c->chip.line_control () & lcr_dlab))
    sync_chip (*c, device_thread);
  after_access ();
  return v;
}

void port_out (uint16_t address, uint8_t value)
{
  com_chip *c = chip_at (address);
  if (c != nullptr)
    wire (*c);
  hw_hold hold;
  if (address == pic_command_port || address == pic_mask_port) {
    pic.write (address, value);
    after_access ();
    return;
  }
  if (c == nullptr)
    return;
  c->chip.write (address - c->base, value);
  if (address - c->base == uart_reg::mcr)
    c->mcr_written = true;
  sync_chip (*c, false);
  after_access ();
}

bool serial_hw_service ()
{
  bool ran = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> hold (hw_lock);
      for (auto &c : chips)
        if (c.wired)
          sync_chip (c, false);
      if (deliverable_irq () < 0 && !byte_waiting ())
        return ran;
    }
    // While the program has interrupts disabled the device thread goes on
    // moving bytes; its enable_interrupts brings the thread back here.
    if (!try_disable_interrupts ())
      return ran;
    interrupt_handler handler = nullptr;
    {
      std::lock_guard<std::mutex> hold (hw_lock);
      for (auto &c : chips)
        if (c.wired)
          sync_chip (c, true);
      int irq = deliverable_irq ();
      if (irq >= 0) {
        pic.acknowledge (irq);
        handler = get_vector (irq + 8);
      }
    }
    if (handler != nullptr) {
      hw_hold hold;
      handler ();
      ran = true;
    }
    enable_interrupts ();
    // A byte let in that cannot be delivered (masked, no handler) waits in
    // RBR; the program's unmasking brings the thread back.
    if (handler == nullptr)
      return ran;
  }
}

bool serial_hw_transmitting (int n)
{
  if (n < 1 || n > 4)
    return false;
  std::lock_guard<std::mutex> hold (hw_lock);
  const com_chip &c = chips[n - 1];
  return c.wired && (c.chip.interrupt_enable () & ier_thre)
         && (c.chip.modem_control () & mcr_out2);
}

void serial_hw_enter_device_thread ()
{
  device_thread = true;
}
