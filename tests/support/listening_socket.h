// The socket this process listens on (a door waiting for a caller on a
// listening line), found among its own descriptors.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

namespace test_support {

// The address of the IPv4 socket among descriptors 3-255 that listens;
// false while none does.
inline bool find_listening_socket (sockaddr_in &addr)
{
  for (int fd = 3; fd < 256; fd++) {
    int listening = 0;
    socklen_t len = sizeof listening;
    socklen_t addr_len = sizeof addr;
    addr = sockaddr_in {};
    if (::getsockopt (fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) == 0 && listening
        && ::getsockname (fd, reinterpret_cast<sockaddr *> (&addr), &addr_len) == 0
        && addr.sin_family == AF_INET)
      return true;
  }
  return false;
}

}  // namespace test_support
