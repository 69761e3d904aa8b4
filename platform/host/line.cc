// The caller's lines COM 1-9: the buffers between the program and the
// descriptors, output batching, carrier, and the device thread. The device
// thread sleeps in one poll() on every line and a kick descriptor: it reads
// arriving bytes (through the telnet filter where the line speaks telnet),
// writes batched output at most 10 ms after its first byte, notices hang-ups,
// runs the serial hardware and wakes the program's wait_event. An idle line
// costs no wake-ups.
#include "platform/host/line.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/line_connect.h"
#include "platform/host/line_telnet.h"
#include "platform/host/line_options.h"

namespace {

constexpr int max_lines = 9;
constexpr size_t batch_bytes = 4096;    // written at once when this much is pending
constexpr uint64_t batch_delay_ms = 10;  // the longest a byte waits for its batch
constexpr size_t input_limit = 8192;    // beyond this, bytes wait in the descriptor
// The output buffer: on a serial device, where the speed is real, little
// more than a serial port's own buffer, so that discarding output (a
// caller's abort) takes effect at once; elsewhere a few screens.
constexpr size_t device_output_capacity = 512;
constexpr size_t output_capacity = 16384;

struct line_state {
  bool tried = false;
  bool open = false;
  std::string fault;  // why the line could not be opened
  host_line_fds fds;
  bool carrier = false;
  // The line is open with carrier: read without lines_lock, since the
  // serial hardware looks at the carrier on every register access.
  std::atomic<bool> live {false};
  // The input holds a byte: the serial hardware asks on every register
  // access whether one waits for its receiver.
  std::atomic<bool> has_input {false};
  bool dtr = true;
  std::deque<uint8_t> input;
  std::string output;
  uint64_t first_pending_ms = 0;
  uint64_t last_write_ms = 0;   // when the descriptor last took bytes
  bool output_blocked = false;  // the descriptor took no more: poll for room
  telnet_filter filter;
  long write_calls = 0;
};

// Guards every line; the serial hardware takes it after its own lock.
std::mutex lines_lock;
line_state *lines = new line_state[max_lines + 1];
std::atomic<int> kick_fd {-1};
std::atomic<const line_device *> device {nullptr};
std::atomic<bool> kicked {false};
// The batch timer: the device thread wakes when it expires, so that output
// the program queued goes out within batch_delay_ms even when the program
// does not wait for a key meanwhile; the program usually hands the batch
// over itself first, and nobody was woken for it.
std::atomic<int> timer_fd {-1};
std::atomic<bool> timer_armed {false};
thread_local bool on_device_thread = false;

// A batch began: the device thread's pass comes at the latest when its
// first byte is due (the device thread times its own batches).
void arm_batch_timer ()
{
  if (on_device_thread || timer_fd < 0 || timer_armed.exchange (true))
    return;
  itimerspec due {};
  due.it_value.tv_nsec = long (batch_delay_ms) * 1000000;
  ::timerfd_settime (timer_fd, 0, &due, nullptr);
}

// Every batch has gone: the timer is not needed (the program's thread).
void disarm_batch_timer ()
{
  if (!timer_armed.exchange (false))
    return;
  itimerspec off {};
  ::timerfd_settime (timer_fd, 0, &off, nullptr);
}

line_state *line_of (int n)
{
  if (n < 1 || n > max_lines || !lines[n].open)
    return nullptr;
  return &lines[n];
}

size_t capacity (const line_state &l)
{
  return l.fds.modem ? device_output_capacity : output_capacity;
}

// The line is gone: nothing more is read or written (lines_lock held).
void lose_carrier (line_state &l)
{
  if (!l.carrier)
    return;
  l.carrier = false;
  l.live = false;
  l.output.clear ();
  l.output_blocked = false;
}

// Hands the pending output to the descriptor, as far as it takes it.
// Returns true when something was written (lines_lock held).
bool write_out (line_state &l)
{
  bool wrote = false;
  while (!l.output.empty () && l.carrier) {
    ssize_t w;
    l.write_calls++;
    if (l.fds.is_socket)
      w = ::send (l.fds.out_fd, l.output.data (), l.output.size (),
                  MSG_NOSIGNAL | MSG_DONTWAIT);
    else
      w = ::write (l.fds.out_fd, l.output.data (), l.output.size ());
    if (w > 0) {
      l.output.erase (0, size_t (w));
      l.last_write_ms = host_monotonic_ms ();
      wrote = true;
      continue;
    }
    if (w < 0 && errno == EINTR)
      continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      l.output_blocked = true;
      return wrote;
    }
    lose_carrier (l);
  }
  l.output_blocked = false;
  if (l.output.empty ())
    l.first_pending_ms = 0;
  return wrote;
}

