// The comms test program: wires the lines of COM 1-9 to test peers before
// any test runs.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/idle.h"
#include "tests/comms/comms_test.h"

int com_peer[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

void wire_socket_pair (int com)
{
  int sv[2];
  if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    std::abort ();
  com_peer[com] = sv[0];
  ::setenv (("ROLVAN_COM" + std::to_string (com)).c_str (),
            ("fd:" + std::to_string (sv[1])).c_str (), 1);
}

void wire_pty (int com)
{
  int master = ::posix_openpt (O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt (master) != 0 || ::unlockpt (master) != 0)
    std::abort ();
  com_peer[com] = master;
  ::setenv (("ROLVAN_COM" + std::to_string (com)).c_str (), ::ptsname (master), 1);
}

}  // namespace

void peer_send (int com, const std::string &bytes)
{
  size_t done = 0;
  while (done < bytes.size ()) {
    ssize_t w = ::write (com_peer[com], bytes.data () + done, bytes.size () - done);
    if (w <= 0)
      return;
    done += size_t (w);
  }
}

std::string peer_receive (int com, size_t count, int timeout_ms)
{
  std::string got;
  auto deadline = std::chrono::steady_clock::now () + std::chrono::milliseconds (timeout_ms);
  while (got.size () < count) {
    int left = int (std::chrono::duration_cast<std::chrono::milliseconds> (
                        deadline - std::chrono::steady_clock::now ())
                        .count ());
    pollfd p {com_peer[com], POLLIN, 0};
    if (::poll (&p, 1, std::max (left, 0)) <= 0)
      break;
    char buf[4096];
    ssize_t r = ::read (com_peer[com], buf, std::min (sizeof buf, count - got.size ()));
    if (r <= 0)
      break;
    got.append (buf, size_t (r));
  }
  return got;
}

std::string peer_drain (int com)
{
  std::string got;
  for (;;) {
    pollfd p {com_peer[com], POLLIN, 0};
    if (::poll (&p, 1, 0) <= 0)
      return got;
    char buf[4096];
    ssize_t r = ::read (com_peer[com], buf, sizeof buf);
    if (r <= 0)
      return got;
    got.append (buf, size_t (r));
  }
}

bool wait_for (const std::function<bool ()> &done, int timeout_ms)
{
  auto deadline = std::chrono::steady_clock::now () + std::chrono::milliseconds (timeout_ms);
  while (!done ()) {
    if (std::chrono::steady_clock::now () >= deadline)
      return false;
    wait_event (10);
  }
  return true;
}

int main (int argc, char **argv)
{
  for (int com : {1, 2, 3, 5})
    wire_socket_pair (com);
  wire_pty (6);
  ::setenv ("ROLVAN_COM4", "/nonexistent/ttyS3", 1);
  ::setenv ("ROLVAN_COM7", "/nonexistent/ttyS6", 1);
  ::setenv ("ROLVAN_COM9", "fd:987", 1);
  ::unsetenv ("ROLVAN_FOSSIL");
  ::testing::InitGoogleTest (&argc, argv);
  return RUN_ALL_TESTS ();
}
