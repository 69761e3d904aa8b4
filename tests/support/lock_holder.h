// A child process that holds a file as a running door holds its in-use flag:
// the file written with a text and an fcntl write lock over all of it, kept
// until the holder is let go or dies. Locks belong to processes, so a test
// needs another process to hold one against the code it runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class lock_holder {
 public:
  // Writes text into the file at path, locks it in a new child process, and
  // returns once the lock is held (held () says whether that worked).
  lock_holder (const std::string &path, const std::string &text)
  {
    int ready[2], stay[2];
    if (::pipe2 (ready, O_CLOEXEC) != 0)
      return;
    if (::pipe2 (stay, O_CLOEXEC) != 0) {
      ::close (ready[0]);
      ::close (ready[1]);
      return;
    }
    const char *name = path.c_str ();
    pid_ = ::fork ();
    if (pid_ == 0) {
      // Only async-signal-safe calls here: the test may have threads.
      ::close (ready[0]);
      ::close (stay[1]);
      int fd = ::open (name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      struct flock l {};
      l.l_type = F_WRLCK;
      l.l_whence = SEEK_SET;
      if (fd < 0 || ::write (fd, text.data (), text.size ()) != static_cast<ssize_t> (text.size ())
          || ::fcntl (fd, F_SETLK, &l) != 0)
        ::_exit (1);
      char c = 'h';
      if (::write (ready[1], &c, 1) != 1)
        ::_exit (1);
      while (::read (stay[0], &c, 1) > 0) {
      }
      ::_exit (0);
    }
    ::close (ready[1]);
    ::close (stay[0]);
    stay_ = stay[1];
    char c = 0;
    held_ = pid_ > 0 && ::read (ready[0], &c, 1) == 1;
    ::close (ready[0]);
  }

  ~lock_holder () { let_go (); }
  lock_holder (const lock_holder &) = delete;
  lock_holder &operator= (const lock_holder &) = delete;

  bool held () const { return held_; }
  pid_t pid () const { return pid_; }

  // Ends the holder; its lock goes with it and the file stays.
  void let_go ()
  {
    if (stay_ >= 0)
      ::close (stay_);
    stay_ = -1;
    if (pid_ > 0)
      ::waitpid (pid_, nullptr, 0);
    pid_ = -1;
    held_ = false;
  }

  // Kills the holder as a power cut or the OOM killer would.
  void kill ()
  {
    if (pid_ > 0)
      ::kill (pid_, SIGKILL);
    let_go ();
  }

 private:
  pid_t pid_ = -1;
  int stay_ = -1;
  bool held_ = false;
};
