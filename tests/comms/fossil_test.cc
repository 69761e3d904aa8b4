// The FOSSIL calls and the port layer over them, against the platform's
// FOSSIL driver: COM5 a socket pair, COM6 a pseudo-terminal (its settings
// show the line setting the driver was given), COM7 a line that cannot open.
#include <stdlib.h>
#include <termios.h>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "comms/fossil.h"
#include "comms/port.h"
#include "platform/host/line.h"
#include "platform/idle.h"
#include "platform/int14.h"
#include "tests/comms/comms_test.h"

namespace {

registers fossil_call (uint8_t ah, uint16_t dx)
{
  registers r;
  r.set_ah (ah);
  r.dx = dx;
  int14 (r);
  return r;
}

class Fossil : public ::testing::Test {
 protected:
  void TearDown () override
  {
    ::unsetenv ("ROLVAN_FOSSIL");
    peer_drain (5);
  }
};

TEST_F (Fossil, InitAnswersTheSignatureUnlessNoDriverIsResident)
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

TEST_F (Fossil, LinesThatCannotOpenAreNotInitialised)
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

TEST_F (Fossil, SetSpeedGivesTheLineSetting)
{
  struct {
    uint32_t baud;
    speed_t speed;
  } cases[] = {
      {300, B300},     {1200, B1200},   {2400, B2400},  {4800, B4800},  {9600, B9600},
      {19200, B19200}, {38400, B19200}, {110, B19200},  {0, B19200},
  };
  fossil_select_port (5);
  ASSERT_TRUE (fossil_init ());
  for (auto &c : cases) {
    fossil_set_speed (c.baud);
    termios t {};
    ASSERT_EQ (::tcgetattr (com_peer[6], &t), 0);
    EXPECT_EQ (::cfgetospeed (&t), c.speed) << c.baud;
    EXPECT_EQ (t.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t (CS8)) << c.baud;
  }
}

TEST_F (Fossil, ReceiveNeverWaitsForData)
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
  EXPECT_TRUE (fossil_receive (ch));
  EXPECT_EQ (ch, 'k');
  EXPECT_FALSE (fossil_char_ready ());
}

TEST_F (Fossil, SendFlushPurgeAndCarrier)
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

TEST_F (Fossil, PortOpenDeinitialisesTheStoredPortFirst)
{
  fossil_select_port (0);  // the start value
  ASSERT_EQ (fossil_call (0x04, 0).ax, 0x1954);
  port_use_fossil ();
  port_open (1);  // de-initialise 0, then initialise 0: served
  EXPECT_TRUE (port_opened ());
  EXPECT_EQ (fossil_port_number (), 0);
  EXPECT_TRUE (fossil_call (0x03, 0).al () & 0x80);

  port_open (2);  // de-initialise 0, initialise 1
  EXPECT_TRUE (port_opened ());
  EXPECT_EQ (fossil_port_number (), 1);
  EXPECT_FALSE (fossil_call (0x03, 0).al () & 0x80) << "port 0 still initialised";
  EXPECT_TRUE (port_carrier ());
  port_close ();
  EXPECT_FALSE (port_carrier ());
  port_open (2);  // as after the DOS shell
  EXPECT_TRUE (port_carrier ());
}

TEST_F (Fossil, OutputGoesOutInBatches)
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