// How long a pseudo-terminal's reader is given after the last write: its
// other side cannot see what the reader has not taken.
constexpr uint64_t pty_reader_ms = 200;

// True for the slave side of a pseudo-terminal.
bool is_pty_slave (const struct stat &st)
{
  unsigned m = major (st.st_rdev);
  return S_ISCHR (st.st_mode) && ((m >= 136 && m <= 143) || m == 3);
}

// A far end that goes on taking bytes is waited for this long at most after
// the deadline; one that takes nothing, no longer than the deadline or this
// long after the last byte it took.
constexpr uint64_t far_end_cap_ms = 30000, far_end_stall_ms = 2000;

// Waits, until the deadline, for the far end of a line to take what the
// descriptor holds: a socket's send queue, a pipe's bytes, a serial device's
// output queue, or, on a pseudo-terminal, a while after the last write. A
// slow reader that still takes bytes (a loaded machine, one byte per read)
// moves the deadline on.
void wait_far_end (const line_state &l, uint64_t deadline)
{
  struct stat st;
  if (!l.carrier || ::fstat (l.fds.out_fd, &st) != 0)
    return;
  bool pty = is_pty_slave (st);
  unsigned long queue_request = S_ISSOCK (st.st_mode) ? SIOCOUTQ
                                : S_ISFIFO (st.st_mode) ? FIONREAD
                                : S_ISCHR (st.st_mode) && !pty ? TIOCOUTQ : 0;
  const uint64_t cap = deadline + far_end_cap_ms;
  int was_left = -1;
  for (;;) {
    uint64_t now = host_monotonic_ms ();
    if (now >= deadline)
      return;
    int left = 0;
    if (pty) {
      if (now >= l.last_write_ms + pty_reader_ms)
        return;
    } else if (queue_request == 0 || ::ioctl (l.fds.out_fd, queue_request, &left) != 0 || left <= 0) {
      return;
    }
    if (was_left >= 0 && left < was_left)
      deadline = std::min (cap, std::max (deadline, now + far_end_stall_ms));
    was_left = left;
    ::poll (nullptr, 0, 5);
  }
}

// Reads what has arrived; false when nothing new happened (lines_lock held).
bool read_in (line_state &l)
{
  bool news = false;
  uint8_t buf[4096];
  while (l.carrier && l.input.size () < input_limit) {
    ssize_t r = ::read (l.fds.in_fd, buf, sizeof buf);
    if (r > 0) {
      bool drained = size_t (r) < sizeof buf;
      if (l.fds.telnet) {
        std::string data, reply;
        l.filter.take (buf, int (r), data, reply);
        l.input.insert (l.input.end (), data.begin (), data.end ());
        l.has_input = !l.input.empty ();
        if (!reply.empty ()) {
          if (l.output.empty ()) {
            l.first_pending_ms = host_monotonic_ms ();
            arm_batch_timer ();
          }
          l.output += reply;
        }
      } else {
        l.input.insert (l.input.end (), buf, buf + r);
        l.has_input = true;
      }
      news = true;
      // A short read took everything there was; poll says when more comes.
      if (drained)
        break;
      continue;
    }
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      break;
    // End of input, or a hang-up (EIO from a pseudo-terminal whose other
    // side closed): the caller is gone.
    lose_carrier (l);
    news = true;
  }
  return news;
}

