// The process around the program: the environment, lines for the sysop on
// standard error, and the end of the process (output flushed, console
// restored, the last message shown).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/host/host.h"

namespace {

// True when a line for the sysop may go to standard error.
bool error_line_wanted ()
{
  return !console_shares_terminal (2) && !host_fd_is_callers_line (2);
}

}  // namespace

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
  if (!error_line_wanted ())
    return;
  std::string text = line + "\n";
  [[maybe_unused]] ssize_t n = ::write (2, text.data (), text.size ());
}

void host_exit (int code, const std::string &message)
{
  std::fflush (stdout);
  // The console's terminal as it was, before the console lets it go.
  bool to_error = !message.empty () && error_line_wanted ();
  console_end ();
  if (!message.empty ())
    console_show_message (message);
  if (to_error) {
    std::string line = message + "\n";
    [[maybe_unused]] ssize_t n = ::write (2, line.data (), line.size ());
  }
  std::fflush (nullptr);
  ::_exit (code & 0xff);
}
