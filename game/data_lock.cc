// The shared files' lock: rvdata.lck, taken around each read-modify-write
// under MULTINODE and let go at once (it is never held while the game waits
// for the caller). The file stays; only its lock comes and goes.
#include "game/data_lock.h"

#include "door/call_log.h"
#include "door/output.h"
#include "game/game_output.h"
#include "game/game_values.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"

namespace {

dos_lock_file data_lock;

// Holds of the lock now open: the outermost takes and lets go.
int holds = 0;

}  // namespace

// Takes the lock under MULTINODE, or joins a hold already open.
data_lock_hold::data_lock_hold ()
{
  if (!game_settings.multinode)
    return;
  if (holds == 0) {
    const std::string holder = run.player_name + " " + int_text (run.node_number) + "\r\n";
    lock_result result = data_lock.take (data_lock_file_name, holder, data_lock_wait_ms);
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

// Names the fault to the sysop (on the local screen, standard error and in
// the log) and stops with error 5.
void sysop_stop (const std::string &message)
{
  door_local_writeln ("ERROR: " + message);
  write_standard_error ("ERROR: " + message);
  call_log_error (message);
  run_error (dos_access_denied);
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
