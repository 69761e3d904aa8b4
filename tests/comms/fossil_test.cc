// The FOSSIL calls and the port layer over them, against the platform's
// FOSSIL driver: COM5 a socket pair, COM6 a pseudo-terminal (its settings
// show the line setting the driver was given), COM7 a line that cannot open.
#include <stdlib.h>
#include <termios.h>

#include <chrono>
#include <future>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "comms/fossil.h"
#include "comms/port.h"
#include "platform/host/line_connect.h"
#include "platform/idle.h"
#include "platform/int14.h"
#include "tests/comms/comms_test.h"

namespace {

registers fossil_call_al (uint8_t ah, uint16_t dx, uint8_t al)
{
  registers r;
  r.set_ah (ah);
  r.set_al (al);
  r.dx = dx;
  int14 (r);
  return r;
}

registers fossil_call (uint8_t ah, uint16_t dx)
{
  return fossil_call_al (ah, dx, 0);
}

// A resident program that takes interrupt 14h over, notes every call and
// chains to the driver.
struct fossil_call_note {
  uint8_t ah, al;
  uint16_t dx;
  bool operator== (const fossil_call_note &) const = default;
};

std::vector<fossil_call_note> calls;
software_interrupt driver_before = nullptr;

void noting_handler (registers &r)
{
  calls.push_back ({r.ah (), r.al (), r.dx});
  driver_before (r);
}

struct noting_calls {
  noting_calls ()
  {
    calls.clear ();
    driver_before = get_int14_handler ();
    set_int14_handler (noting_handler);
  }
  ~noting_calls () { set_int14_handler (driver_before); }
};

std::ostream &operator<< (std::ostream &out, const fossil_call_note &c)
{
  return out << "AH " << std::hex << int (c.ah) << " AL " << int (c.al) << " DX " << c.dx;
}

class fossil_test : public ::testing::Test {
 protected:
  void TearDown () override
  {
    ::unsetenv ("ROLVAN_FOSSIL");
    peer_drain (5);
  }
};

TEST_F (fossil_test, init_answers_the_signature_unless_no_driver_is_resident)
{
  EXPECT_EQ (fossil_call (0x04, 4).ax, 0x1954);
  ::setenv ("ROLVAN_FOSSIL", "none", 1);
  EXPECT_NE (fossil_call (0x04, 4).ax, 0x1954);
  port_use_fossil ();
  port_open (5);
  EXPECT_FALSE (port_opened ());
  ::unsetenv ("ROLVAN_FOSSIL");
  port_open (5);
  EXPECT_TRUE (port_opened ());
}

TEST_F (fossil_test, lines_that_cannot_open_are_not_initialised)
{
  port_use_fossil ();
  for (int com : {0, 10}) {
    port_open (com);
    EXPECT_FALSE (port_opened ()) << "COM" << com;
  }
  for (int com : {7, 9}) {
    port_open (com);
    EXPECT_FALSE (port_opened ()) << "COM" << com;
    EXPECT_FALSE (port_carrier ());
    EXPECT_FALSE (port_char_ready ());
    port_send_char ('x');  // returns at once
    EXPECT_EQ (port_receive_char (), 0);
    port_flush_output ();
  }
}

TEST_F (fossil_test, set_speed_registers)
{
  struct {
    uint32_t baud;
    uint8_t al;
  } cases[] = {
      {300, 0x43},   {1200, 0x83},  {2400, 0xa3}, {4800, 0xc3}, {9600, 0xe3},
      {19200, 0x03}, {38400, 0x03}, {110, 0x03},  {0, 0x03},
  };
  fossil_select_port (4);
  noting_calls noting;
  for (auto &c : cases) {
    calls.clear ();
    fossil_set_speed (c.baud);
    EXPECT_EQ (calls, (std::vector<fossil_call_note> {{0x00, c.al, 4}})) << c.baud;
  }
}

// The port is locked: the device keeps its speed, the line setting takes
// the character format.
TEST_F (fossil_test, set_speed_keeps_the_locked_speed)
{
  const uint32_t bauds[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 110, 0};
  fossil_select_port (5);
  ASSERT_TRUE (fossil_init ());
  for (uint32_t baud : bauds) {
    termios t {};
    ASSERT_EQ (::tcgetattr (com_peer[6], &t), 0);
    ::cfsetispeed (&t, B57600);
    ::cfsetospeed (&t, B57600);
    t.c_cflag |= CSTOPB;
    ASSERT_EQ (::tcsetattr (com_peer[6], TCSANOW, &t), 0);
    fossil_set_speed (baud);
    ASSERT_EQ (::tcgetattr (com_peer[6], &t), 0);
    EXPECT_EQ (::cfgetospeed (&t), speed_t (B57600)) << baud;
    EXPECT_EQ (t.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t (CS8)) << baud;
  }
}

TEST_F (fossil_test, receive_never_waits_for_data)
{
  fossil_select_port (4);
  ASSERT_TRUE (fossil_init ());
  auto receive = std::async (std::launch::async, [] {
    uint8_t ch = 1;
    bool got = fossil_receive (ch);
    return std::make_pair (got, ch);
  });
  bool returned = receive.wait_for (std::chrono::seconds (3)) == std::future_status::ready;
  if (!returned)
    peer_send (5, "!");  // a waiting receive call takes this and ends
  ASSERT_TRUE (returned) << "fossil_receive waited for a byte";
  EXPECT_EQ (receive.get (), std::make_pair (false, uint8_t (0)));

  peer_send (5, "k");
  ASSERT_TRUE (wait_for ([] { return fossil_char_ready (); }));
  uint8_t ch = 0;
  {
    noting_calls noting;
    EXPECT_TRUE (fossil_receive (ch));
    EXPECT_EQ (ch, 'k');
    EXPECT_EQ (calls, (std::vector<fossil_call_note> {{0x03, 0, 4}, {0x02, 0, 4}}));
    calls.clear ();
    EXPECT_FALSE (fossil_receive (ch));
    EXPECT_EQ (ch, 0);
    EXPECT_EQ (calls, (std::vector<fossil_call_note> {{0x03, 0, 4}}))
        << "receive called without data";
  }
}

TEST_F (fossil_test, send_flush_purge_and_carrier)
{
  fossil_select_port (4);
  ASSERT_TRUE (fossil_init ());
  EXPECT_TRUE (fossil_carrier ());
  fossil_send ('a');
  fossil_send (255);
  fossil_flush_output ();
  // Sent when the flush returns: already at the far end.
  EXPECT_EQ (peer_receive (5, 2, 0), "a\xff");
  fossil_send ('x');
  fossil_purge_output ();
  fossil_send ('y');
  fossil_flush_output ();
  EXPECT_EQ (peer_receive (5, 2, 200), "y");

  registers status = fossil_call (0x03, 4);
  EXPECT_EQ (status.ah () & 0x61, 0x60) << "output empty, not full, no data";
  EXPECT_EQ (status.al () & 0x88, 0x88) << "carrier, bit 3";
}

// The block write takes what the driver's buffer has room for and never
// waits; the port layer sends a block far larger than that buffer whole and
// in order while the caller reads, and a block to a port that is not served
// returns at once.
TEST_F (fossil_test, blocks_go_out_whole_and_in_order)
{
  fossil_select_port (4);
  ASSERT_TRUE (fossil_init ());
  std::string small = "ab\xff\x1b[0m";
  EXPECT_EQ (fossil_send_block (reinterpret_cast<const uint8_t *> (small.data ()), uint16_t (small.size ())),
             small.size ());
  fossil_flush_output ();
  EXPECT_EQ (peer_receive (5, small.size (), 0), small);

  std::string big;
  for (size_t i = 0; i < 600000; i++)
    big.push_back (char ((i * 31 + i / 251) & 0xff));
  port_use_fossil ();
  port_open (5);
  ASSERT_TRUE (port_opened ());
  auto received = std::async (std::launch::async, [&] { return peer_receive (5, big.size (), 20000); });
  port_send_block (reinterpret_cast<const uint8_t *> (big.data ()), big.size ());
  port_flush_output ();
  EXPECT_TRUE (received.get () == big) << "the block arrived changed";

  port_open (7);
  ASSERT_FALSE (port_opened ());
  port_send_block (reinterpret_cast<const uint8_t *> (big.data ()), big.size ());
  EXPECT_EQ (fossil_send_block (reinterpret_cast<const uint8_t *> (small.data ()), uint16_t (small.size ())), 0);
}

// Function 01h waits for room under the program's watch: a wait it gives up
// is a time-out (AH bit 7) with the byte not sent, and the port layer drops
// the rest of its block; so is the wait of function 08h.
TEST_F (fossil_test, the_programs_watch_can_give_up_a_wait_for_room)
{
  // Given up after five passes of one wait: the line takes nothing more.
  static int passes = 0;
  passes = 0;
  set_line_wait_watch ([] (bool began) {
    passes = began ? 1 : passes + 1;
    return passes < 5;
  });
  port_use_fossil ();
  port_open (5);
  ASSERT_TRUE (port_opened ());
  // Far more than the line and the socket hold while nobody reads.
  std::string big (4000000, 'x');
  port_send_block (reinterpret_cast<const uint8_t *> (big.data ()), big.size ());
  EXPECT_EQ (passes, 5);
  set_line_wait_watch ([] (bool began) {
    passes = began ? 1 : passes + 1;
    return false;
  });
  passes = 0;
  EXPECT_EQ (fossil_call_al (0x01, 4, 'y').ah () & 0x80, 0x80);
  EXPECT_EQ (passes, 1);
  passes = 0;
  fossil_flush_output ();
  EXPECT_EQ (passes, 1);
  set_line_wait_watch (nullptr);
  fossil_purge_output ();
  peer_drain (5);
}

TEST_F (fossil_test, port_open_deinitialises_the_stored_port_first)
{
  fossil_select_port (0);  // the start value
  ASSERT_EQ (fossil_call (0x04, 0).ax, 0x1954);
  port_use_fossil ();
  {
    noting_calls noting;
    port_open (1);  // de-initialise 0, then initialise 0: served
    EXPECT_EQ (calls, (std::vector<fossil_call_note> {{0x05, 0, 0}, {0x04, 0, 0}}));
  }
  EXPECT_TRUE (port_opened ());
  EXPECT_EQ (fossil_port_number (), 0);
  EXPECT_TRUE (fossil_call (0x03, 0).al () & 0x80);

  {
    noting_calls noting;
    port_open (2);  // de-initialise 0, initialise 1
    EXPECT_EQ (calls, (std::vector<fossil_call_note> {{0x05, 0, 0}, {0x04, 0, 1}}));
  }
  EXPECT_TRUE (port_opened ());
  EXPECT_EQ (fossil_port_number (), 1);
  EXPECT_FALSE (fossil_call (0x03, 0).al () & 0x80) << "port 0 still initialised";
  EXPECT_TRUE (port_carrier ());
  port_close ();
  EXPECT_FALSE (port_carrier ());
  port_open (2);  // as after the DOS shell
  EXPECT_TRUE (port_carrier ());
}

TEST_F (fossil_test, output_goes_out_in_batches)
{
  struct {
    size_t bytes;
    bool wait;  // the program then waits for a key
  } cases[] = {
      {10, true},      // written as the program starts to wait
      {3000, false},   // written by the batch timer
      {10000, false},  // 4 KB at once, twice, the rest by the timer
  };
  fossil_select_port (4);
  ASSERT_TRUE (fossil_init ());
  for (auto &c : cases) {
    long before = line_write_calls (5);
    auto start = std::chrono::steady_clock::now ();
    for (size_t i = 0; i < c.bytes; i++)
      fossil_send (uint8_t ('a' + i % 26));
    long sending_ms = long (std::chrono::duration_cast<std::chrono::milliseconds> (
                                std::chrono::steady_clock::now () - start)
                                .count ());
    if (c.wait) {
      wait_event (0);
      EXPECT_EQ (peer_receive (5, c.bytes, 0).size (), c.bytes) << "not sent before the wait";
    } else {
      EXPECT_EQ (peer_receive (5, c.bytes).size (), c.bytes);
    }
    // One write per 4 KB, and one more for each 10 ms the sending took.
    long writes = line_write_calls (5) - before;
    long full_batches = long (c.bytes / 4096);
    EXPECT_GE (writes, std::max (1L, full_batches)) << c.bytes << " bytes";
    EXPECT_LE (writes, full_batches + 1 + sending_ms / 10) << c.bytes << " bytes";
  }
}

}  // namespace
