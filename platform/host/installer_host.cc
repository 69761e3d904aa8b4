// The host side of the installer's needs: chmod, stat, realpath and getcwd.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/host.h"

host_error host_set_executable (const std::string &path)
{
  return chmod (path.c_str (), 0755) == 0 ? host_error::none : host_error_of (errno, false);
}

host_error host_file_mode (const std::string &path, unsigned &mode)
{
  struct stat st;
  if (stat (path.c_str (), &st) != 0)
    return host_error_of (errno, false);
  mode = st.st_mode & 07777;
  return host_error::none;
}

std::string host_real_path (const std::string &path)
{
  char *resolved = realpath (path.c_str (), nullptr);
  if (resolved == nullptr)
    return "";
  std::string s = resolved;
  free (resolved);
  return s;
}

std::string host_current_directory ()
{
  char buf[PATH_MAX];
  if (getcwd (buf, sizeof buf) == nullptr)
    return "";
  return buf;
}
