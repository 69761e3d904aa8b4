// The PC speaker and the millisecond delay. There is no speaker to drive: tones
// are silent, but every sound, no_sound and delay is recorded in order so that
// music and pauses can be checked; tests can switch the real waiting off.
#pragma once

#include <vector>

enum class speaker_op { sound, no_sound, delay };

struct speaker_event {
  speaker_op op;
  int value;  // hertz for sound, milliseconds for delay, 0 for no_sound
  bool operator== (const speaker_event &) const = default;
};

void sound (int hz);
void no_sound ();
void delay (int ms);

// For tests: the recorded events, clearing them, and switching real waits off.
const std::vector<speaker_event> &speaker_events ();
void speaker_clear_events ();
void delay_set_real (bool real);
