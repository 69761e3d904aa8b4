// POSIX record locks for lock files: an fcntl write lock over the whole file
// (F_SETLK, never blocking; such locks also hold on a directory shared over
// NFS), kept on an open descriptor until the file is removed. A taker that
// is told to wait tries again every millisecond until the holder lets go or
// its time is up. The file is never followed through a symbolic link and
// must be a regular file.
//
// A program taking the file first locks one byte far past its text, the
// claim: that keeps other takers out while it writes its text, and tells a
// program that finds the file locked that the text is not yet the holder's.
// With its text written it widens the claim to the whole file, atomically.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/host/host.h"
#include "platform/host/write_target.h"

namespace {

// Rounds of opening and locking before take gives up; a round that finds
// another program claiming the file waits a millisecond.
constexpr int max_rounds = 2000;

// The claim's byte.
constexpr off_t claim_offset = off_t (1) << 30;

// The most of a lock file's text that is read.
constexpr std::size_t max_text = 4096;

// How opening the lock file went.
enum class opened { ok, again, not_a_file, failed };

// A write lock from start over len bytes (0: to the end of any file).
struct flock write_lock (off_t start, off_t len)
{
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  l.l_start = start;
  l.l_len = len;
  return l;
}

// Takes a write lock without waiting: 0, or the error number.
int lock (int fd, off_t start, off_t len)
{
  struct flock l = write_lock (start, len);
  while (::fcntl (fd, F_SETLK, &l) != 0)
    if (errno != EINTR)
      return errno;
  return 0;
}

// Who else locks the file.
enum class locker { nobody, claimant, holder, unknown };

locker other_locker (int fd)
{
  struct flock l = write_lock (0, 0);
  if (::fcntl (fd, F_GETLK, &l) != 0)
    return locker::unknown;
  if (l.l_type == F_UNLCK)
    return locker::nobody;
  return l.l_start == claim_offset && l.l_len == 1 ? locker::claimant : locker::holder;
}

// True when the name still leads to the open file: a holder that removed it
// as the lock was taken leaves a file without a name.
bool names_open_file (const std::string &path, int fd)
{
  struct stat by_name, by_fd;
  return ::lstat (path.c_str (), &by_name) == 0 && ::fstat (fd, &by_fd) == 0
         && by_name.st_dev == by_fd.st_dev && by_name.st_ino == by_fd.st_ino;
}

// Why a name that did not open as a lock file is none: the write rule's
// refusal, or not_regular_file for a link the rule would follow (a lock file
// is removed by its name, so it is never a link). none when it is a regular
// file or nothing.
host_error why_not_a_file (const std::string &path)
{
  std::string target;
  host_error why = host_write_target (path, target);
  if (why == host_error::none && target != path)
    return host_error::not_regular_file;
  return why == host_error::link_out_of_directory || why == host_error::not_regular_file
             ? why : host_error::none;
}

// Opens the lock file for reading and writing: created exclusively when
// missing (as root given the directory's owner), else the existing one,
// without following a link or waiting. err is the error number of a
// failure; why says what a name that is not a file is.
opened open_lock_file (const std::string &path, int &fd, int &err, host_error &why)
{
  fd = ::open (path.c_str (), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd >= 0)
    host_give_owner (fd, path, false);
  else if (errno == EEXIST)
    fd = ::open (path.c_str (), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && ::fstat (fd, &st) == 0 && S_ISREG (st.st_mode))
    return opened::ok;
  err = errno;
  if (fd >= 0) {
    ::close (fd);
    fd = -1;
    why = host_error::not_regular_file;
    return opened::not_a_file;
  }
  if ((why = why_not_a_file (path)) != host_error::none)
    return opened::not_a_file;
  return err == ENOENT ? opened::again : opened::failed;
}

// The file's text from its start, at most max_text bytes.
std::string read_text (int fd)
{
  char buf[max_text];
  ssize_t n;
  do
    n = ::pread (fd, buf, sizeof buf, 0);
  while (n < 0 && errno == EINTR);
  return n > 0 ? std::string (buf, static_cast<std::size_t> (n)) : std::string ();
}

// Replaces the file's contents with text: 0, or the error number.
int write_text (int fd, const std::string &text)
{
  if (::ftruncate (fd, 0) != 0)
    return errno;
  std::size_t done = 0;
  while (done < text.size ()) {
    ssize_t n = ::pwrite (fd, text.data () + done, text.size () - done, static_cast<off_t> (done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return n < 0 ? errno : EIO;
    done += static_cast<std::size_t> (n);
  }
  return 0;
}

void wait_a_millisecond ()
{
  timespec t = {0, 1000000};
  ::nanosleep (&t, nullptr);
}

}  // namespace

host_lock host_take_lock (const std::string &path, const std::string &text, int wait_ms,
                          int &fd_out, std::string &holder_text, host_error &error)
{
  fd_out = -1;
  holder_text.clear ();
  error = host_error::none;
  const uint64_t deadline = host_monotonic_ms () + static_cast<uint64_t> (wait_ms > 0 ? wait_ms : 0);
  // A round after a wait for a holder always runs: it finds the file let go,
  // or says that it is still held.
  bool waited = false;
  for (int round = 0; waited || round < max_rounds || host_monotonic_ms () < deadline; ++round) {
    waited = false;
    int fd = -1, err = 0;
    switch (open_lock_file (path, fd, err, error)) {
    case opened::again:
      continue;
    case opened::not_a_file:
      return host_lock::not_a_file;
    case opened::failed:
      error = host_error_of (err, true);
      return host_lock::failed;
    case opened::ok:
      break;
    }
    err = lock (fd, claim_offset, 1);
    if (err == 0) {
      if (!names_open_file (path, fd)) {
        // Removed by its holder as the claim was made.
        ::close (fd);
        continue;
      }
      // Ours now: whatever a killed holder left is replaced by our text.
      if ((err = write_text (fd, text)) != 0 || (err = lock (fd, 0, 0)) != 0) {
        ::unlink (path.c_str ());
        ::close (fd);
        error = host_error_of (err, true);
        return host_lock::failed;
      }
      fd_out = fd;
      return host_lock::taken;
    }
    if (err != EAGAIN && err != EACCES) {
      ::close (fd);
      error = host_error_of (err, false);
      return host_lock::failed;
    }
    const locker other = other_locker (fd);
    const bool current = names_open_file (path, fd);
    if (!current || other == locker::nobody) {
      ::close (fd);
      continue;
    }
    // Another program writing its text holds the file in a moment; one that
    // holds it may let go before this taker's time is up.
    if ((other == locker::claimant && round + 1 < max_rounds) || host_monotonic_ms () < deadline) {
      ::close (fd);
      wait_a_millisecond ();
      waited = true;
      continue;
    }
    holder_text = other != locker::claimant ? read_text (fd) : std::string ();
    ::close (fd);
    return host_lock::held;
  }
  error = host_error::denied;
  return host_lock::failed;
}

host_error host_remove_lock (const std::string &path, int fd)
{
  host_error error = host_error::none;
  // A file deleted by hand and made again by another program is not ours.
  if (fd >= 0 && names_open_file (path, fd) && ::unlink (path.c_str ()) != 0)
    error = host_error_of (errno, false);
  host_release_lock (fd);
  return error;
}

void host_release_lock (int fd)
{
  if (fd >= 0)
    ::close (fd);
}
