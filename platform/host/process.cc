// The process around the program: the environment, lines for the sysop on
// standard error, and the end of the process (output flushed, console
// restored, the last message shown).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/host.h"

bool host_getenv (const std::string &name, std::string *value)
{
  const char *v = std::getenv (name.c_str ());
  if (v == nullptr)
    return false;
  if (value != nullptr)
    *value = v;
  return true;
}

void host_write_error_line (const std::string &line)
{
  // The console's screen would be drawn over; it shows the line itself.
  if (console_shares_terminal (2))
    return;
  std::string text = line + "\n";
  [[maybe_unused]] ssize_t n = ::write (2, text.data (), text.size ());
}

void host_exit (int code, const std::string &message)
{
  std::fflush (stdout);
  console_end ();
  if (!message.empty () && !console_show_message (message)) {
    std::string line = message + "\n";
    [[maybe_unused]] ssize_t n = ::write (2, line.data (), line.size ());
  }
  std::fflush (nullptr);
  ::_exit (code & 0xff);
}
