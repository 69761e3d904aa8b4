// The inactivity time-out (the INACTIVITY key): a caller who sends no key
// for that many seconds while the door waits for one is warned 30 seconds
// before the end, and then leaves as at the time limit, player saved.
#pragma once

#include <cstdint>

// Called on every pass of the key wait; restart is true on a wait's first
// pass and when a key has come, which start the count again.
void door_inactivity_watch (bool restart);

// When the warning comes: 30 seconds before the end, or halfway for a
// time-out of less than a minute. In seconds after the last key.
int32_t door_inactivity_warning_at (int32_t seconds);
