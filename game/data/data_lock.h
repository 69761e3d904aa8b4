// The shared files' lock under MULTINODE: every read-modify-write of
// rvscore.dat, rvhof.dat and the bulletins holds an exclusive lock of the
// lock file rvdata.lck, so that games playing at once on many nodes (of one
// machine, or of several sharing the door directory) never lose each
// other's saves. Without MULTINODE one game plays at a time and nothing is
// locked. Also the stop for a lock file the game cannot take.
#pragma once

#include <string>

#include "platform/file_lock.h"

// The lock file of the shared files.
constexpr const char *data_lock_file_name = "rvdata.lck";

// How long a taker waits for another to let the lock go.
constexpr int data_lock_wait_ms = 10000;

// Takes rvdata.lck, waiting for another holder to let go: the one way in for
// every holder, the game's loads and saves and rolvan-admin's changes.
lock_result take_data_lock (dos_lock_file &lock, const std::string &holder);

// Holds the lock from construction to destruction when the nodes share the
// files (waiting for another game's hold to end; a lock not taken stops the
// program); nested holds share the outermost one's.
class data_lock_hold {
 public:
  data_lock_hold (bool shared, const std::string &holder);
  ~data_lock_hold ();
  data_lock_hold (const data_lock_hold &) = delete;
  data_lock_hold &operator= (const data_lock_hold &) = delete;

 private:
  bool counted_ = false;
};

// Ends the program for a lock file that take did not give: one that is not a
// regular file, or held on, is named to the sysop and stops with error 5; a
// failure stops with its error code.
[[noreturn]] void lock_file_stop (const std::string &name, const dos_lock_file &lock,
                                  lock_result result);
