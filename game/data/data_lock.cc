// The shared files' lock: rvdata.lck, taken around each read-modify-write
// under MULTINODE and let go at once (it is never held while the game waits
// for the caller). The file stays; only its lock comes and goes. Whoever
// takes it folds the journal's pending saves in first.
#include "game/data/data_lock.h"

#include "game/data/data_files.h"
#include "game/data/week_file.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "platform/sysop_error.h"

namespace {

dos_lock_file data_lock;

// Holds of the lock now open: the outermost takes and lets go.
int holds = 0;

}  // namespace

lock_result take_data_lock (dos_lock_file &lock, const std::string &holder, int wait_ms,
                            std::vector<pending_save> *journal)
{
  const lock_result result = lock.take (data_lock_file_name, holder, wait_ms);
  if (result != lock_result::taken)
    return result;
  std::vector<pending_save> saves = read_pending_saves ();
  if (journal != nullptr) {
    *journal = std::move (saves);
  } else if (!saves.empty ()) {
    std::vector<player_record> table = read_score_file ();
    fold_pending_saves (table, saves, read_turned_week ());
    write_score_file (table);
    remove_folded_saves (saves);
  }
  return result;
}

void remove_folded_saves (const std::vector<pending_save> &saves)
{
  const int code = remove_pending_saves (saves);
  if (code != dos_ok)
    run_error_with (code, dos_failure_detail ());
}

// Takes the lock when the files are shared, or joins a hold already open.
data_lock_hold::data_lock_hold (bool shared, const std::string &holder, int wait_ms)
{
  if (!shared)
    return;
  if (holds == 0) {
    lock_result result = take_data_lock (data_lock, holder, wait_ms, &journal_);
    if (result == lock_result::held) {
      held_ = false;
      return;
    }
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
    sysop_stop (name + " is held by another game");
  run_error_with (lock.error (), name + ": cannot be opened, locked or written");
}