void device_thread ()
{
  on_device_thread = true;
  const line_device *entered = nullptr;
  std::vector<pollfd> fds;
  std::vector<int> owner;
  for (;;) {
    fds.clear ();
    owner.clear ();
    fds.push_back (pollfd {kick_fd, POLLIN, 0});
    owner.push_back (0);
    fds.push_back (pollfd {timer_fd, POLLIN, 0});
    owner.push_back (0);
    int timeout = -1;
    {
      std::lock_guard<std::mutex> hold (lines_lock);
      uint64_t now = host_monotonic_ms ();
      for (int n = 1; n <= max_lines; n++) {
        line_state &l = lines[n];
        if (!l.open || !l.carrier)
          continue;
        short in_events = l.input.size () < input_limit ? POLLIN : 0;
        short out_events = l.output_blocked ? POLLOUT : 0;
        if (l.fds.in_fd == l.fds.out_fd) {
          fds.push_back (pollfd {l.fds.in_fd, short (in_events | out_events), 0});
          owner.push_back (n);
        } else {
          fds.push_back (pollfd {l.fds.in_fd, in_events, 0});
          owner.push_back (n);
          fds.push_back (pollfd {l.fds.out_fd, out_events, 0});
          owner.push_back (n);
        }
        if (!l.output.empty () && !l.output_blocked) {
          uint64_t due = l.first_pending_ms + batch_delay_ms;
          int wait = due > now ? int (due - now) : 0;
          if (timeout < 0 || wait < timeout)
            timeout = wait;
        }
      }
    }
    int ready = ::poll (fds.data (), fds.size (), timeout);
    if (ready < 0 && errno != EINTR)
      ready = 0;
    bool news = false;
    // Reset after reading: a kick that comes later writes the descriptor
    // again, and one that came before is seen by what follows.
    if (fds[0].revents & POLLIN) {
      uint64_t v;
      [[maybe_unused]] ssize_t r = ::read (kick_fd, &v, sizeof v);
    }
    kicked.store (false);
    // The timer has run out: this pass writes what is due, and a batch
    // begun from now on sets it again.
    if (fds[1].revents & POLLIN) {
      uint64_t v;
      [[maybe_unused]] ssize_t r = ::read (timer_fd, &v, sizeof v);
      timer_armed.store (false);
    }
    {
      std::lock_guard<std::mutex> hold (lines_lock);
      for (size_t i = 2; i < fds.size (); i++) {
        line_state &l = lines[owner[i]];
        short ev = fds[i].revents;
        if (ev == 0 || !l.open)
          continue;
        if ((ev & (POLLIN | POLLHUP | POLLERR)) && fds[i].fd == l.fds.in_fd)
          news |= read_in (l);
        // Hung up with nothing more to read, or a descriptor gone: no caller.
        if ((ev & (POLLHUP | POLLERR | POLLNVAL)) && fds[i].fd == l.fds.in_fd
            && l.carrier) {
          lose_carrier (l);
          news = true;
        }
        if ((ev & POLLOUT) && fds[i].fd == l.fds.out_fd)
          news |= write_out (l);
        if ((ev & (POLLHUP | POLLERR | POLLNVAL)) && fds[i].fd == l.fds.out_fd
            && l.fds.out_fd != l.fds.in_fd && l.carrier) {
          lose_carrier (l);
          news = true;
        }
      }
      uint64_t now = host_monotonic_ms ();
      for (int n = 1; n <= max_lines; n++) {
        line_state &l = lines[n];
        if (l.open && !l.output.empty () && !l.output_blocked
            && now >= l.first_pending_ms + batch_delay_ms) {
          bool was_full = l.output.size () >= capacity (l);
          write_out (l);
          news |= was_full;
        }
      }
    }
    if (const line_device *dev = device.load ()) {
      if (entered != dev) {
        entered = dev;
        dev->enter ();
      }
      news |= dev->tick ();
    }
    if (news)
      idle_wake ();
  }
}

// A terminal device with modem lines: sleeps in the driver until DCD changes.
void modem_watch (int n, int fd)
{
  for (;;) {
    if (::ioctl (fd, TIOCMIWAIT, TIOCM_CD) != 0 && errno != EINTR)
      return;  // the driver cannot wait: carrier is read when asked
    bool dcd = line_tty_dcd (fd);
    {
      std::lock_guard<std::mutex> hold (lines_lock);
      if (!dcd)
        lose_carrier (lines[n]);
    }
    line_kick ();
    idle_wake ();
    if (!dcd)
      return;
  }
}

