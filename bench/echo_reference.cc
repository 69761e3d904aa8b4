// The blocking-echo reference for bench_call_speed: the least a program can
// do for a caller. It takes a line (a terminal device by path, in raw mode,
// or an inherited socket by descriptor), sends one byte at once, and then
// sends back every byte it receives, sleeping in a blocking read meanwhile.
//   bench_echo_reference /dev/pts/N | fd:N
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char **argv)
{
  if (argc != 2) {
    std::fprintf (stderr, "usage: bench_echo_reference /dev/pts/N | fd:N\n");
    return 2;
  }
  int fd;
  if (std::strncmp (argv[1], "fd:", 3) == 0) {
    fd = std::atoi (argv[1] + 3);
  } else {
    fd = ::open (argv[1], O_RDWR | O_NOCTTY);
    termios t;
    if (fd < 0 || ::tcgetattr (fd, &t) != 0)
      return 1;
    ::cfmakeraw (&t);
    ::tcsetattr (fd, TCSANOW, &t);
  }
  if (::write (fd, "R", 1) != 1)
    return 1;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read (fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return 0;
    if (::write (fd, buf, size_t (n)) != n)
      return 0;
  }
}
