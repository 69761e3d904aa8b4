// Door start-up, the runtime's exit procedure and the two watchdogs (time
// limit and lost carrier).
#pragma once

#include <cstdint>
#include <string>

void door_start (const std::string &control_file_name);
void door_shutdown ();
void door_open_port ();
void door_banner ();

struct elapsed_time {
  int hours, minutes, seconds;
};
elapsed_time door_elapsed_time (int now_h, int now_m, int now_s,
                                int start_h, int start_m, int start_s);
int16_t door_minutes_left ();

// Ends the program when the time is up (called by the status refresh).
void door_time_watchdog ();

// Ends the program when the caller's carrier (or the local console) is gone.
void door_carrier_watchdog ();
