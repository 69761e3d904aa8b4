// The echo door, a program the host's line tests start as a child process:
// it opens COM1 with the driver ECHO_DRIVER names, sends "READY", logs every
// byte it receives on standard error ("R xx") and sends it back; it ends at
// Ctrl-D ("END", saying "BYE" from its exit procedure) or when the carrier
// goes ("LOST", after sending into the dead line). With a listening line it
// reports the port it listens on ("PORT n") and, once a caller came, the
// port the local screen named meanwhile ("SHOWN n").
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "comms/port.h"
#include "platform/crt.h"
#include "platform/idle.h"
#include "platform/runtime.h"
#include "tests/support/listening_socket.h"

namespace {

void log (const std::string &text)
{
  std::string line = text + "\n";
  [[maybe_unused]] ssize_t n = ::write (2, line.data (), line.size ());
}

// Finds the port the door listens on, from its own descriptors, while the
// door waits for a caller.
void report_listening_port ()
{
  for (int tries = 0; tries < 1000; tries++) {
    sockaddr_in addr;
    if (test_support::find_listening_socket (addr)) {
      log ("PORT " + std::to_string (ntohs (addr.sin_port)));
      return;
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (10));
  }
}

// The port the local screen named while the door waited, or 0.
int port_shown ()
{
  const std::string phrase = "Waiting for a caller on port ";
  for (int y = 1; y <= 25; y++) {
    std::string row;
    for (int x = 1; x <= 80; x++)
      row.push_back (char (crt_char_at (x, y)));
    size_t at = row.find (phrase);
    if (at != std::string::npos)
      return std::atoi (row.c_str () + at + phrase.size ());
  }
  return 0;
}

// The door's own exit procedure, installed before the port opens as the
// door runtime's is: its last words go out before the line is handed back.
exit_proc exit_before_door = nullptr;

void door_exit ()
{
  for (char ch : std::string ("BYE\r\n"))
    port_send_char (uint8_t (ch));
  port_flush_output ();
  set_exit_proc (exit_before_door);
}

void echo_door ()
{
  exit_before_door = get_exit_proc ();
  set_exit_proc (door_exit);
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
  if (get_env ("ROLVAN_COM1").rfind ("listen:", 0) == 0)
    log ("SHOWN " + std::to_string (port_shown ()));
  log ("OPEN");
  for (char ch : std::string ("READY\r\n"))
    port_send_char (uint8_t (ch));
  for (;;) {
    if (!port_carrier ()) {
      // Output to a dead line is discarded: none of this may wait.
      for (int i = 0; i < 100000; i++)
        port_send_char ('x');
      port_flush_output ();
      log ("LOST");
      halt (0);
    }
    if (!port_char_ready ()) {
      wait_event (1000);
      continue;
    }
    uint8_t ch = port_receive_char ();
    if (ch == 0x04) {
      log ("END");
      halt (0);
    }
    char text[8];
    std::snprintf (text, sizeof text, "R %02x", ch);
    log (text);
    port_send_char (ch);
  }
}

}  // namespace

int main (int argc, char **argv)
{
  return run_program (argc, argv, echo_door);
}
