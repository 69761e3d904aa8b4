// Appending to a file through O_APPEND, so that two writers never overwrite
// each other's lines and what was there stays as it was.
#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_file.h"
#include "platform/host/host.h"

// Appends bytes to a file with one write in append mode.
int dos_append_file_checked (const std::string &dos_name, const std::string &bytes)
{
  std::string path;
  int rc = dos_resolve (dos_name, path);
  if (rc != dos_ok)
    return rc;
  int fd = ::open (path.c_str (), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0)
    return host_dos_error (errno, false);
  size_t done = 0;
  while (done < bytes.size ()) {
    ssize_t w = ::write (fd, bytes.data () + done, bytes.size () - done);
    if (w < 0 && errno == EINTR)
      continue;
    if (w <= 0) {
      int err = errno;
      ::close (fd);
      return host_dos_error (err, true);
    }
    done += size_t (w);
  }
  return ::close (fd) == 0 ? dos_ok : host_dos_error (errno, true);
}
