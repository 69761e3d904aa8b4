// The console kept off the caller's line, through the host's console.
#include "platform/console_guard.h"

#include "platform/host/host.h"

void console_guard_line (int com_port)
{
  console_line_settled (com_port);
}

std::string console_guard_note ()
{
  return console_given_up ();
}

bool console_guard_shown ()
{
  return console_shows_page ();
}
