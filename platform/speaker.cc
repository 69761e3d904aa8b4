// The PC speaker and the millisecond delay: tones are silent, every call is
// recorded in order, and delay waits through wait_event unless a test has
// switched real waiting off.
#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/idle.h"

namespace {

// The record keeps the latest events; a long run drops the oldest half
// rather than growing without end.
constexpr std::size_t max_events = 1 << 16;

std::vector<speaker_event> events;
bool real_delay = true;

void record (speaker_op op, int value)
{
  if (events.size () >= max_events)
    events.erase (events.begin (), events.begin () + max_events / 2);
  events.push_back ({op, value});
}

}  // namespace

void sound (int hz)
{
  record (speaker_op::sound, hz);
}

void no_sound ()
{
  record (speaker_op::no_sound, 0);
}

void delay (int ms)
{
  record (speaker_op::delay, ms);
  if (!real_delay || ms <= 0)
    return;
  uint64_t until = ticks_ms () + static_cast<uint64_t> (ms);
  for (uint64_t now = ticks_ms (); now < until; now = ticks_ms ())
    wait_event (static_cast<int> (until - now));
}

const std::vector<speaker_event> &speaker_events ()
{
  return events;
}

void speaker_clear_events ()
{
  events.clear ();
}

void delay_set_real (bool real)
{
  real_delay = real;
}