// The program's sleep also reads the lines the serial hardware does not
// feed (the FOSSIL driver's): a key wakes the program itself, not the device
// thread first and the program after it.
int waiting_descriptors (int *fds, int max)
{
  if (device.load () != nullptr)
    return 0;
  int count = 0;
  std::lock_guard<std::mutex> hold (lines_lock);
  for (int n = 1; n <= max_lines && count < max; n++) {
    const line_state &l = lines[n];
    if (l.open && l.carrier && l.input.size () < input_limit)
      fds[count++] = l.fds.in_fd;
  }
  return count;
}

// As the device thread takes it: what has arrived, and a hang-up with
// nothing more to read ends the carrier.
void descriptor_ready (int fd, bool hung_up)
{
  std::lock_guard<std::mutex> hold (lines_lock);
  for (int n = 1; n <= max_lines; n++) {
    line_state &l = lines[n];
    if (!l.open || !l.carrier || l.fds.in_fd != fd)
      continue;
    read_in (l);
    if (hung_up && l.carrier)
      lose_carrier (l);
  }
}

const idle_source line_source {waiting_descriptors, descriptor_ready};

// Before the program sleeps: every line's batch goes out, except where the
// device is still feeding the line (it waits for room, not for a key); the
// batch timer covers those.
void flush_hook ()
{
  const line_device *dev = device.load ();
  bool all_sent = true;
  for (int n = 1; n <= max_lines; n++) {
    // The device's lock comes before the lines'.
    bool feeding = dev != nullptr && dev->feeding (n);
    std::lock_guard<std::mutex> hold (lines_lock);
    line_state &l = lines[n];
    if (!l.open || l.output.empty ())
      continue;
    if (!l.output_blocked && !feeding) {
      write_out (l);
      if (l.output_blocked)
        line_kick ();
    }
    all_sent = all_sent && l.output.empty ();
  }
  if (all_sent)
    disarm_batch_timer ();
}

// Starts the device thread once (a registered device runs on it even when
// its line could not be opened).
void device_thread_start ()
{
  static std::once_flag once;
  std::call_once (once, [] {
    kick_fd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    timer_fd = ::timerfd_create (CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    idle_add_flush_hook (flush_hook);
    idle_add_source (&line_source);
    std::atexit (line_close_all);
    std::thread (device_thread).detach ();
  });
}

}  // namespace

void line_device_start (const line_device &dev)
{
  device_thread_start ();
  if (device.exchange (&dev) != &dev)
    line_kick ();
}

void line_kick ()
{
  if (kick_fd < 0 || kicked.exchange (true))
    return;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t w = ::write (kick_fd, &one, sizeof one);
}

std::string line_setting_for (int n)
{
  std::string setting;
  if (!line_setting (n, setting)
      && !host_getenv ("ROLVAN_COM" + std::to_string (n), &setting))
    setting = "/dev/ttyS" + std::to_string (n - 1);
  return setting;
}

bool line_open (int n)
{
  if (n < 1 || n > max_lines)
    return false;
  std::unique_lock<std::mutex> hold (lines_lock);
  line_state &l = lines[n];
  if (l.tried)
    return l.open;
  l.tried = true;
  std::string setting = line_setting_for (n);
  // Connecting may wait for a caller: the other lines go on meanwhile.
  hold.unlock ();
  host_line_fds fds;
  bool ok = line_connect (n, setting, fds);
  // The console learns the caller's line before it draws or reads a key.
  if (ok)
    console_check_line (&fds);
  hold.lock ();
  if (!ok) {
    l.fault = setting + ": " + line_connect_failure ();
    return false;
  }
  l.fds = fds;
  l.open = true;
  l.carrier = true;
  // A caller accepted on a listening port is greeted in telnet first.
  if (line_parse_setting (setting).kind == line_kind::listen) {
    l.output = telnet_greeting ();
    l.first_pending_ms = host_monotonic_ms ();
  }
  // The door's request for the client's window goes before its first byte.
  if (fds.telnet && line_ask_window (n)) {
    if (l.output.empty ())
      l.first_pending_ms = host_monotonic_ms ();
    l.filter.ask_window (l.output);
  }
  device_thread_start ();
  if (fds.modem) {
    l.carrier = line_tty_dcd (fds.in_fd);
    std::thread (modem_watch, n, fds.in_fd).detach ();
  }
  l.live = l.carrier;
  hold.unlock ();
  line_kick ();
  return true;
}

