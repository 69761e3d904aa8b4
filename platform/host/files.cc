// POSIX files under the file layer: directory listings, whole-file reads of
// regular files only, the atomic rewrite (temporary file, fsync, rename,
// directory fsync), deletes, and errno turned into the host's file errors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace {

// The system's words for the latest error turned into a host error.
std::string last_error_text;

std::string dir_of (const std::string &path)
{
  std::size_t slash = path.rfind ('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr (0, slash);
}

std::string base_of (const std::string &path)
{
  std::size_t slash = path.rfind ('/');
  return slash == std::string::npos ? path : path.substr (slash + 1);
}

// Writes all of bytes; false with errno set on failure.
bool write_all (int fd, const std::string &bytes)
{
  std::size_t done = 0;
  while (done < bytes.size ()) {
    ssize_t n = ::write (fd, bytes.data () + done, bytes.size () - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    done += static_cast<std::size_t> (n);
  }
  return true;
}

// The mode for a new file: what the process's umask leaves of 0666.
mode_t new_file_mode ()
{
  mode_t mask = ::umask (022);
  ::umask (mask);
  return 0666 & ~mask;
}

// Removes temporary files an earlier rewrite of the same file left behind
// when the process was killed before its rename. Only files older than a
// minute go, so a rewrite in progress elsewhere is never touched.
void remove_stale_temporaries (const std::string &dir, const std::string &base)
{
  DIR *d = ::opendir (dir.c_str ());
  if (d == nullptr)
    return;
  const std::string prefix = "." + base + ".";
  const std::size_t length = prefix.size () + 6;  // mkostemp's six characters
  const time_t cutoff = ::time (nullptr) - 60;
  while (dirent *e = ::readdir (d)) {
    std::string name = e->d_name;
    if (name.size () != length || name.compare (0, prefix.size (), prefix) != 0)
      continue;
    std::string full = (dir == "/" ? std::string () : dir) + "/" + name;
    struct stat st;
    if (::lstat (full.c_str (), &st) == 0 && S_ISREG (st.st_mode) && st.st_mtime < cutoff)
      ::unlink (full.c_str ());
  }
  ::closedir (d);
}

}  // namespace

host_error host_error_of (int err, bool writing)
{
  if (err != 0)
    last_error_text = std::strerror (err);
  switch (err) {
  case 0:
    return host_error::none;
  case ENOENT:
    return host_error::no_file;
  case ENOTDIR:
    return host_error::no_path;
  case EMFILE:
  case ENFILE:
    return host_error::too_many_open;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
    return host_error::denied;
  case ENOSPC:
  case EFBIG:
  case EDQUOT:
    return writing ? host_error::write_failed : host_error::denied;
  case EIO:
    return writing ? host_error::write_failed : host_error::denied;
  default:
    return host_error::denied;
  }
}

host_error host_list_dir (const std::string &dir, std::vector<std::string> &names)
{
  names.clear ();
  DIR *d = ::opendir (dir.c_str ());
  if (d == nullptr)
    return host_error_of (errno == ENOENT ? ENOTDIR : errno, false);
  while (dirent *e = ::readdir (d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..")
      names.push_back (n);
  }
  ::closedir (d);
  return host_error::none;
}

host_error host_kind_of (const std::string &path, host_kind &kind)
{
  struct stat st;
  if (::stat (path.c_str (), &st) != 0) {
    kind = host_kind::missing;
    if (errno == ENOENT)
      return host_error::none;
    return host_error_of (errno, false);
  }
  if (S_ISREG (st.st_mode))
    kind = host_kind::file;
  else if (S_ISDIR (st.st_mode))
    kind = host_kind::directory;
  else
    kind = host_kind::other;
  return host_error::none;
}

host_error host_read_file (const std::string &path, std::string &bytes, std::size_t limit)
{
  bytes.clear ();
  // Without O_NONBLOCK a pipe nobody writes would hold the open; a device
  // such as /dev/zero would never end.
  int fd = ::open (path.c_str (), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return host_error_of (errno, false);
  struct stat st;
  if (::fstat (fd, &st) != 0) {
    int err = errno;
    ::close (fd);
    return host_error_of (err, false);
  }
  if (!S_ISREG (st.st_mode) || static_cast<std::size_t> (st.st_size) > limit) {
    ::close (fd);
    // Refused, in words that say why.
    if (S_ISDIR (st.st_mode))
      return host_error_of (EISDIR, false);
    if (S_ISREG (st.st_mode))
      return host_error_of (EFBIG, false);
    last_error_text = "Not a regular file";
    return host_error::denied;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read (fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      int err = errno;
      ::close (fd);
      return host_error_of (err, false);
    }
    if (n == 0)
      break;
    bytes.append (buf, static_cast<std::size_t> (n));
    if (bytes.size () > limit) {
      // The file grew as it was read.
      ::close (fd);
      bytes.clear ();
      return host_error::denied;
    }
  }
  ::close (fd);
  return host_error::none;
}

host_error host_rewrite_file (const std::string &link_path, const std::string &bytes)
{
  // A data file that is a symbolic link is rewritten where the link points,
  // so the link stays.
  std::string path = link_path;
  struct stat lst;
  if (::lstat (link_path.c_str (), &lst) == 0 && S_ISLNK (lst.st_mode)) {
    if (char *target = ::realpath (link_path.c_str (), nullptr)) {
      path = target;
      std::free (target);
    }
  }
  std::string dir = dir_of (path);
  std::string temp = (dir == "/" ? std::string () : dir) + "/." + base_of (path) + ".XXXXXX";
  std::vector<char> name (temp.begin (), temp.end ());
  name.push_back ('\0');
  int fd = ::mkostemp (name.data (), O_CLOEXEC);
  if (fd < 0)
    return host_error_of (errno == ENOENT ? ENOTDIR : errno, true);

  struct stat old;
  mode_t mode = ::stat (path.c_str (), &old) == 0 ? (old.st_mode & 07777) : new_file_mode ();
  ::fchmod (fd, mode);

  int err = 0;
  if (!write_all (fd, bytes) || ::fsync (fd) != 0)
    err = errno;
  if (::close (fd) != 0 && err == 0)
    err = errno;
  if (err == 0 && ::rename (name.data (), path.c_str ()) != 0)
    err = errno;
  if (err != 0) {
    ::unlink (name.data ());
    return host_error_of (err, true);
  }
  int dfd = ::open (dir.c_str (), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync (dfd);
    ::close (dfd);
  }
  remove_stale_temporaries (dir, base_of (path));
  return host_error::none;
}

host_error host_delete (const std::string &path)
{
  if (::unlink (path.c_str ()) != 0)
    return host_error_of (errno, false);
  return host_error::none;
}

std::string host_take_error_text ()
{
  std::string text;
  text.swap (last_error_text);
  return text;
}

host_error host_make_directory (const std::string &path)
{
  if (::mkdir (path.c_str (), 0777) == 0)
    return host_error::none;
  const int err = errno;
  struct stat st;
  if (err == EEXIST && ::lstat (path.c_str (), &st) == 0 && S_ISDIR (st.st_mode))
    return host_error::none;
  return host_error_of (err == EEXIST ? EACCES : err, true);
}
