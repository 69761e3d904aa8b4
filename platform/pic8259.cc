// The 8259 model: mask register, in-service register, non-specific and
// specific EOI, and the OCW3 read selection.
#include "platform/pic8259.h"

uint8_t pic8259::read (uint16_t port) const
{
  if (port == pic_mask_port)
    return imr_;
  // The request register is not modelled apart from in-service.
  return read_isr_ ? isr_ : 0;
}

void pic8259::write (uint16_t port, uint8_t value)
{
  if (port == pic_mask_port) {
    imr_ = value;
    return;
  }
  if (value & 0x10)
    return;  // initialisation words: the BIOS set-up stays
  if ((value & 0x18) == 0x08) {
    // OCW3: bits 0-1 select the register read at 20h.
    if (value & 0x02)
      read_isr_ = value & 0x01;
    return;
  }
  // OCW2: end of interrupt.
  if ((value & 0xe0) == 0x20) {
    for (int irq = 0; irq < 8; irq++)
      if (isr_ & (1 << irq)) {
        isr_ &= ~(1 << irq);
        break;
      }
  } else if ((value & 0xe0) == 0x60) {
    isr_ &= ~(1 << (value & 7));
  }
}

bool pic8259::can_deliver (int irq) const
{
  return irq >= 0 && irq < 8 && !(imr_ & (1 << irq)) && isr_ == 0;
}

void pic8259::acknowledge (int irq)
{
  isr_ |= uint8_t (1 << irq);
}