std::string line_open_fault (int n)
{
  if (n < 1 || n > max_lines)
    return "COM" + std::to_string (n) + " is no port (COM1-COM9)";
  if (line_open (n))
    return "";
  std::lock_guard<std::mutex> hold (lines_lock);
  return lines[n].fault;
}

int line_read (int n)
{
  if (n < 1 || n > max_lines || !lines[n].has_input.load ())
    return -1;
  std::lock_guard<std::mutex> hold (lines_lock);
  line_state *l = line_of (n);
  if (l == nullptr || l->input.empty ())
    return -1;
  uint8_t b = l->input.front ();
  l->input.pop_front ();
  l->has_input = !l->input.empty ();
  // Room again: the device thread reads the descriptor once more.
  if (l->input.size () == input_limit - 1)
    line_kick ();
  return b;
}

bool line_data_ready (int n)
{
  return n >= 1 && n <= max_lines && lines[n].has_input.load ();
}

void line_purge_input (int n)
{
  std::lock_guard<std::mutex> hold (lines_lock);
  if (line_state *l = line_of (n)) {
    bool was_full = l->input.size () >= input_limit;
    l->input.clear ();
    l->has_input = false;
    if (was_full)
      line_kick ();
  }
}

bool line_write (int n, uint8_t byte)
{
  return line_write_block (n, &byte, 1) == 1;
}

int line_write_block (int n, const uint8_t *bytes, int count)
{
  std::lock_guard<std::mutex> hold (lines_lock);
  line_state *l = line_of (n);
  if (l == nullptr || !l->carrier || hangup_signal_received ())
    return count;
  size_t limit = capacity (*l);
  int taken = 0;
  while (taken < count) {
    if (l->output.size () >= limit && !l->output_blocked)
      write_out (*l);
    if (!l->carrier)
      return count;
    if (l->output.size () >= limit) {
      if (l->output_blocked)
        line_kick ();
      break;
    }
    bool first = l->output.empty ();
    // A batch goes to the descriptor as soon as it is complete; while the
    // descriptor takes nothing, bytes wait up to the buffer's capacity.
    if (line_output_plain (n, l->fds.telnet)) {
      size_t end = l->output_blocked ? limit : std::min (limit, batch_bytes);
      if (l->output.size () < end) {
        size_t run = std::min (size_t (count - taken), end - l->output.size ());
        l->output.append (reinterpret_cast<const char *> (bytes + taken), run);
        taken += int (run);
      }
    } else {
      while (taken < count && l->output.size () < limit
             && (l->output.size () < batch_bytes || l->output_blocked))
        line_output_append (n, bytes[taken++], l->fds.telnet, l->output);
    }
    if (first) {
      l->first_pending_ms = host_monotonic_ms ();
      arm_batch_timer ();
    }
    if (l->output.size () >= batch_bytes && !l->output_blocked) {
      write_out (*l);
      if (l->output_blocked)
        line_kick ();
    }
  }
  return taken;
}

int line_output_pending (int n)
{
  std::lock_guard<std::mutex> hold (lines_lock);
  line_state *l = line_of (n);
  return l == nullptr ? 0 : int (l->output.size ());
}

void line_purge_output (int n)
{
  std::lock_guard<std::mutex> hold (lines_lock);
  if (line_state *l = line_of (n)) {
    l->output.clear ();
    l->first_pending_ms = 0;
    // What the device has not sent yet goes too.
    if (l->fds.tty)
      ::tcflush (l->fds.out_fd, TCOFLUSH);
  }
}

void line_flush_all ()
{
  std::lock_guard<std::mutex> hold (lines_lock);
  for (int n = 1; n <= max_lines; n++) {
    line_state &l = lines[n];
    if (l.open && !l.output.empty () && !l.output_blocked) {
      write_out (l);
      if (l.output_blocked)
        line_kick ();
    }
  }
}

