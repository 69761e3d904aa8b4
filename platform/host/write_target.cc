// The one rule for every file the programs write or make: the name itself
// when it is a regular file or nothing yet; through a symbolic link only when
// the link leads to a regular file in the link's own directory (nodes that
// share one file through links), which is then written and the link stays.
// Any other link (out of the directory, dangling, a chain that leaves it), a
// device, a pipe, a socket or a directory is refused. Also the owner a file
// made as root takes.
#include "platform/host/write_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/host/host.h"

namespace {

// The resolved absolute form of a path; empty when it cannot be resolved.
std::string resolved (const std::string &path)
{
  std::string out;
  if (char *real = ::realpath (path.c_str (), nullptr)) {
    out = real;
    std::free (real);
  }
  return out;
}

}  // namespace

std::string host_dir_of (const std::string &path)
{
  std::size_t slash = path.rfind ('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr (0, slash);
}

std::string host_base_of (const std::string &path)
{
  std::size_t slash = path.rfind ('/');
  return slash == std::string::npos ? path : path.substr (slash + 1);
}

host_error host_write_target (const std::string &path, std::string &target)
{
  target.clear ();
  struct stat st;
  if (::lstat (path.c_str (), &st) != 0) {
    if (errno != ENOENT)
      return host_error_of (errno, true);
    target = path;  // a new file (or a missing directory, which the write reports)
    return host_error::none;
  }
  if (S_ISREG (st.st_mode)) {
    target = path;
    return host_error::none;
  }
  if (!S_ISLNK (st.st_mode))
    return host_error::not_regular_file;
  const std::string own_dir = resolved (host_dir_of (path));
  const std::string real = resolved (path);
  if (real.empty ()) {
    // Dangling, or a loop of links: out of the directory when the link's own
    // text leads elsewhere.
    char text[4096];
    ssize_t n = ::readlink (path.c_str (), text, sizeof text - 1);
    std::string to = n > 0 ? std::string (text, static_cast<std::size_t> (n)) : std::string ();
    if (!to.empty () && to[0] != '/')
      to = host_dir_of (path) + "/" + to;
    return resolved (host_dir_of (to)) == own_dir ? host_error::not_regular_file
                                                  : host_error::link_out_of_directory;
  }
  if (host_dir_of (real) != own_dir)
    return host_error::link_out_of_directory;
  if (::lstat (real.c_str (), &st) != 0 || !S_ISREG (st.st_mode))
    return host_error::not_regular_file;
  target = real;
  return host_error::none;
}

void host_give_owner (int fd, const std::string &path, bool replacing)
{
  if (::geteuid () != 0)
    return;
  struct stat st;
  if (::stat (replacing ? path.c_str () : host_dir_of (path).c_str (), &st) != 0)
    return;
  // A file that cannot be given away stays root's; it is written all the same.
  if (::fchown (fd, st.st_uid, st.st_gid) != 0)
    return;
}
