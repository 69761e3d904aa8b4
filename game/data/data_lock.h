// The shared files' lock under MULTINODE: every read-modify-write of
// rvscore.dat, rvhof.dat and the bulletins holds an exclusive lock of the
// lock file rvdata.lck, so that games playing at once on many nodes (of one
// machine, or of several sharing the door directory) never lose each
// other's saves; a game that finds it held does not wait on it for long
// (the pending-save journal keeps its save). Without MULTINODE one game
// plays at a time and nothing is locked. Also the stop for a lock file the
// game cannot take.
#pragma once

#include <string>
#include <vector>

#include "game/data/pending_saves.h"
#include "platform/file_lock.h"

// The lock file of the shared files.
constexpr const char *data_lock_file_name = "rvdata.lck";

// How long a load, or rolvan-admin, waits for another holder to let the
// lock go: the load then plays on the files as they stand, rolvan-admin
// changes nothing. A save never waits.
constexpr int data_lock_wait_ms = 2000;

// Takes rvdata.lck, at once or waiting up to wait_ms for another holder to
// let go, and, taken, folds the pending saves of rvpending.d in before the
// taker's own work: the one way in for every holder, the game's loads and
// saves and rolvan-admin's changes. Without journal they are written into
// rvscore.dat at once and removed; a taker that reads rvscore.dat itself
// gets them in journal, folds them into its table and removes them once
// that table is written (remove_folded_saves).
lock_result take_data_lock (dos_lock_file &lock, const std::string &holder, int wait_ms,
                            std::vector<pending_save> *journal = nullptr);

// Removes the journal's files of saves now in rvscore.dat; one that cannot be
// removed stops, as it would be folded in again over a later save.
void remove_folded_saves (const std::vector<pending_save> &saves);

// Holds the lock from construction to destruction when the nodes share the
// files, waiting up to wait_ms for another game's hold to end; nested holds
// share the outermost one's. A lock another game still holds is not taken
// (held () says so); a lock file that cannot be taken stops the program.
class data_lock_hold {
 public:
  data_lock_hold (bool shared, const std::string &holder, int wait_ms);
  ~data_lock_hold ();
  data_lock_hold (const data_lock_hold &) = delete;
  data_lock_hold &operator= (const data_lock_hold &) = delete;

  // True when the work may change the shared files: they are not shared,
  // or the lock is held.
  bool held () const { return held_; }
  // The pending saves the work folds into the table it reads.
  const std::vector<pending_save> &journal () const { return journal_; }

 private:
  bool counted_ = false;
  bool held_ = true;
  std::vector<pending_save> journal_;
};

// Ends the program for a lock file that take did not give: one that is not a
// regular file, or held on, is named to the sysop and stops with error 5; a
// failure stops with its error code.
[[noreturn]] void lock_file_stop (const std::string &name, const dos_lock_file &lock,
                                  lock_result result);
