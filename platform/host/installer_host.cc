// The host side of the installer's needs: chmod, realpath and getcwd, and
// the console's presence. DOS names are resolved as every file operation does.
#include "platform/installer_host.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_file.h"
#include "platform/host/host.h"
#include "platform/runtime.h"

namespace {

// The directory part of an absolute file name ("/" for a file in the root).
std::string directory_of (const std::string &path)
{
  std::string::size_type slash = path.rfind ('/');
  if (slash == std::string::npos || slash == 0)
    return "/";
  return path.substr (0, slash);
}

// A real path, or empty when it cannot be resolved.
std::string real_path (const std::string &path)
{
  char *resolved = realpath (path.c_str (), nullptr);
  if (resolved == nullptr)
    return "";
  std::string s = resolved;
  free (resolved);
  return s;
}

}  // namespace

int dos_set_executable (const std::string &dos_name)
{
  std::string host;
  int code = dos_resolve (dos_name, host);
  if (code != dos_ok)
    return code;
  if (chmod (host.c_str (), 0755) == 0)
    return dos_ok;
  switch (errno) {
    case ENOENT: return dos_file_not_found;
    case ENOTDIR: return dos_path_not_found;
    default: return dos_access_denied;
  }
}

std::string program_directory ()
{
  std::string name = param_str (0);
  std::string path;
  if (name.find ('/') != std::string::npos)
    path = real_path (name);
  if (path.empty ())
    path = real_path ("/proc/self/exe");
  if (path.empty ())
    return "";
  return directory_of (path);
}

std::string current_directory ()
{
  char buf[PATH_MAX];
  if (getcwd (buf, sizeof buf) == nullptr)
    return "";
  return buf;
}

bool console_keyboard_present ()
{
  return console_has_keyboard ();
}

void stop_with_message (int code, const std::string &message)
{
  host_exit (code, message);
}
