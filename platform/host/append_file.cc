// Appending to a file through O_APPEND, so that two writers never overwrite
// each other's lines and what was there stays as it was. Only a regular file
// is appended to, and opening it never waits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/host.h"

// Appends bytes to a file with one write in append mode.
host_error host_append_file (const std::string &path, const std::string &bytes)
{
  int fd = ::open (path.c_str (), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                   0644);
  if (fd < 0)
    return host_error_of (errno, false);
  struct stat st;
  if (::fstat (fd, &st) != 0 || !S_ISREG (st.st_mode)) {
    ::close (fd);
    return host_error::denied;
  }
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
