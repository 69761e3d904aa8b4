// The system clock and the random-number generator, as DOS gives them:
// the local date and time of day, and a generator seeded from the clock.
#pragma once

#include <cstdint>

struct dos_date {
  int year;          // four digits
  int month;         // 1-12
  int day;           // 1-31
  int day_of_week;   // 0 Sunday - 6 Saturday
};

struct dos_time {
  int hour, minute, second, hundredths;
};

dos_date get_date ();
dos_time get_time ();

// The local date and time of one moment with the local time's offset from
// UTC, for time stamps that name their zone.
struct local_moment {
  dos_date date;
  dos_time time;
  int utc_offset_minutes;  // local time less UTC
};
local_moment get_local_moment ();

// Milliseconds on a clock that never goes backwards (for waits and refreshes).
uint64_t ticks_ms ();

// The ticks at which the time of day's current second began: whole seconds
// counted on the ticks from here fall as the time of day's seconds do, and
// go on evenly when the time of day is set or changes to summer time.
uint64_t ticks_ms_at_second ();

// Seeds the generator from the high-resolution clock (nanoseconds).
void randomize ();

// A uniform random integer in [0, n); 0 when n is 0 or less.
int random_int (int n);

// For tests: seeds the generator with a fixed value.
void randomize_with (uint64_t seed);
