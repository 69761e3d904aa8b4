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

// How long a game waits for another to let the lock go before it stops.
constexpr int data_lock_wait_ms = 10000;

// Holds the lock from construction to destruction under MULTINODE (waiting
// for another game's hold to end); nested holds share the outermost one's.
class data_lock_hold {
 public:
  data_lock_hold ();
  ~data_lock_hold ();
  data_lock_hold (const data_lock_hold &) = delete;
  data_lock_hold &operator= (const data_lock_hold &) = delete;

 private:
  bool counted_ = false;
};

// Names a fault the sysop has to mend, on the local screen, on standard error
// and in the log, and stops with error 5.
[[noreturn]] void sysop_stop (const std::string &message);

// Ends the program for a lock file that take did not give: one that is not a
// regular file, or held on, is named to the sysop and stops with error 5; a
// failure stops with its error code.
[[noreturn]] void lock_file_stop (const std::string &name, const dos_lock_file &lock,
                                  lock_result result);
