// The console kept off the caller's line: when the caller's line turns out
// to be the console's terminal (or standard input or output while the
// console is only the default), the console is given up before anything is
// drawn on it or read from it, and why is kept for the call log.
#include "platform/host/console_terminal.h"
#include "platform/host/host.h"
#include "platform/host/line_connect.h"
#include "platform/host/terminal_identity.h"

namespace {

// Why the console was given up; empty while it was not.
std::string given_up;

void give_up (const std::string &why, bool tell, host_line_fds *same_terminal)
{
  console_give_up_terminal (same_terminal);
  given_up = why;
  if (tell)
    console_warn (why);
}

// False, with the console given up, when the caller's line is on the
// console's terminal, or on standard input or output while the console is
// only the default; true when the console may stay.
bool keep_for_line (const std::vector<terminal_identity> &line, host_line_fds *fds)
{
  if (!console_terminal_open ())
    return false;
  bool tell = !identity_among (line, identity_of_descriptor (2));
  if (identity_among (line, identity_of_descriptor (console_terminal_descriptor ()))) {
    give_up ("console " + console_terminal_device () + " is the caller's line; the local screen is not shown",
             tell, fds);
    return false;
  }
  if (!console_terminal_chosen ()
      && (identity_among (line, identity_of_descriptor (0)) || identity_among (line, identity_of_descriptor (1)))) {
    give_up ("console: standard input or output is the caller's line; the local screen is not shown", false,
             nullptr);
    return false;
  }
  return true;
}

}  // namespace

void console_guard_start ()
{
  for (int n = 1; n <= 9 && console_terminal_open (); n++) {
    std::string value;
    if (host_getenv ("ROLVAN_COM" + std::to_string (n), &value))
      keep_for_line (identities_of_setting (value), nullptr);
  }
}

void console_check_line (host_line_fds *line)
{
  if (line == nullptr
      || keep_for_line ({identity_of_descriptor (line->in_fd), identity_of_descriptor (line->out_fd)}, line))
    console_take_terminal ();
}

void console_guard_line (int com_port)
{
  if (com_port == 0 || keep_for_line (identities_of_setting (line_setting_for (com_port)), nullptr))
    console_take_terminal ();
}

std::string console_guard_note ()
{
  return given_up;
}

bool console_shares_terminal (int fd)
{
  int mine = console_terminal_fd ();
  terminal_identity other = identity_of_descriptor (fd);
  return mine >= 0 && other.device && other == identity_of_descriptor (mine);
}

bool host_fd_is_callers_line (int fd)
{
  terminal_identity id = identity_of_descriptor (fd);
  for (int n = 1; n <= 9; n++)
    if (identity_among (identities_of_setting (line_setting_for (n)), id))
      return true;
  return false;
}
