// The installer's needs beyond the PC, over the host: the start script's
// mode, a file's mode, the program's and the current directory.
#include "platform/installer_host.h"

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

}  // namespace

int dos_set_executable (const std::string &dos_name)
{
  std::string host;
  int code = dos_resolve (dos_name, host);
  if (code != dos_ok)
    return code;
  return dos_error_of (host_set_executable (host));
}

int dos_file_mode (const std::string &dos_name, unsigned &mode)
{
  std::string host;
  int code = dos_resolve (dos_name, host);
  if (code != dos_ok)
    return code;
  return dos_error_of (host_file_mode (host, mode));
}

std::string program_directory ()
{
  std::string name = param_str (0);
  std::string path;
  if (name.find ('/') != std::string::npos)
    path = host_real_path (name);
  if (path.empty ())
    path = host_real_path ("/proc/self/exe");
  if (path.empty ())
    return "";
  return directory_of (path);
}

std::string current_directory ()
{
  return host_current_directory ();
}
