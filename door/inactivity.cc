// The inactivity watch inside the key wait: the time since the wait began
// (or a key came) on the monotonic clock, one warning, then the end through
// the exit procedures with exit code 0, as the time limit ends a call.
#include "door/inactivity.h"

#include "door/call_log.h"
#include "door/door_state.h"
#include "door/extra_keys.h"
#include "door/output.h"
#include "door/utilities.h"
#include "platform/clock.h"
#include "platform/runtime.h"

namespace {

uint64_t since_ms = 0;
bool warned = false;

}  // namespace

// The warning's place in a time-out of the given length.
int32_t door_inactivity_warning_at (int32_t seconds)
{
  return seconds >= 60 ? seconds - 30 : seconds / 2;
}

// Warns, then ends the call, when no key has come for too long.
void door_inactivity_watch (bool restart)
{
  int32_t limit = door_extras.inactivity;
  if (limit <= 0)
    return;
  uint64_t now = ticks_ms ();
  if (restart) {
    since_ms = now;
    warned = false;
    return;
  }
  uint64_t waited = now - since_ms;
  if (waited >= static_cast<uint64_t> (limit) * 1000) {
    // As at the time limit: no second strike and no page pause on the way out.
    door_state.time_check_on = false;
    door_state.more_on = false;
    call_log_end_reason ("inactivity time-out");
    cursor_on ();
    door_writeln ("");
    door_writeln ("(*** No key for " + number_text (limit) + " seconds, returning to BBS ***)");
    door_writeln ("");
    halt (0);
  }
  if (!warned && waited >= static_cast<uint64_t> (door_inactivity_warning_at (limit)) * 1000) {
    warned = true;
    int32_t left = limit - static_cast<int32_t> (waited / 1000);
    bool more = door_state.more_on;
    door_state.more_on = false;
    door_writeln ("\a");
    door_writeln ("(*** Are you still there? Press a key within " + number_text (left)
                  + " seconds ***)");
    door_state.more_on = more;
  }
}
