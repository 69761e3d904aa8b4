// POSIX files under the file layer: directory listings, whole-file reads of
// regular files only, the atomic rewrite (temporary file, fsync, rename,
// directory fsync), exclusive creates, moves between directories (a copy
// between file systems), deletes, and errno turned into the host's file
// errors.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/write_target.h"

namespace {

// The system's words for the latest error turned into a host error.
std::string last_error_text;

// Writes all of bytes; false with errno set on failure.
bool write_all (int fd, const std::string &bytes)
{
  // A single write may take only part of the bytes, so done counts what has gone out and each turn
  // sends the rest. An empty string writes nothing and succeeds.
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
  // The umask can only be read by setting another, so it is changed for a moment and put straight
  // back.
  mode_t mask = ::umask (022);
  ::umask (mask);
  // With a umask of 022 this gives 0644, with 077 it gives 0600.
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
  // For base "user.dat" the prefix ".user.dat." has 10 characters, so only names of exactly 16
  // match. The length test keeps out longer names that merely begin the same way.
  const std::size_t length = prefix.size () + 6;  // mkostemp's six characters
  const time_t cutoff = ::time (nullptr) - 60;
  while (dirent *e = ::readdir (d)) {
    std::string name = e->d_name;
    if (name.size () != length || name.compare (0, prefix.size (), prefix) != 0)
      continue;
    // The root is dropped to an empty string here so that the name becomes "/name" and not
    // "//name".
    std::string full = (dir == "/" ? std::string () : dir) + "/" + name;
    struct stat st;
    if (::lstat (full.c_str (), &st) == 0 && S_ISREG (st.st_mode) && st.st_mtime < cutoff)
      ::unlink (full.c_str ());
  }
  ::closedir (d);
}

}  // namespace

// Many error numbers fold into few host errors, so the system's wording is kept aside for
// host_take_error_text, and a later error replaces it. An err of 0 leaves the kept text as it was.
// Callers must save errno before a close or unlink that could change it.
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
    // The same number means different things by direction: EFBIG while writing is a failed write,
    // while host_read_file passes it with writing false for a file over its limit and gets denied.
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
  // A missing directory is passed on as ENOTDIR so that the caller gets no_path; ENOENT would come
  // out as no_file.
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

// Uses stat, so a symbolic link is judged by what it leads to, and one that leads nowhere counts
// as missing. Missing is an answer here and not an error; kind is also missing when another error
// is returned.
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

// An empty result means the path is a character device, reached through links if need be;
// otherwise the result is the reason it is not.
std::string host_character_device_fault (const std::string &path)
{
  struct stat st;
  if (::stat (path.c_str (), &st) != 0)
    return std::strerror (errno);
  return S_ISCHR (st.st_mode) ? "" : "not a character device";
}

// Unlike host_kind_of this looks at the name itself with lstat, so a link is reported as a link,
// even a dangling one. The size stays 0 for everything but a regular file.
host_error host_entry_of (const std::string &path, host_kind &kind, uint64_t &size)
{
  struct stat st;
  size = 0;
  kind = host_kind::missing;
  if (::lstat (path.c_str (), &st) != 0)
    return errno == ENOENT ? host_error::none : host_error_of (errno, false);
  if (S_ISREG (st.st_mode)) {
    kind = host_kind::file;
    size = static_cast<uint64_t> (st.st_size);
  } else {
    kind = S_ISDIR (st.st_mode) ? host_kind::directory
           : S_ISLNK (st.st_mode) ? host_kind::link
                                  : host_kind::other;
  }
  return host_error::none;
}

host_error host_read_file (const std::string &path, std::string &bytes, std::size_t limit,
                           bool follow_links)
{
  bytes.clear ();
  // Without O_NONBLOCK a pipe nobody writes would hold the open; a device
  // such as /dev/zero would never end.
  int fd = ::open (path.c_str (),
                   O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW));
  if (fd < 0 && !follow_links && errno == ELOOP) {
    last_error_text = "Not a regular file";
    return host_error::not_regular_file;
  }
  if (fd < 0)
    return host_error_of (errno, false);
  // The checks are made on the open descriptor, so the file that is judged is the same one that is
  // read, even if the name is given to another file meanwhile.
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
  // Room for the whole file at once: a large file is not copied as it grows.
  bytes.reserve (static_cast<std::size_t> (st.st_size));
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
    // The size checked above was only that of one moment, so the limit is held again after each
    // block; at most one buffer beyond it is ever gathered.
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

