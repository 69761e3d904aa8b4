// The PC's HLT over the host's sleep: waiting until something happens.
#include "platform/idle.h"

#include "platform/host/host.h"

void wait_event (int timeout_ms)
{
  idle_wait (timeout_ms);
}

void wake_event ()
{
  idle_wake ();
}
