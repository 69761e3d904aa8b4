// The 8250 register model: reads and writes with their side effects
// (reading RBR, IIR, LSR and MSR clears what they report), the interrupt
// priorities, and the divisor latch behind LCR bit 7.
#include "platform/uart8250.h"

using namespace uart_bits;

uint8_t uart8250::identification () const
{
  if ((ier_ & ier_rls) && (lsr_ & lsr_errors))
    return iir_rls;
  if ((ier_ & ier_rda) && (lsr_ & lsr_dr))
    return iir_rda;
  if ((ier_ & ier_thre) && thre_pending_)
    return iir_thre;
  if ((ier_ & ier_ms) && (msr_ & msr_deltas))
    return iir_ms;
  return iir_none;
}

bool uart8250::interrupt_pending () const
{
  return (mcr_ & mcr_out2) && identification () != iir_none;
}

uint8_t uart8250::read (int offset)
{
  bool dlab = lcr_ & lcr_dlab;
  switch (offset & 7) {
  case uart_reg::rbr:
    if (dlab)
      return dll_;
    lsr_ &= ~lsr_dr;
    return rbr_;
  case uart_reg::ier:
    return dlab ? dlm_ : ier_;
  case uart_reg::iir: {
    uint8_t id = identification ();
    if (id == iir_thre)
      thre_pending_ = false;
    return id;
  }
  case uart_reg::lcr:
    return lcr_;
  case uart_reg::mcr:
    return mcr_;
  case uart_reg::lsr: {
    uint8_t v = lsr_;
    lsr_ &= ~lsr_errors;
    return v;
  }
  case uart_reg::msr: {
    uint8_t v = msr_;
    msr_ &= ~msr_deltas;
    return v;
  }
  default:
    return scr_;
  }
}

void uart8250::write (int offset, uint8_t value)
{
  bool dlab = lcr_ & lcr_dlab;
  switch (offset & 7) {
  case uart_reg::thr:
    if (dlab) {
      dll_ = value;
      return;
    }
    thr_ = value;
    lsr_ &= ~(lsr_thre | lsr_temt);
    thre_pending_ = false;
    return;
  case uart_reg::ier: {
    if (dlab) {
      dlm_ = value;
      return;
    }
    ier_ = value & 0x0f;
    // Writing IER with the transmitter interrupt enabled while THR is empty
    // raises it (again), which is how a driver restarts its output.
    if ((ier_ & ier_thre) && (lsr_ & lsr_thre))
      thre_pending_ = true;
    return;
  }
  case uart_reg::iir:
    return;  // no FIFO control on the 8250
  case uart_reg::lcr:
    lcr_ = value;
    return;
  case uart_reg::mcr:
    mcr_ = value & 0x1f;
    return;
  case uart_reg::lsr:
  case uart_reg::msr:
    return;
  default:
    scr_ = value;
    return;
  }
}

bool uart8250::ready_to_receive () const
{
  return !(lsr_ & lsr_dr);
}

void uart8250::receive (uint8_t byte)
{
  if (lsr_ & lsr_dr)
    lsr_ |= lsr_oe;
  rbr_ = byte;
  lsr_ |= lsr_dr;
}

bool uart8250::has_byte_to_send () const
{
  return !(lsr_ & lsr_thre);
}

uint8_t uart8250::take_byte_to_send ()
{
  lsr_ |= lsr_thre | lsr_temt;
  thre_pending_ = true;
  return thr_;
}

void uart8250::set_modem_lines (bool dcd, bool dsr, bool cts)
{
  uint8_t lines = (dcd ? msr_dcd : 0) | (dsr ? msr_dsr : 0) | (cts ? msr_cts : 0);
  uint8_t changed = (msr_ ^ lines) & (msr_dcd | msr_dsr | msr_cts);
  if (changed & msr_dcd)
    msr_ |= msr_ddcd;
  if (changed & msr_dsr)
    msr_ |= msr_ddsr;
  if (changed & msr_cts)
    msr_ |= msr_dcts;
  msr_ = (msr_ & (msr_deltas | msr_ri)) | lines;
}