void line_tell_callers (const std::string &text)
{
  bool told = false;
  for (int n = 1; n <= max_lines; n++) {
    {
      std::lock_guard<std::mutex> hold (lines_lock);
      if (line_of (n) == nullptr)
        continue;
    }
    line_write_block (n, reinterpret_cast<const uint8_t *> (text.data ()), int (text.size ()));
    told = true;
  }
  if (!told && host_fd_is_callers_line (1)) {
    [[maybe_unused]] ssize_t w = ::write (1, text.data (), text.size ());
  }
}

void line_close_all ()
{
  std::lock_guard<std::mutex> hold (lines_lock);
  uint64_t deadline = host_monotonic_ms () + 2000;
  for (int n = 1; n <= max_lines; n++) {
    line_state &l = lines[n];
    if (!l.open)
      continue;
    write_out (l);
    while (!l.output.empty () && l.carrier && host_monotonic_ms () < deadline) {
      pollfd p {l.fds.out_fd, POLLOUT, 0};
      ::poll (&p, 1, int (deadline - host_monotonic_ms ()));
      write_out (l);
    }
    // A BBS that stops reading when the door ends still gets the farewell.
    if (l.last_write_ms != 0)
      wait_far_end (l, deadline);
    // A serial device may take long to drain at its speed: its modes change
    // at once, the rest after what is queued has gone out.
    if (l.fds.restore_termios)
      ::tcsetattr (l.fds.in_fd, l.fds.modem ? TCSANOW : TCSADRAIN, &l.fds.saved);
    if (l.fds.saved_in_flags >= 0)
      ::fcntl (l.fds.in_fd, F_SETFL, l.fds.saved_in_flags);
    if (l.fds.saved_out_flags >= 0)
      ::fcntl (l.fds.out_fd, F_SETFL, l.fds.saved_out_flags);
    l.fds.restore_termios = false;
    l.fds.saved_in_flags = l.fds.saved_out_flags = -1;
    // Blocking again: the device thread must not read or write it now.
    l.open = false;
    l.live = false;
    l.has_input = false;
  }
}

bool line_carrier (int n)
{
  if (hangup_signal_received () || n < 1 || n > max_lines)
    return false;
  return lines[n].live.load ();
}

telnet_window line_telnet_window (int n)
{
  std::lock_guard<std::mutex> hold (lines_lock);
  line_state *l = line_of (n);
  if (l == nullptr || !l->fds.telnet)
    return {};
  return l->filter.window ();
}

line_status line_status_of (int n)
{
  line_status s;
  std::lock_guard<std::mutex> hold (lines_lock);
  line_state *l = line_of (n);
  if (l == nullptr)
    return s;
  s.data_ready = !l->input.empty ();
  s.output_full = l->carrier && l->output.size () >= capacity (*l);
  s.output_empty = l->output.empty ();
  s.carrier = l->carrier && !hangup_signal_received ();
  return s;
}

void line_set_speed (int n, uint32_t baud)
{
  std::lock_guard<std::mutex> hold (lines_lock);
  line_state *l = line_of (n);
  if (l != nullptr && l->fds.tty && baud > 0)
    line_tty_speed (l->fds.out_fd, baud);
}

void line_set_format (int n, int data_bits, char parity, int stop_bits)
{
  std::lock_guard<std::mutex> hold (lines_lock);
  line_state *l = line_of (n);
  if (l != nullptr && l->fds.tty)
    line_tty_format (l->fds.out_fd, data_bits, parity, stop_bits);
}

void line_set_dtr (int n, bool on)
{
  std::lock_guard<std::mutex> hold (lines_lock);
  line_state *l = line_of (n);
  if (l == nullptr || !l->fds.modem || l->dtr == on)
    return;
  l->dtr = on;
  line_tty_dtr (l->fds.out_fd, on);
}

long line_write_calls (int n)
{
  std::lock_guard<std::mutex> hold (lines_lock);
  line_state *l = line_of (n);
  return l == nullptr ? 0 : l->write_calls;
}
