// Appending to a file through O_APPEND, so that two writers never overwrite
// each other's lines and what was there stays as it was. Where it writes is
// host_write_target's rule; opening never follows a link or waits, and only a
// regular file is appended to.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/host.h"
#include "platform/host/write_target.h"

// Appends bytes to a file with one write in append mode.
host_error host_append_file (const std::string &name, const std::string &bytes)
{
  std::string path;
  if (host_error refused = host_write_target (name, path); refused != host_error::none)
    return refused;
  constexpr int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open (path.c_str (), flags | O_CREAT | O_EXCL, 0644);
  const bool made = fd >= 0;
  if (fd < 0 && errno == EEXIST)
    fd = ::open (path.c_str (), flags);
  if (fd < 0)
    return errno == ELOOP ? host_error::not_regular_file : host_error_of (errno, false);
  struct stat st;
  if (::fstat (fd, &st) != 0 || !S_ISREG (st.st_mode)) {
    ::close (fd);
    return host_error::not_regular_file;
  }
  if (made)
    host_give_owner (fd, path, false);
  size_t done = 0;
  while (done < bytes.size ()) {
    ssize_t w = ::write (fd, bytes.data () + done, bytes.size () - done);
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0) {
      int err = errno;
      ::close (fd);
      return host_error_of (err, true);
    }
    done += size_t (w);
  }
  return ::close (fd) == 0 ? host_error::none : host_error_of (errno, true);
}
