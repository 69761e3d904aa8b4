// The internal UART driver against the 8250 model, with socket pairs as the
// lines: ring buffers filling and overflowing, line settings, purges, ports
// sharing an IRQ, and what closing leaves behind.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "comms/port.h"
#include "comms/uart.h"
#include "platform/idle.h"
#include "platform/io_ports.h"
#include "platform/vectors.h"
#include "tests/comms/comms_test.h"

using namespace uart_status_bits;

namespace {

const uint16_t base[5] = {0, 0x3f8, 0x2f8, 0x3e8, 0x2e8};

class uart_line_test : public ::testing::Test {
 protected:
  void SetUp () override { uart_close_all (); }
  void TearDown () override
  {
    uart_close_all ();
    for (int com : {1, 2, 3})
      peer_drain (com);
  }

  // Opens p as the port layer does, at 19200 8N1.
  static void open_port (int p)
  {
    ASSERT_TRUE (uart_open (p, 2048, 256));
    uart_set_line (p, 19200, 8, 'N', 1);
  }
};

bool status_has (int p, uint8_t bits)
{
  return (uart_status (p) & bits) == bits;
}

std::string pattern (size_t n)
{
  std::string s;
  for (size_t i = 0; i < n; i++)
    s.push_back (char ((i * 7 + 3) & 0xff));
  return s;
}

TEST_F (uart_line_test, receive_buffer_holds_its_size_then_drops)
{
  open_port (1);
  std::string data = pattern (2048);
  peer_send (1, data);
  ASSERT_TRUE (wait_for ([] { return status_has (1, receive_full); }));
  EXPECT_FALSE (uart_status (1) & receive_overflow);

  peer_send (1, "X");  // byte 2049: no room
  ASSERT_TRUE (wait_for ([] { return status_has (1, receive_overflow); }));
  EXPECT_TRUE (status_has (1, receive_full));

  std::string got (1, char (uart_read (1)));
  EXPECT_EQ (uart_status (1) & (receive_full | receive_overflow), 0);
  while (uart_char_ready (1))
    got.push_back (char (uart_read (1)));
  EXPECT_EQ (got, data);
  EXPECT_TRUE (status_has (1, receive_empty));
  EXPECT_EQ (uart_read (1), 0);
}

TEST_F (uart_line_test, transmit_buffer_full_at_256_and_the_next_write_waits)
{
  open_port (1);
  std::string data = pattern (256);
  disable_interrupts ();  // nothing leaves the buffer meanwhile
  for (size_t i = 0; i < 255; i++)
    uart_write (1, uint8_t (data[i]));
  EXPECT_FALSE (uart_status (1) & transmit_full);
  uart_write (1, uint8_t (data[255]));
  EXPECT_TRUE (status_has (1, transmit_full));

  std::atomic<bool> written {false};
  std::thread writer ([&] {
    uart_write (1, '!');
    written = true;
  });
  std::this_thread::sleep_for (std::chrono::milliseconds (100));
  EXPECT_FALSE (written) << "the 257th byte went in while the buffer was full";
  enable_interrupts ();
  writer.join ();
  EXPECT_EQ (peer_receive (1, 257), data + "!");
  EXPECT_FALSE (uart_status (1) & transmit_overflow);
  uart_drain (1);
  EXPECT_TRUE (status_has (1, transmit_empty));
  EXPECT_FALSE (port_in (base[1] + 1) & 0x02) << "transmit interrupt left on";
}

TEST_F (uart_line_test, line_settings_program_the_chip)
{
  struct {
    uint32_t baud;
    int data;
    char parity;
    int stop;
    uint16_t divisor;
    uint8_t lcr;
  } cases[] = {
      {2400, 8, 'N', 1, 48, 0x03},   {19200, 8, 'n', 1, 6, 0x03},
      {300, 8, 'E', 1, 384, 0x1b},   {0, 8, 'e', 1, 2304, 0x1b},
      {30, 7, 'O', 2, 2304, 0x0e},   {9600, 5, 'o', 1, 12, 0x08},
      {115200, 6, 'M', 2, 1, 0x2d},  {500000, 8, 'm', 1, 1, 0x2b},
      {1200, 8, 'S', 1, 96, 0x3b},   {14400, 8, 's', 1, 8, 0x3b},
      {57600, 9, 'x', 3, 2, 0x03},   {110, 4, 'N', 0, 1047, 0x03},
  };
  uint8_t lcr = 0;
  auto divisor = [&lcr] {
    disable_interrupts ();
    lcr = port_in (base[2] + 3);
    port_out (base[2] + 3, lcr | 0x80);
    uint16_t d = uint16_t (port_in (base[2]) | port_in (base[2] + 1) << 8);
    port_out (base[2] + 3, lcr);
    enable_interrupts ();
    return d;
  };
  open_port (2);
  for (auto &c : cases) {
    uart_set_line (2, c.baud, c.data, c.parity, c.stop);
    EXPECT_EQ (divisor (), c.divisor) << c.baud;
    EXPECT_EQ (lcr, c.lcr) << c.data << c.parity << c.stop;
    EXPECT_EQ (port_in (base[2] + 4), 0x0b) << "DTR, RTS and OUT2";
  }
  // The format alone leaves the divisor the port has.
  port_out (base[2] + 4, 0);
  uart_set_format (2, 7, 'E', 1);
  EXPECT_EQ (divisor (), 1047);
  EXPECT_EQ (lcr, 0x1a);
  EXPECT_EQ (port_in (base[2] + 4), 0x0b) << "DTR, RTS and OUT2";
}

TEST_F (uart_line_test, purge_empties_each_buffer)
{
  open_port (1);
  disable_interrupts ();
  for (char ch : std::string ("never sent"))
    uart_write (1, uint8_t (ch));
  uart_purge (1, 'o');
  EXPECT_EQ (uart_status (1) & (transmit_empty | transmit_full), transmit_empty);
  enable_interrupts ();
  uart_write (1, 'Z');
  EXPECT_EQ (peer_receive (1, 1), "Z");

  peer_send (1, "abc");
  ASSERT_TRUE (wait_for ([] { return uart_char_ready (1); }));
  uart_purge (1, 'I');  // waits for the handler storing the rest
  EXPECT_FALSE (uart_char_ready (1));
  EXPECT_EQ (uart_read (1), 0);
  peer_send (1, "d");
  ASSERT_TRUE (wait_for ([] { return uart_char_ready (1); }));
  EXPECT_EQ (uart_read (1), 'd');

  peer_send (1, "xy");
  disable_interrupts ();
  for (char ch : std::string ("gone"))
    uart_write (1, uint8_t (ch));
  enable_interrupts ();
  ASSERT_TRUE (wait_for ([] { return uart_char_ready (1); }));
  uart_drain (1);
  EXPECT_EQ (peer_receive (1, 4), "gone");
  uart_purge (1, 'b');
  EXPECT_EQ (uart_status (1), receive_empty | transmit_empty);
}

std::atomic<int> activations {0};

void counting_handler ()
{
  activations++;
  uart_interrupt ();
}

TEST_F (uart_line_test, ports_sharing_an_irq_are_served_in_one_activation)
{
  open_port (1);
  open_port (3);
  EXPECT_EQ (get_vector (12), uart_interrupt);
  set_vector (12, counting_handler);
  activations = 0;

  // IRQ 4 masked at the controller: both chips take their byte and wait.
  port_out (0x21, port_in (0x21) | 0x10);
  peer_send (1, "1");
  peer_send (3, "3");
  bool both = wait_for ([] { return (port_in (0x3fd) & port_in (0x3ed) & 1) != 0; });
  port_out (0x21, port_in (0x21) & ~0x10);
  ASSERT_TRUE (both);
  ASSERT_TRUE (wait_for ([] { return uart_char_ready (1) && uart_char_ready (3); }));
  EXPECT_EQ (activations.load (), 1);
  EXPECT_EQ (uart_read (1), '1');
  EXPECT_EQ (uart_read (3), '3');

  uart_close (1);  // port 3 still uses IRQ 4
  EXPECT_EQ (get_vector (12), counting_handler);
  EXPECT_FALSE (port_in (0x21) & 0x10);
  uart_write (3, 'k');
  EXPECT_EQ (peer_receive (3, 1), "k");
}

void previous_handler ()
{
}

TEST_F (uart_line_test, close_restores_interrupt_enable_mask_and_vector)
{
  set_vector (11, previous_handler);
  port_out (base[2] + 1, 0x08);
  uint8_t mask = port_in (0x21);
  ASSERT_TRUE (mask & 0x08);

  open_port (2);
  EXPECT_EQ (get_vector (11), uart_interrupt);
  EXPECT_FALSE (port_in (0x21) & 0x08);
  EXPECT_EQ (port_in (base[2] + 1) & 0x0d, 0x0d);

  uart_close (2);
  EXPECT_EQ (get_vector (11), previous_handler);
  EXPECT_EQ (port_in (0x21), mask);
  EXPECT_EQ (port_in (base[2] + 1), 0x08);
  EXPECT_EQ (port_in (base[2] + 4), 0x0b) << "DTR stays up";
  EXPECT_EQ (uart_status (2), 0);
  port_out (base[2] + 1, 0x00);
  set_vector (11, nullptr);
}

TEST_F (uart_line_test, close_and_reopen_work_again)
{
  open_port (1);
  peer_send (1, "a");
  ASSERT_TRUE (wait_for ([] { return uart_char_ready (1); }));
  EXPECT_EQ (uart_read (1), 'a');
  uart_close (1);

  peer_send (1, "while closed");
  ASSERT_TRUE (uart_open (1, 2048, 256));  // as after the DOS shell: no new settings
  std::string got;
  ASSERT_TRUE (wait_for ([&] {
    while (uart_char_ready (1))
      got.push_back (char (uart_read (1)));
    return got.size () >= 12;
  }));
  EXPECT_EQ (got, "while closed");
  for (char ch : std::string ("output again"))
    uart_write (1, uint8_t (ch));
  EXPECT_EQ (peer_receive (1, 12), "output again");
}

TEST_F (uart_line_test, open_refuses_bad_and_open_ports)
{
  EXPECT_FALSE (uart_open (0, 2048, 256));
  EXPECT_FALSE (uart_open (5, 2048, 256));
  EXPECT_TRUE (uart_open (1, 2048, 256));
  EXPECT_FALSE (uart_open (1, 2048, 256));
  EXPECT_EQ (uart_read (2), 0);  // not open: nothing
  uart_write (2, 'x');
  EXPECT_TRUE (uart_carrier (1));
  EXPECT_FALSE (uart_carrier (0));
  EXPECT_FALSE (uart_carrier (5));
}

// A block longer than the ring goes in as the handler makes room, every byte
// in its order; a line without carrier takes a block without waiting.
TEST_F (uart_line_test, a_block_goes_out_whole_as_the_ring_makes_room)
{
  open_port (1);
  std::string data = pattern (5000);
  uart_write_block (1, reinterpret_cast<const uint8_t *> (data.data ()), data.size ());
  EXPECT_EQ (peer_receive (1, data.size ()), data);
  EXPECT_FALSE (uart_status (1) & transmit_overflow);
  open_port (4);
  uart_write_block (4, reinterpret_cast<const uint8_t *> (data.data ()), data.size ());
  uart_drain (4);
}

// The waits for room and for the ring to empty are under the program's
// watch: each wait's first pass says so, and a wait it gives up returns with
// the rest of the block dropped.
TEST_F (uart_line_test, the_programs_watch_can_give_up_a_wait_for_room)
{
  static std::vector<bool> passes;
  passes.clear ();
  set_line_wait_watch ([] (bool began) {
    passes.push_back (began);
    return passes.size () < 3;
  });
  open_port (1);
  std::string data = pattern (300);
  disable_interrupts ();  // nothing leaves the ring
  uart_write_block (1, reinterpret_cast<const uint8_t *> (data.data ()), data.size ());
  EXPECT_EQ (passes, (std::vector<bool> {true, false, false}));
  passes.clear ();
  uart_drain (1);  // given up at the third pass again
  EXPECT_EQ (passes, (std::vector<bool> {true, false, false}));
  enable_interrupts ();
  set_line_wait_watch (nullptr);
  uart_drain (1);
  EXPECT_EQ (peer_receive (1, 300, 500), data.substr (0, 256));
}

TEST_F (uart_line_test, line_that_cannot_open_has_no_carrier_and_never_blocks)
{
  open_port (4);
  EXPECT_FALSE (uart_carrier (4));
  for (int i = 0; i < 600; i++)
    uart_write (4, 'x');
  uart_drain (4);
  EXPECT_FALSE (uart_char_ready (4));
  EXPECT_EQ (uart_read (4), 0);
}

TEST_F (uart_line_test, port_layer_keeps_one_port_open)
{
  port_use_internal ();
  port_open (1);
  EXPECT_TRUE (port_opened ());
  port_open (2);
  EXPECT_TRUE (port_opened ());
  EXPECT_EQ (uart_status (1), 0) << "port 1 still open";
  EXPECT_NE (uart_status (2), 0);
  port_set_speed (2400);
  disable_interrupts ();
  port_out (base[2] + 3, 0x83);
  EXPECT_EQ (port_in (base[2]), 48);
  port_out (base[2] + 3, 0x03);
  enable_interrupts ();
  peer_send (2, "hi");
  ASSERT_TRUE (wait_for ([] { return port_char_ready (); }));
  EXPECT_TRUE (port_carrier ());
  EXPECT_EQ (port_receive_char (), 'h');
  EXPECT_EQ (port_receive_char (), 'i');
  EXPECT_EQ (port_receive_char (), 0);
  port_send_char ('o');
  port_flush_output ();
  EXPECT_EQ (peer_receive (2, 1), "o");
  port_close ();
  EXPECT_EQ (uart_status (2), 0);
  port_open (9);
  EXPECT_FALSE (port_opened ());
}

}  // namespace
