// The 8250 and 8259 models through their registers: interrupt priorities and
// what clears them, the transmitter-empty condition, the divisor latch, the
// modem-status deltas, and the controller's mask and end of interrupt.
#include <gtest/gtest.h>

#include "platform/pic8259.h"
#include "platform/uart8250.h"

using namespace uart_bits;

namespace {

// A chip with OUT2 and the given interrupts enabled.
uart8250 chip_with (uint8_t ier)
{
  uart8250 u;
  u.write (uart_reg::mcr, mcr_dtr | mcr_rts | mcr_out2);
  u.write (uart_reg::ier, ier);
  return u;
}

TEST (uart8250, identification_by_priority)
{
  struct {
    const char *name;
    bool error, data, thre, delta;
    uint8_t expected;
  } cases[] = {
      {"nothing pending", false, false, false, false, iir_none},
      {"modem status alone", false, false, false, true, iir_ms},
      {"transmitter over modem status", false, false, true, true, iir_thre},
      {"received data over transmitter", false, true, true, true, iir_rda},
      {"line status over everything", true, true, true, true, iir_rls},
  };
  for (auto &c : cases) {
    uart8250 u = chip_with (ier_rda | ier_thre | ier_rls | ier_ms);
    u.read (uart_reg::iir);  // the transmitter-empty raised by enabling it
    if (c.error) {
      u.receive ('x');
      u.receive ('y');  // overrun
    } else if (c.data) {
      u.receive ('x');
    }
    if (c.thre) {
      u.write (uart_reg::thr, 'a');
      u.take_byte_to_send ();
    }
    if (c.delta)
      u.set_modem_lines (true, false, false);
    EXPECT_EQ (u.identification (), c.expected) << c.name;
    EXPECT_EQ (u.interrupt_pending (), c.expected != iir_none) << c.name;
  }
}

TEST (uart8250, reading_clears_what_it_reports)
{
  uart8250 u = chip_with (ier_rda | ier_rls | ier_ms);
  u.receive ('a');
  u.receive ('b');
  EXPECT_EQ (u.read (uart_reg::iir), iir_rls);
  EXPECT_EQ (u.read (uart_reg::lsr) & lsr_oe, lsr_oe);
  EXPECT_EQ (u.read (uart_reg::iir), iir_rda);
  EXPECT_EQ (u.read (uart_reg::rbr), 'b');
  EXPECT_TRUE (u.ready_to_receive ());
  u.set_modem_lines (true, true, true);
  EXPECT_EQ (u.read (uart_reg::iir), iir_ms);
  EXPECT_EQ (u.read (uart_reg::msr), msr_dcd | msr_dsr | msr_cts | msr_ddcd | msr_ddsr | msr_dcts);
  EXPECT_EQ (u.read (uart_reg::msr), msr_dcd | msr_dsr | msr_cts);
  EXPECT_EQ (u.read (uart_reg::iir), iir_none);
}

TEST (uart8250, transmitter_empty_rises_on_enable_and_after_sending)
{
  uart8250 u = chip_with (0);
  EXPECT_FALSE (u.interrupt_pending ());
  u.write (uart_reg::ier, ier_thre);
  EXPECT_EQ (u.identification (), iir_thre);
  EXPECT_EQ (u.read (uart_reg::iir), iir_thre);  // reading IIR clears it
  EXPECT_EQ (u.read (uart_reg::iir), iir_none);
  u.write (uart_reg::ier, 0);
  EXPECT_EQ (u.identification (), iir_none);
  u.write (uart_reg::ier, ier_thre);  // written again with THR empty: raised again
  EXPECT_EQ (u.identification (), iir_thre);

  u.write (uart_reg::thr, 'z');
  EXPECT_EQ (u.identification (), iir_none);
  EXPECT_EQ (u.read (uart_reg::lsr) & (lsr_thre | lsr_temt), 0);
  ASSERT_TRUE (u.has_byte_to_send ());
  EXPECT_EQ (u.take_byte_to_send (), 'z');
  EXPECT_EQ (u.read (uart_reg::lsr) & (lsr_thre | lsr_temt), lsr_thre | lsr_temt);
  EXPECT_EQ (u.identification (), iir_thre);
}

TEST (uart8250, no_interrupt_without_out2)
{
  uart8250 u;
  u.write (uart_reg::ier, ier_rda);
  u.receive ('a');
  EXPECT_EQ (u.identification (), iir_rda);
  EXPECT_FALSE (u.interrupt_pending ());
  u.write (uart_reg::mcr, mcr_out2);
  EXPECT_TRUE (u.interrupt_pending ());
}

TEST (uart8250, divisor_latch_behind_lcr_bit7)
{
  uart8250 u;
  u.write (uart_reg::ier, 0x05);
  u.write (uart_reg::lcr, 0x83);
  u.write (uart_reg::dll, 0x80);
  u.write (uart_reg::dlm, 0x01);
  EXPECT_EQ (u.read (uart_reg::dll), 0x80);
  EXPECT_EQ (u.read (uart_reg::dlm), 0x01);
  u.write (uart_reg::lcr, 0x03);
  EXPECT_EQ (u.divisor (), 384);
  EXPECT_EQ (u.read (uart_reg::ier), 0x05);
  EXPECT_EQ (u.read (uart_reg::lcr), 0x03);
  EXPECT_FALSE (u.has_byte_to_send ());  // the latch writes sent nothing
}

TEST (pic8259, mask_and_end_of_interrupt)
{
  pic8259 pic;
  pic.write (pic_mask_port, 0xff & ~(1 << 4));
  EXPECT_EQ (pic.read (pic_mask_port), 0xef);
  EXPECT_FALSE (pic.can_deliver (3));
  ASSERT_TRUE (pic.can_deliver (4));
  pic.acknowledge (4);
  EXPECT_FALSE (pic.can_deliver (4));  // not again before the EOI
  pic.write (pic_command_port, 0x0b);
  EXPECT_EQ (pic.read (pic_command_port), 0x10);
  pic.write (pic_command_port, pic_eoi);
  EXPECT_TRUE (pic.can_deliver (4));
  EXPECT_EQ (pic.in_service (), 0);
}

}  // namespace