// The new contents go into a temporary file in the same directory, which then takes the name in
// one step: a reader sees the old file or the new one, never a half-written one. The data must be
// flushed before the rename, or a crash could leave the name on a file whose contents never
// reached the disk. On any failure before or at the rename the old file stays as it was.
host_error host_rewrite_file (const std::string &name, const std::string &bytes)
{
  std::string path;
  if (host_error refused = host_write_target (name, path); refused != host_error::none)
    return refused;
  std::string dir = host_dir_of (path);
  std::string temp = (dir == "/" ? std::string () : dir) + "/." + host_base_of (path) + ".XXXXXX";
  // mkostemp writes the chosen characters over the X's, so it needs a writable buffer with its own
  // terminating zero. The later rename and unlink use the name from this buffer.
  std::vector<char> temp_name (temp.begin (), temp.end ());
  temp_name.push_back ('\0');
  // Made anew (O_EXCL), never through a link.
  int fd = ::mkostemp (temp_name.data (), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return host_error_of (errno == ENOENT ? ENOTDIR : errno, true);

  struct stat old;
  // mkostemp creates the file with mode 0600, so the mode is set by hand: the old file's
  // permission bits when one is replaced, else what a new file would get.
  const bool replacing = ::lstat (path.c_str (), &old) == 0 && S_ISREG (old.st_mode);
  ::fchmod (fd, replacing ? (old.st_mode & 07777) : new_file_mode ());
  host_give_owner (fd, path, replacing);

  int err = 0;
  if (!write_all (fd, bytes) || ::fsync (fd) != 0)
    err = errno;
  // The descriptor is closed whatever happened before, but a close error counts only when nothing
  // failed earlier, so the first cause is the one reported.
  if (::close (fd) != 0 && err == 0)
    err = errno;
  if (err == 0 && ::rename (temp_name.data (), path.c_str ()) != 0)
    err = errno;
  if (err != 0) {
    ::unlink (temp_name.data ());
    return host_error_of (err, true);
  }
  // The rename itself lasts through a crash only once the directory is flushed. The new file is
  // already in place by now, so a failure here does not turn the rewrite into an error.
  int dfd = ::open (dir.c_str (), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync (dfd);
    ::close (dfd);
  }
  remove_stale_temporaries (dir, host_base_of (path));
  return host_error::none;
}

host_error host_delete (const std::string &path)
{
  if (::unlink (path.c_str ()) != 0)
    return host_error_of (errno, false);
  return host_error::none;
}

// O_EXCL makes the test for an existing name and the creation one step, so of two programs
// creating the same file only one succeeds and the other gets exists.
host_error host_create_new (const std::string &path)
{
  int fd = ::open (path.c_str (), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                   new_file_mode ());
  if (fd < 0 && errno == EEXIST) {
    last_error_text = std::strerror (EEXIST);
    return host_error::exists;
  }
  if (fd < 0)
    return host_error_of (errno == ENOENT ? ENOTDIR : errno, true);
  host_give_owner (fd, path, false);
  return ::close (fd) == 0 ? host_error::none : host_error_of (errno, true);
}

namespace {

// Copies the regular file at from (st: what lstat found there) into a new
// file at to, flushed to disk; a failed copy leaves nothing at to.
host_error copy_into_new (const std::string &from, const struct stat &st, const std::string &to)
{
  int in = ::open (from.c_str (), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0)
    return errno == ELOOP ? host_error::not_regular_file : host_error_of (errno, false);
  struct stat now;
  // The name could have been given to another file since the caller's lstat. Device and inode must
  // both match, as inode numbers are unique only within one file system.
  if (::fstat (in, &now) != 0 || !S_ISREG (now.st_mode) || now.st_ino != st.st_ino
      || now.st_dev != st.st_dev) {
    ::close (in);
    return host_error::not_regular_file;
  }
  int out = ::open (to.c_str (), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                    new_file_mode ());
  if (out < 0) {
    const int err = errno;
    ::close (in);
    if (err == EEXIST) {
      last_error_text = std::strerror (EEXIST);
      return host_error::exists;
    }
    return host_error_of (err == ENOENT ? ENOTDIR : err, true);
  }
  host_give_owner (out, to, false);
  int err = 0;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read (in, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0)
      break;
    if (!write_all (out, std::string (buf, static_cast<std::size_t> (n)))) {
      err = errno;
      break;
    }
  }
  if (err == 0 && ::fsync (out) != 0)
    err = errno;
  if (::close (out) != 0 && err == 0)
    err = errno;
  ::close (in);
  // Reached only when O_EXCL created the file above; a file that was there before has already led
  // to exists and is not removed.
  if (err != 0) {
    ::unlink (to.c_str ());
    return host_error_of (err, true);
  }
  return host_error::none;
}

}  // namespace

