// The line settings' text forms, read in one place; the door runtime's
// choices for a caller's line: a setting per COM port in place of
// ROLVAN_COM<n>, the output form (UTF-8 of code page 437, the clear after a
// form feed), the telnet line's window-size request, the socket check of a handed-over descriptor.
#include "platform/host/line_options.h"

#include <sys/socket.h>

#include <atomic>
#include <mutex>

#include "platform/host/cp437.h"
#include "platform/host/line_telnet.h"

namespace {

constexpr int max_lines = 9;

std::mutex settings_lock;
std::string settings[max_lines + 1];
std::atomic<bool> utf8_on[max_lines + 1];
std::atomic<bool> form_feed_clear_on[max_lines + 1];
std::atomic<bool> ask_window_on[max_lines + 1];

constexpr uint8_t form_feed = 12;
constexpr const char clear_and_home[] = "\x1b[2J\x1b[H";

bool valid (int n)
{
  return n >= 1 && n <= max_lines;
}

// A whole decimal number of at most nine digits, or -1.
long whole_number (const std::string &text)
{
  if (text.empty () || text.size () > 9 || text.find_first_not_of ("0123456789") != std::string::npos)
    return -1;
  return std::stol (text);
}

}  // namespace

line_form line_parse_setting (const std::string &setting)
{
  line_form form;
  std::string value = setting;
  const std::string telnet = ",telnet";
  if (value.size () >= telnet.size () && value.compare (value.size () - telnet.size (), telnet.size (), telnet) == 0) {
    form.telnet = true;
    value.erase (value.size () - telnet.size ());
  }
  if (value.empty ()) {
    form.fault = "no line given";
  } else if (value == "stdio") {
    form.kind = line_kind::stdio;
  } else if (value.rfind ("fd:", 0) == 0) {
    form.kind = line_kind::descriptor;
    form.number = whole_number (value.substr (3));
    if (form.number < 0)
      form.fault = "not a descriptor number";
  } else if (value.rfind ("listen:", 0) == 0) {
    form.kind = line_kind::listen;
    form.number = whole_number (value.substr (7));
    if (form.number < 0 || form.number > 65535)
      form.fault = "not a port number";
  } else {
    form.kind = line_kind::device;
    form.device = value;
  }
  return form;
}

// Sets or removes COM n's line setting.
void line_set_setting (int n, const std::string &setting)
{
  if (!valid (n))
    return;
  std::lock_guard<std::mutex> hold (settings_lock);
  settings[n] = setting;
}

// The fd:N,telnet form of an inherited socket.
std::string line_telnet_handle_setting (long fd)
{
  return "fd:" + std::to_string (fd) + ",telnet";
}

// COM n's line setting, when one was given.
bool line_setting (int n, std::string &setting)
{
  if (!valid (n))
    return false;
  std::lock_guard<std::mutex> hold (settings_lock);
  if (settings[n].empty ())
    return false;
  setting = settings[n];
  return true;
}

// Switches the UTF-8 translation of COM n's output.
void line_set_utf8 (int n, bool on)
{
  if (valid (n))
    utf8_on[n].store (on);
}

// True when COM n's output is translated to UTF-8.
bool line_utf8 (int n)
{
  return valid (n) && utf8_on[n].load ();
}

// Switches the clear after each form feed on COM n.
void line_set_form_feed_clear (int n, bool on)
{
  if (valid (n))
    form_feed_clear_on[n].store (on);
}

// True when each form feed on COM n is followed by a clear.
bool line_form_feed_clear (int n)
{
  return valid (n) && form_feed_clear_on[n].load ();
}

// Switches the window-size request of COM n's telnet line.
void line_set_ask_window (int n, bool on)
{
  if (valid (n))
    ask_window_on[n].store (on);
}

// True when COM n's telnet line asks for the client's window size.
bool line_ask_window (int n)
{
  return valid (n) && ask_window_on[n].load ();
}

// One byte of COM n's output in its terminal's form.
void line_output_append (int n, uint8_t byte, bool telnet, std::string &out)
{
  if (line_utf8 (n)) {
    line_utf8_append (byte, out);  // UTF-8 never holds a 255
    return;
  }
  if (telnet)
    telnet_escape (byte, out);
  else
    out.push_back (char (byte));
  if (byte == form_feed && line_form_feed_clear (n))
    out += clear_and_home;
}

bool line_output_plain (int n, bool telnet)
{
  return !telnet && !line_utf8 (n) && !line_form_feed_clear (n);
}

// Appends one code page 437 byte in UTF-8.
void line_utf8_append (uint8_t byte, std::string &out)
{
  switch (byte) {
  case 0: case 7: case 8: case 9: case 10: case 13: case 27:
    out.push_back (char (byte));
    return;
  case form_feed:
    out += clear_and_home;
    return;
  default:
    break;
  }
  if (byte >= 0x20 && byte < 0x7f)
    out.push_back (char (byte));
  else
    cp437_append_utf8 (byte, out);
}

// True when fd is an open stream socket.
bool line_handle_is_socket (long fd)
{
  if (fd < 0 || fd > 1 << 20)
    return false;
  int type = 0;
  socklen_t len = sizeof type;
  return ::getsockopt (int (fd), SOL_SOCKET, SO_TYPE, &type, &len) == 0
         && type == SOCK_STREAM;
}
