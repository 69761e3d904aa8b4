// Connecting a caller's line by its setting: a terminal device in raw mode,
// stdio, an inherited socket (fd:N), or the first caller accepted on a
// loopback port (listen:PORT). Every descriptor opened here is close-on-exec;
// nothing here waits except listen:PORT for its caller, which a stop signal
// ends.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/host/line.h"
#include "platform/host/line_connect.h"
#include "platform/host/line_options.h"

namespace {

// Where waiting for a caller is shown on the local screen.
void (*notice) (const std::string &text) = nullptr;

// Why the latest connection failed, in the system's words.
std::string failure;

// Fails a connection with errno's words.
bool fail ()
{
  failure = std::strerror (errno);
  return false;
}

// Fails a connection with the reason.
bool fail (const std::string &why)
{
  failure = why;
  return false;
}

bool make_nonblocking (int fd, int &saved)
{
  int flags = ::fcntl (fd, F_GETFL);
  if (flags < 0)
    return false;
  saved = flags;
  return ::fcntl (fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool is_socket (int fd)
{
  int type = 0;
  socklen_t len = sizeof type;
  return ::getsockopt (fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0;
}

// A TCP line sends each batch at once: Nagle's algorithm would hold a small
// write (a key's echo, a frame of a spin) until the caller's side has
// acknowledged the one before.
void send_without_delay (int fd)
{
  int protocol = 0;
  socklen_t len = sizeof protocol;
  if (::getsockopt (fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &len) == 0 && protocol == IPPROTO_TCP) {
    int on = 1;
    ::setsockopt (fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
}

// Raw mode: bytes pass unchanged both ways, no echo, no signals.
bool make_raw (int fd, host_line_fds &fds, bool device)
{
  termios t {};
  if (::tcgetattr (fd, &t) != 0)
    return false;
  fds.saved = t;
  fds.restore_termios = true;
  ::cfmakeraw (&t);
  t.c_cflag |= CREAD;
  if (device) {
    // Carrier matters on a modem line, and closing must not hang up: the BBS
    // keeps the caller after the door.
    t.c_cflag &= ~(CLOCAL | HUPCL);
  }
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return ::tcsetattr (fd, TCSANOW, &t) == 0;
}

bool connect_device (const std::string &path, host_line_fds &fds)
{
  int fd = ::open (path.c_str (), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return fail ();
  if (!::isatty (fd) || !make_raw (fd, fds, true)) {
    ::close (fd);
    return fail ("Not a terminal");
  }
  int lines = 0;
  fds.in_fd = fds.out_fd = fd;
  fds.tty = true;
  // A pseudo-terminal has no modem lines; its carrier is its other side.
  fds.modem = ::ioctl (fd, TIOCMGET, &lines) == 0;
  return true;
}

bool connect_stdio (host_line_fds &fds)
{
  if (::fcntl (0, F_GETFL) < 0 || ::fcntl (1, F_GETFL) < 0)
    return fail ("standard input or output is closed");
  if (::isatty (0) && !make_raw (0, fds, false))
    return fail ();
  fds.in_fd = 0;
  fds.out_fd = 1;
  fds.is_socket = is_socket (1);
  make_nonblocking (0, fds.saved_in_flags);
  make_nonblocking (1, fds.saved_out_flags);
  return true;
}

// A descriptor the program inherited: one it opened itself (the self-pipe,
// a lock) is never the caller's line.
bool connect_fd (long fd, host_line_fds &fds)
{
  if (!host_descriptor_inherited (int (fd)))
    return fail ("descriptor " + std::to_string (fd) + " was not open when the door started");
  if (::fcntl (int (fd), F_GETFL) < 0)
    return fail ();
  ::fcntl (int (fd), F_SETFD, FD_CLOEXEC);
  fds.in_fd = fds.out_fd = int (fd);
  fds.is_socket = is_socket (int (fd));
  make_nonblocking (int (fd), fds.saved_in_flags);
  return true;
}

// Waits for the first caller on 127.0.0.1:port, showing the port locally
// and on standard error.
bool connect_listen (long port, host_line_fds &fds)
{
  int lfd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (lfd < 0)
    return fail ();
  int on = 1;
  ::setsockopt (lfd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr {};
  addr.sin_family = AF_INET;
  addr.sin_port = htons (uint16_t (port));
  addr.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind (lfd, reinterpret_cast<sockaddr *> (&addr), sizeof addr) != 0
      || ::listen (lfd, 1) != 0
      || ::getsockname (lfd, reinterpret_cast<sockaddr *> (&addr), &len) != 0) {
    fail ();
    ::close (lfd);
    return false;
  }
  // The caller comes on a socket: the console can be shown meanwhile.
  console_check_line (nullptr);
  std::string waiting = "Waiting for a caller on port " + std::to_string (ntohs (addr.sin_port));
  if (notice != nullptr)
    notice (waiting + "\r\n");
  console_flush ();
  host_write_error_line ("rolvan: " + waiting);

  int fd = -1;
  while (fd < 0) {
    pollfd p[2] = {{lfd, POLLIN, 0}, {signals_wake_fd (), POLLIN, 0}};
    int nfds = p[1].fd >= 0 ? 2 : 1;
    if (::poll (p, nfds, -1) < 0 && errno != EINTR)
      break;
    if (nfds == 2 && (p[1].revents & POLLIN))
      signals_drain ();
    if (signals_stop_received () || hangup_signal_received ())
      break;
    if (p[0].revents & POLLIN)
      fd = ::accept4 (lfd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  }
  ::close (lfd);
  if (fd < 0)
    return fail ("no caller came");
  fds.in_fd = fds.out_fd = fd;
  fds.is_socket = true;
  fds.telnet = true;
  return true;
}

}  // namespace

std::string line_connect_failure ()
{
  return failure;
}

void line_set_notice (void (*show) (const std::string &text))
{
  notice = show;
}

bool line_connect (int n, const std::string &setting, host_line_fds &fds)
{
  (void) n;
  // A failed write is a lost carrier, not the end of the program.
  struct sigaction old {};
  if (::sigaction (SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
    ::signal (SIGPIPE, SIG_IGN);

  line_form form = line_parse_setting (setting);
  bool ok = false;
  if (!form.fault.empty ())
    ok = fail (form.fault);
  else if (form.kind == line_kind::stdio)
    ok = connect_stdio (fds);
  else if (form.kind == line_kind::descriptor)
    ok = connect_fd (form.number, fds);
  else if (form.kind == line_kind::listen)
    ok = connect_listen (form.number, fds);
  else if (form.kind == line_kind::device)
    ok = connect_device (form.device, fds);
  if (ok && form.telnet)
    fds.telnet = true;
  if (ok && fds.is_socket)
    send_without_delay (fds.out_fd);
  return ok;
}

void line_tty_speed (int fd, uint32_t baud)
{
  static const struct {
    uint32_t baud;
    speed_t code;
  } speeds[] = {{50, B50},       {75, B75},       {110, B110},     {134, B134},
                {150, B150},     {200, B200},     {300, B300},     {600, B600},
                {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},
                {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600},
                {115200, B115200}};
  speed_t code = B115200;
  uint32_t best = ~0u;
  for (auto &s : speeds) {
    uint32_t d = s.baud > baud ? s.baud - baud : baud - s.baud;
    if (d < best) {
      best = d;
      code = s.code;
    }
  }
  termios t {};
  if (::tcgetattr (fd, &t) != 0)
    return;
  ::cfsetispeed (&t, code);
  ::cfsetospeed (&t, code);
  ::tcsetattr (fd, TCSANOW, &t);
}

void line_tty_format (int fd, int data_bits, char parity, int stop_bits)
{
  termios t {};
  if (::tcgetattr (fd, &t) != 0)
    return;
  static const tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  t.c_cflag |= sizes[data_bits >= 5 && data_bits <= 8 ? data_bits - 5 : 3];
  switch (parity) {
  case 'E':
    t.c_cflag |= PARENB;
    break;
  case 'O':
    t.c_cflag |= PARENB | PARODD;
    break;
  case 'M':
    t.c_cflag |= PARENB | PARODD | CMSPAR;
    break;
  case 'S':
    t.c_cflag |= PARENB | CMSPAR;
    break;
  default:
    break;
  }
  if (stop_bits == 2)
    t.c_cflag |= CSTOPB;
  ::tcsetattr (fd, TCSANOW, &t);
}

void line_tty_dtr (int fd, bool on)
{
  int bits = TIOCM_DTR;
  ::ioctl (fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

bool line_tty_dcd (int fd)
{
  int lines = 0;
  if (::ioctl (fd, TIOCMGET, &lines) != 0)
    return false;
  return lines & TIOCM_CD;
}
