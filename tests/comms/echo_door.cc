// The echo door the line tests start as a child process: it opens COM1 with
// the driver ECHO_DRIVER names, sends "READY", logs every byte it receives
// on standard error ("R xx") and sends it back, and ends when the carrier
// goes ("LOST", after sending into the dead line). With a listening line it also reports the port the local
// screen shows ("PORT n").
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "comms/port.h"
#include "platform/crt.h"
#include "platform/idle.h"
#include "platform/line.h"
#include "platform/runtime.h"
#include "tests/comms/comms_test.h"

namespace {

void log (const std::string &text)
{
  std::string line = text + "\n";
  [[maybe_unused]] ssize_t n = ::write (2, line.data (), line.size ());
}

// Reads the local screen until it shows the port a listening line waits on.
void report_listening_port ()
{
  const std::string phrase = "Waiting for a caller on port ";
  for (int tries = 0; tries < 1000; tries++) {
    for (int y = 1; y <= 25; y++) {
      std::string row;
      for (int x = 1; x <= 80; x++)
        row.push_back (char (crt_char_at (x, y)));
      size_t at = row.find (phrase);
      if (at != std::string::npos && row[at + phrase.size ()] >= '0') {
        log ("PORT " + std::to_string (std::stoi (row.substr (at + phrase.size ()))));
        return;
      }
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (10));
  }
}

void echo_door ()
{
  if (get_env ("ECHO_DRIVER") == "fossil")
    port_use_fossil ();
  else
    port_use_internal ();
  if (get_env ("ROLVAN_COM1").rfind ("listen:", 0) == 0)
    std::thread (report_listening_port).detach ();
  port_open (1);
  if (!port_opened ()) {
    log ("NOT OPENED");
    halt (3);
  }
  port_set_speed (2400);
  log ("OPEN");
  for (char ch : std::string ("READY\r\n"))
    port_send_char (uint8_t (ch));
  for (;;) {
    if (!port_carrier ()) {
      // Output to a dead line is discarded: none of this may wait.
      for (int i = 0; i < 100000; i++)
        port_send_char ('x');
      port_flush_output ();
      line_close_all ();
      log ("LOST");
      halt (0);
    }
    if (!port_char_ready ()) {
      wait_event (1000);
      continue;
    }
    uint8_t ch = port_receive_char ();
    char text[8];
    std::snprintf (text, sizeof text, "R %02x", ch);
    log (text);
    port_send_char (ch);
  }
}

}  // namespace

int echo_door_main (int argc, char **argv)
{
  return run_program (argc, argv, echo_door);
}
