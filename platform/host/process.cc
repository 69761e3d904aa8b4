// The process around the program: the environment, lines for the sysop on
// standard error, and the end of the process (output flushed, console
// restored, the last message shown).
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace {

// The descriptors open as the program started, in order.
bool descriptors_noted = false;
std::vector<int> inherited;

// The number of a /proc/self/fd entry, or -1.
int descriptor_number (const char *name)
{
  std::string text = name;
  if (text.empty () || text.size () > 9 || text.find_first_not_of ("0123456789") != std::string::npos)
    return -1;
  return std::stoi (text);
}

// True when a line for the sysop may go to standard error.
bool error_line_wanted ()
{
  return !console_shares_terminal (2) && !host_fd_is_callers_line (2);
}

}  // namespace

void host_note_inherited_descriptors ()
{
  descriptors_noted = true;
  inherited.clear ();
  DIR *dir = ::opendir ("/proc/self/fd");
  if (dir == nullptr) {
    // No /proc: the descriptors a process has at the most by default.
    for (int fd = 0; fd < 1024; fd++)
      if (::fcntl (fd, F_GETFD) >= 0)
        inherited.push_back (fd);
    return;
  }
  int own = ::dirfd (dir);
  while (const dirent *entry = ::readdir (dir)) {
    int fd = descriptor_number (entry->d_name);
    if (fd >= 0 && fd != own)
      inherited.push_back (fd);
  }
  ::closedir (dir);
  std::sort (inherited.begin (), inherited.end ());
}

bool host_descriptor_inherited (int fd)
{
  return !descriptors_noted || std::binary_search (inherited.begin (), inherited.end (), fd);
}

bool host_descriptor_open (int fd)
{
  return host_descriptor_inherited (fd) && ::fcntl (fd, F_GETFD) >= 0;
}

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
