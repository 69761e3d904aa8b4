// A system log of the test's own: a datagram socket bound in the test's
// directory, and a child process's own mount namespace whose /dev is the
// machine's with that socket as /dev/log, so that what the child sends with
// syslog(3) reaches the test. The machine's own /dev and /dev/log are never
// touched (the child's copy of /dev lives only in its namespace). Needs
// root; a test without it skips.
#pragma once

#include <dirent.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

class system_log_socket {
 public:
  // Binds dir/system-log and prepares dir/dev for the child's /dev.
  explicit system_log_socket (const std::string &dir)
      : path_ (dir + "/system-log"), dev_ (dir + "/dev")
  {
    fd_ = ::socket (AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (fd_ < 0 || path_.size () >= sizeof addr.sun_path)
      throw std::runtime_error ("no system-log socket at " + path_);
    path_.copy (addr.sun_path, path_.size ());
    if (::bind (fd_, reinterpret_cast<const sockaddr *> (&addr), sizeof addr) < 0)
      throw std::runtime_error ("cannot bind " + path_);
    ::mkdir (dev_.c_str (), 0755);
    note_dev_entries ();
  }
  ~system_log_socket () { ::close (fd_); }
  system_log_socket (const system_log_socket &) = delete;
  system_log_socket &operator= (const system_log_socket &) = delete;

  // True when a child can be given its own /dev/log here (root).
  static bool available () { return ::geteuid () == 0; }

  // In the child, after fork and before exec: its own mount namespace with
  // the socket as /dev/log. Only system calls, nothing that allocates.
  bool enter_in_child () const
  {
    if (::unshare (CLONE_NEWNS) < 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) < 0)
      return false;
    if (::mount ("tmpfs", dev_.c_str (), "tmpfs", 0, "mode=755") < 0)
      return false;
    for (const entry &e : entries_) {
      if (e.link) {
        if (::symlink (e.target.c_str (), e.copy.c_str ()) < 0)
          return false;
        continue;
      }
      if (e.directory ? ::mkdir (e.copy.c_str (), 0755) < 0 : !make_file (e.copy.c_str ()))
        return false;
      if (::mount (e.original.c_str (), e.copy.c_str (), nullptr, MS_BIND | MS_REC, nullptr) < 0)
        return false;
    }
    if (!make_file (log_copy_.c_str ())
        || ::mount (path_.c_str (), log_copy_.c_str (), nullptr, MS_BIND, nullptr) < 0)
      return false;
    return ::mount (dev_.c_str (), "/dev", nullptr, MS_MOVE, nullptr) == 0;
  }

  // The records received since the last call, each as syslog sent it
  // ("<11>Jan  3 10:00:00 rolvan[42]: node 3: ..."). A child that has ended
  // has sent all of its records already.
  std::vector<std::string> take_records ()
  {
    std::vector<std::string> records;
    char buffer[4096];
    for (;;) {
      ssize_t n = ::recv (fd_, buffer, sizeof buffer, 0);
      if (n < 0)
        break;
      records.emplace_back (buffer, static_cast<std::size_t> (n));
    }
    return records;
  }

 private:
  struct entry {
    std::string original, copy, target;
    bool link = false, directory = false;
  };

  static bool make_file (const char *path)
  {
    int fd = ::open (path, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
      return false;
    ::close (fd);
    return true;
  }

  // Every entry of the machine's /dev but its log, to stand in the copy.
  void note_dev_entries ()
  {
    log_copy_ = dev_ + "/log";
    DIR *dir = ::opendir ("/dev");
    if (dir == nullptr)
      throw std::runtime_error ("cannot list /dev");
    while (const dirent *d = ::readdir (dir)) {
      std::string name = d->d_name;
      if (name == "." || name == ".." || name == "log")
        continue;
      entry e;
      e.original = "/dev/" + name;
      e.copy = dev_ + "/" + name;
      struct stat st {};
      if (::lstat (e.original.c_str (), &st) < 0)
        continue;
      e.link = S_ISLNK (st.st_mode);
      e.directory = S_ISDIR (st.st_mode);
      if (e.link) {
        char target[4096];
        ssize_t n = ::readlink (e.original.c_str (), target, sizeof target - 1);
        if (n < 0)
          continue;
        e.target.assign (target, static_cast<std::size_t> (n));
      }
      entries_.push_back (e);
    }
    ::closedir (dir);
  }

  int fd_ = -1;
  std::string path_, dev_, log_copy_;
  std::vector<entry> entries_;
};

}  // namespace test_support