// Never replaces an existing destination on purpose: a taken name gives exists. Within one file
// system this is a rename, which also moves a link as a link; between file systems the file is
// copied and flushed first and the original removed last, so a failure on the way does not lose
// the contents.
host_error host_move_file (const std::string &from, const std::string &to)
{
  struct stat st;
  if (::lstat (from.c_str (), &st) != 0)
    return host_error_of (errno, false);
  if (S_ISDIR (st.st_mode))
    return host_error::not_regular_file;
  int err = 0;
  if (::renameat2 (AT_FDCWD, from.c_str (), AT_FDCWD, to.c_str (), RENAME_NOREPLACE) != 0) {
    err = errno;
    // A file system without the no-replace rename: looked at, then renamed.
    if (err == EINVAL || err == ENOSYS) {
      struct stat there;
      err = ::lstat (to.c_str (), &there) == 0 ? EEXIST
            : ::rename (from.c_str (), to.c_str ()) == 0 ? 0
                                                         : errno;
    }
  }
  if (err == EEXIST) {
    last_error_text = std::strerror (EEXIST);
    return host_error::exists;
  }
  if (err == EXDEV) {
    if (!S_ISREG (st.st_mode))
      return host_error::not_regular_file;
    if (host_error copied = copy_into_new (from, st, to); copied != host_error::none)
      return copied;
    // If the original cannot be removed the copy stays, so the file is then under both names and
    // the caller gets an error.
    if (::unlink (from.c_str ()) != 0)
      return host_error_of (errno, true);
    err = 0;
  }
  // The source was found by lstat above, so ENOENT is taken to mean the destination's directory is
  // missing and is reported as no_path.
  if (err != 0)
    return host_error_of (err == ENOENT ? ENOTDIR : err, true);
  return host_error::none;
}

// Taking the text also empties it, so a second call without a new error returns an empty string.
std::string host_take_error_text ()
{
  std::string text;
  text.swap (last_error_text);
  return text;
}

host_error host_change_directory (const std::string &path)
{
  if (::chdir (path.c_str ()) != 0)
    return host_error_of (errno, false);
  return host_error::none;
}

// An empty path stands for the current directory. Creating or renaming entries needs both write
// and search permission on a directory, hence the two bits together.
host_error host_may_write_directory (const std::string &path)
{
  if (::access (path.empty () ? "." : path.c_str (), W_OK | X_OK) == 0)
    return host_error::none;
  return host_error_of (errno, false);
}

// Asks about the file the write rule settles on. An existing one must itself be writable; for a
// missing one the directory that would hold it must be.
host_error host_may_write (const std::string &path)
{
  std::string target;
  if (host_error e = host_write_target (path, target); e != host_error::none)
    return e;
  struct stat st;
  if (::lstat (target.c_str (), &st) == 0)
    return ::access (target.c_str (), W_OK) == 0 ? host_error::none : host_error_of (errno, false);
  // The slash is kept in the directory part so that "/a.txt" asks about "/", while "a.txt" without
  // a slash asks about the current directory.
  const std::size_t slash = target.rfind ('/');
  return host_may_write_directory (slash == std::string::npos ? "" : target.substr (0, slash + 1));
}

host_error host_make_directory (const std::string &path)
{
  if (::mkdir (path.c_str (), 0777) == 0) {
    int fd = ::open (path.c_str (), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      host_give_owner (fd, path, false);
      ::close (fd);
    }
    return host_error::none;
  }
  const int err = errno;
  struct stat st;
  // A directory that is already there counts as success, but a link to one does not, since lstat
  // looks at the link itself.
  if (err == EEXIST && ::lstat (path.c_str (), &st) == 0 && S_ISDIR (st.st_mode))
    return host_error::none;
  return host_error_of (err == EEXIST ? EACCES : err, true);
}
