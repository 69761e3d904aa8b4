// The door runtime's choices for a caller's line, kept by the host's lines
// and read back in its words.
#include "platform/line_options.h"

#include "platform/host/host.h"
#include "platform/host/line.h"
#include "platform/host/line_options.h"

std::string com_line_for_telnet_handle (long handle)
{
  return line_telnet_handle_setting (handle);
}

void com_use_line (int n, const std::string &setting)
{
  line_set_setting (n, setting);
}

std::string com_given_line (int n)
{
  std::string setting;
  return line_setting (n, setting) ? setting : "";
}

void com_send_utf8 (int n, bool on)
{
  line_set_utf8 (n, on);
}

bool com_sends_utf8 (int n)
{
  return line_utf8 (n);
}

void com_clear_after_form_feed (int n, bool on)
{
  line_set_form_feed_clear (n, on);
}

bool com_clears_after_form_feed (int n)
{
  return line_form_feed_clear (n);
}

void com_ask_window_size (int n, bool on)
{
  line_set_ask_window (n, on);
}

com_window com_reported_window (int n)
{
  telnet_window w = line_telnet_window (n);
  return {w.asked, w.answered, w.cols, w.rows};
}

bool com_handle_is_socket (long handle)
{
  return line_handle_is_socket (handle);
}

std::string com_line_fault (int n)
{
  std::string fault = line_open_fault (n);
  std::string given;
  if (fault.empty () || line_setting (n, given))
    return fault;
  std::string variable = "ROLVAN_COM" + std::to_string (n);
  if (host_getenv (variable, nullptr))
    return variable + "=" + fault;
  return variable + " is not set, and its default " + fault;
}
