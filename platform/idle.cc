// The PC's HLT over the host's sleep: waiting until something happens; the
// serial drivers' waits for room go through the program's watch first.
#include "platform/idle.h"

#include "platform/host/host.h"

namespace {

line_wait_watch watch_now = nullptr;

}  // namespace

void wait_event (int timeout_ms)
{
  idle_wait (timeout_ms);
}

void wake_event ()
{
  idle_wake ();
}

void set_line_wait_watch (line_wait_watch watch)
{
  watch_now = watch;
}

bool wait_for_line (bool began, int timeout_ms)
{
  if (watch_now != nullptr && !watch_now (began))
    return false;
  wait_event (timeout_ms);
  return true;
}
