// The DOS clock and the program's random-number generator: date and time of
// day from the host's local time, monotonic ticks (also anchored to the
// start of a second of the time of day), and a 64-bit generator
// (splitmix64) seeded from the high-resolution clock.
#include "platform/clock.h"

#include "platform/host/host.h"

namespace {

uint64_t random_state = 0x2545f4914f6cdd1dull;

uint64_t next_random ()
{
  uint64_t z = (random_state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

dos_date get_date ()
{
  host_time t = host_local_time ();
  return dos_date {t.year, t.month, t.day, t.day_of_week};
}

dos_time get_time ()
{
  host_time t = host_local_time ();
  return dos_time {t.hour, t.minute, t.second, t.nanosecond / 10000000};
}

local_moment get_local_moment ()
{
  host_time t = host_local_time ();
  return local_moment {dos_date {t.year, t.month, t.day, t.day_of_week},
                       dos_time {t.hour, t.minute, t.second, t.nanosecond / 10000000},
                       t.utc_offset_seconds / 60};
}

uint64_t ticks_ms ()
{
  return host_monotonic_ms ();
}

uint64_t ticks_ms_at_second ()
{
  host_time t = host_local_time ();
  // Unsigned arithmetic: differences with later ticks come out right even
  // when this wraps around.
  return host_monotonic_ms () - static_cast<uint64_t> (t.nanosecond) / 1000000;
}

void randomize ()
{
  random_state = host_nanoseconds ();
}

int random_int (int n)
{
  if (n <= 0)
    return 0;
  return static_cast<int> ((static_cast<unsigned __int128> (next_random ()) * static_cast<unsigned> (n)) >> 64);
}

void randomize_with (uint64_t seed)
{
  random_state = seed;
}
