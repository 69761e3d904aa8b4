// The end of what a child program wrote on a pseudo-terminal. A program's
// last bytes can still be on their way to the master when waitpid reports
// its end; the master reads EIO only once the slave's last holder has closed
// it and everything it wrote has been read. So the test side holds no slave
// of its own while the child runs, reads the master to EIO, and looks at the
// slave's modes through the master.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

// Appends what the master still gives to into, until EIO or end of file
// (true), or until the deadline when some other process keeps the slave open
// (false).
inline bool pty_read_rest (int master, std::string &into, int ms = 10000)
{
  auto until = std::chrono::steady_clock::now () + std::chrono::milliseconds (ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds> (until - std::chrono::steady_clock::now ());
    if (left.count () <= 0)
      return false;
    pollfd p {master, POLLIN, 0};
    int ready = ::poll (&p, 1, static_cast<int> (left.count ()));
    if (ready < 0 && errno != EINTR)
      return false;
    if (ready <= 0)
      continue;
    char buf[4096];
    ssize_t n = ::read (master, buf, sizeof buf);
    if (n > 0)
      into.append (buf, static_cast<std::size_t> (n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
      return true;
  }
}

// The modes of the master's slave, also after its last close: false when
// they cannot be read.
inline bool pty_slave_modes (int master, termios &modes)
{
  int slave = ::ioctl (master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0)
    return false;
  bool ok = ::tcgetattr (slave, &modes) == 0;
  ::close (slave);
  return ok;
}
