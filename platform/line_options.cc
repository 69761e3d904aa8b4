// The door runtime's choices for a caller's line, kept by the host's lines
// and read back in its words.
#include "platform/line_options.h"

#include "platform/host/host.h"
#include "platform/host/line.h"
#include "platform/host/line_connect.h"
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

com_line_look com_look_at_line (int n, const std::string &given)
{
  com_line_look look;
  const std::string port = "COM" + std::to_string (n);
  if (n < 1 || n > 9) {
    look.fault = port + " is no port (COM1-COM9)";
    return look;
  }
  const std::string variable = "ROLVAN_COM" + std::to_string (n);
  look.set = !given.empty () || host_getenv (variable, nullptr);
  const std::string setting = given.empty () ? line_setting_for (n) : given;
  const std::string named = !given.empty () ? "LINE " + setting
                            : look.set      ? variable + "=" + setting
                                            : variable + " is not set, and its default " + setting;
  const line_form form = line_parse_setting (setting);
  const std::string telnet = form.telnet ? ", speaking telnet" : "";
  std::string fault = form.fault;
  switch (form.kind) {
  case line_kind::device:
    if (fault.empty ())
      fault = host_character_device_fault (form.device);
    look.what = port + ": " + form.device + telnet;
    break;
  case line_kind::descriptor:
    if (fault.empty () && !host_descriptor_open (int (form.number)))
      fault = "descriptor " + std::to_string (form.number) + " is not open (the BBS must pass it to the door)";
    look.what = port + ": descriptor " + std::to_string (form.number) + telnet
                + ", open now (the BBS must pass it to the door)";
    break;
  case line_kind::listen:
    look.what = port + ": the first caller on loopback port " + std::to_string (form.number) + ", speaking telnet";
    break;
  case line_kind::stdio:
    look.what = port + ": standard input and output" + telnet;
    break;
  case line_kind::none:
    break;
  }
  if (!fault.empty ())
    look.fault = named + ": " + fault;
  return look;
}
