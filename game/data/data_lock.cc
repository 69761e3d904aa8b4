// The shared files' lock: rvdata.lck, taken around each read-modify-write
// under MULTINODE and let go at once (it is never held while the game waits
// for the caller). The file stays; only its lock comes and goes.
#include "game/data/data_lock.h"

#include "platform/runtime.h"
#include "platform/sysop_error.h"

namespace {

dos_lock_file data_lock;

// Holds of the lock now open: the outermost takes and lets go.
int holds = 0;

}  // namespace

// Takes the lock, or says why not.
lock_result take_data_lock (dos_lock_file &lock, const std::string &holder)
{
  return lock.take (data_lock_file_name, holder, data_lock_wait_ms);
}

// Takes the lock when the files are shared, or joins a hold already open.
data_lock_hold::data_lock_hold (bool shared, const std::string &holder)
{
  if (!shared)
    return;
  if (holds == 0) {
    lock_result result = take_data_lock (data_lock, holder);
    if (result != lock_result::taken)
      lock_file_stop (data_lock_file_name, data_lock, result);
  }
  ++holds;
  counted_ = true;
}

// Lets the lock go when this is the outermost hold.
data_lock_hold::~data_lock_hold ()
{
  if (counted_ && --holds == 0)
    data_lock.release ();
}

// Tells the sysop what is wrong with a lock file and stops the program.
void lock_file_stop (const std::string &name, const dos_lock_file &lock, lock_result result)
{
  if (result == lock_result::not_a_file)
    sysop_stop (name + " is not a regular file");  // neither shown nor followed
  if (result == lock_result::held)
    sysop_stop (name + " stays locked by another game");
  run_error_with (lock.error (), name + ": cannot be opened, locked or written");
}
