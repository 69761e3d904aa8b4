// A model of the 8250 serial chip, in registers: what port_in and port_out
// reach at offsets 0-7 from a UART's base address, and the far side the line
// uses (a byte entering the receive buffer, the transmit holding register
// emptying, the modem-status lines). It knows nothing of what the line is.
#pragma once

#include <cstdint>

namespace uart_reg {
constexpr int rbr = 0, thr = 0, dll = 0;
constexpr int ier = 1, dlm = 1;
constexpr int iir = 2;
constexpr int lcr = 3;
constexpr int mcr = 4;
constexpr int lsr = 5;
constexpr int msr = 6;
constexpr int scr = 7;
}  // namespace uart_reg

namespace uart_bits {
// Interrupt enable.
constexpr uint8_t ier_rda = 0x01, ier_thre = 0x02, ier_rls = 0x04, ier_ms = 0x08;
// Interrupt identification (bit 0 set: nothing pending).
constexpr uint8_t iir_none = 0x01, iir_rls = 0x06, iir_rda = 0x04, iir_thre = 0x02,
                  iir_ms = 0x00;
// Line control.
constexpr uint8_t lcr_dlab = 0x80;
// Modem control.
constexpr uint8_t mcr_dtr = 0x01, mcr_rts = 0x02, mcr_out1 = 0x04, mcr_out2 = 0x08,
                  mcr_loop = 0x10;
// Line status.
constexpr uint8_t lsr_dr = 0x01, lsr_oe = 0x02, lsr_pe = 0x04, lsr_fe = 0x08,
                  lsr_bi = 0x10, lsr_thre = 0x20, lsr_temt = 0x40;
constexpr uint8_t lsr_errors = lsr_oe | lsr_pe | lsr_fe | lsr_bi;
// Modem status: delta bits 0-3, lines 4-7.
constexpr uint8_t msr_dcts = 0x01, msr_ddsr = 0x02, msr_teri = 0x04, msr_ddcd = 0x08,
                  msr_cts = 0x10, msr_dsr = 0x20, msr_ri = 0x40, msr_dcd = 0x80;
constexpr uint8_t msr_deltas = 0x0f;
}  // namespace uart_bits

class uart8250 {
 public:
  // The program's side: register reads and writes at an offset (0-7).
  uint8_t read (int offset);
  void write (int offset, uint8_t value);

  // The line's side.
  // True when the receive buffer register is free for the next byte.
  bool ready_to_receive () const;
  // A byte from the line enters the receive buffer (an overrun when it was
  // still full).
  void receive (uint8_t byte);
  // True when a byte waits in the transmit holding register.
  bool has_byte_to_send () const;
  // The line takes the byte from the transmit holding register; it empties.
  uint8_t take_byte_to_send ();
  // The byte in the transmit holding register, left there.
  uint8_t byte_to_send () const { return thr_; }
  // The modem-status lines from the line: carrier (DCD), and data set ready
  // and clear to send; changes set the delta bits.
  void set_modem_lines (bool dcd, bool dsr, bool cts);

  // The chip's interrupt output: an enabled condition pending and OUT2 set.
  bool interrupt_pending () const;
  // The interrupt identification value, without the side effects of reading it.
  uint8_t identification () const;

  // The divisor latch (115200 / divisor is the speed), the modem control
  // register, the line control register.
  uint16_t divisor () const { return uint16_t (dll_ | (dlm_ << 8)); }
  uint8_t modem_control () const { return mcr_; }
  uint8_t line_control () const { return lcr_; }
  uint8_t interrupt_enable () const { return ier_; }

 private:
  uint8_t rbr_ = 0, thr_ = 0, ier_ = 0, lcr_ = 0, mcr_ = 0;
  uint8_t lsr_ = uart_bits::lsr_thre | uart_bits::lsr_temt;
  uint8_t msr_ = 0, scr_ = 0;
  uint8_t dll_ = 12, dlm_ = 0;
  // The transmitter-empty condition: raised when THR empties or IER is
  // written with its interrupt enabled while THR is empty; cleared by writing THR or by reading IIR
  // while it is the reported condition.
  bool thre_pending_ = false;
};
