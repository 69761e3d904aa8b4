// The host's clocks: local time of day (with its UTC offset) from the
// real-time clock, the monotonic clock for waits, and nanoseconds for seeding the generator.
#include <time.h>

#include "platform/host/host.h"

host_time host_local_time ()
{
  timespec ts;
  ::clock_gettime (CLOCK_REALTIME, &ts);
  tm local;
  ::localtime_r (&ts.tv_sec, &local);
  return host_time {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                    local.tm_hour, local.tm_min, local.tm_sec, static_cast<int> (ts.tv_nsec),
                    static_cast<int> (local.tm_gmtoff)};
}

uint64_t host_monotonic_ms ()
{
  timespec ts;
  ::clock_gettime (CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t> (ts.tv_sec) * 1000 + static_cast<uint64_t> (ts.tv_nsec) / 1000000;
}

uint64_t host_nanoseconds ()
{
  timespec ts;
  ::clock_gettime (CLOCK_REALTIME, &ts);
  return static_cast<uint64_t> (ts.tv_sec) * 1000000000ull + static_cast<uint64_t> (ts.tv_nsec);
}
