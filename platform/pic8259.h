// A model of the 8259 interrupt controller as the serial drivers use it: the
// interrupt mask register at 21h and the end-of-interrupt command at 20h. An
// interrupt is delivered only while no other is in service, so a line is not
// raised again until the handler has written the EOI.
#pragma once

#include <cstdint>

constexpr uint16_t pic_command_port = 0x20;
constexpr uint16_t pic_mask_port = 0x21;
constexpr uint8_t pic_eoi = 0x20;

class pic8259 {
 public:
  // Reads port 20h (the request or in-service register, as selected) or 21h
  // (the mask).
  uint8_t read (uint16_t port) const;
  // Writes port 20h (EOI, specific EOI, register selection) or 21h (the mask).
  void write (uint16_t port, uint8_t value);

  // True when IRQ irq (0-7) may be delivered now: unmasked, nothing in service.
  bool can_deliver (int irq) const;
  // The processor takes IRQ irq: it is in service until the EOI.
  void acknowledge (int irq);

  uint8_t mask () const { return imr_; }
  uint8_t in_service () const { return isr_; }

 private:
  // As the BIOS leaves it: timer, keyboard, cascade and floppy unmasked.
  uint8_t imr_ = 0xb8;
  uint8_t isr_ = 0;
  bool read_isr_ = false;
};
