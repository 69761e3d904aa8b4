// Door start-up (the Door state filled from the control file, the drop file
// and the clock, the port opened, the caller greeted), the runtime's exit
// procedure, and the two watchdogs: the time limit and the lost carrier.
#include "door/door_start.h"

#include "comms/port.h"
#include "door/alt_keys.h"
#include "door/call_log.h"
#include "door/ansi.h"
#include "door/control_file.h"
#include "door/door_state.h"
#include "door/drop_file.h"
#include "door/extra_keys.h"
#include "door/logon.h"
#include "door/output.h"
#include "door/utilities.h"
#include "platform/clock.h"
#include "platform/console_guard.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/speaker.h"

namespace {

// Which driver door_start opened the caller's port with, for the exit.
bool port_in_use = false;
bool port_internal = false;

}  // namespace

// Fills the Door state, opens the caller's port and greets the caller.
void door_start (const std::string &control_file_name)
{
  door_state_t &d = door_state;
  ansi_install ();
  d.saved_video_mode = static_cast<uint16_t> (crt_mode ());
  d.local_ansi = false;
  d.screen_rows = 25;
  crt_window (1, 1, crt_columns, 25);
  crt_clr_scr ();
  crt_window (1, 1, crt_columns, 24);
  d.node = 1;
  d.pending_key = 0;
  d.stacked_input.clear ();
  d.carrier_lost = false;
  d.previous_exit = get_exit_proc ();
  set_exit_proc (door_shutdown);
  d.status_pending = true;
  door_setup_alt_keys ();
  door_extras_install ();
  read_control_file (control_file_name);

  d.screen_rows = 25;
  if (d.no_direct)
    crt_set_bios_output (true);
  if (d.big_screen) {
    crt_set_mode (crt_mode_font8x8);
    d.screen_rows = static_cast<uint8_t> (crt_rows ());
  }
  crt_window (1, 1, crt_columns, d.screen_rows);
  crt_clr_scr ();
  crt_window (1, 1, crt_columns, d.screen_rows - 1);
  door_local_foreground (7);
  door_local_background (0);
  d.normal_fore = 7;
  d.normal_back = 0;

  dos_time now = get_time ();
  d.start_hour = static_cast<uint16_t> (now.hour);
  d.start_minute = static_cast<uint16_t> (now.minute);
  d.start_second = static_cast<uint16_t> (now.second);
  read_drop_file ();
  door_extras_start ();
  // The sysop's console is never the caller's terminal.
  console_guard_line (d.local_mode ? 0 : d.com_port);
  std::string given_up = console_guard_note ();
  if (!given_up.empty ())
    call_log_line (given_up);
  show_system_info ();

  if (!d.local_mode) {
    if (d.use_fossil)
      port_use_fossil ();
    else
      port_use_internal ();
    door_open_port ();
    port_in_use = true;
    port_internal = !d.use_fossil;
    if (d.use_fossil && !port_opened ()) {
      door_local_writeln ("");
      door_local_writeln ("Fossil was not initialized properly! You should change to INTERNAL");
      door_local_writeln ("communications routines.");
      delay (1000);
    }
  }

  d.fore_colour = static_cast<uint8_t> (d.normal_fore);
  d.back_colour = static_cast<uint8_t> (d.normal_back);
  door_set_foreground (d.normal_fore);
  door_set_background (d.normal_back);
  d.more_on = true;
  d.line_count = 1;
  d.time_check_on = true;
  d.time_adjust = 0;
  door_banner ();
  d.user_first_name = upper_text (d.user_first_name).substr (0, user_name_cap);
  d.user_last_name = upper_text (d.user_last_name).substr (0, user_name_cap);
  if (d.node == 0)
    d.node = 1;
  door_text_stream.open ();
}

// The runtime's exit procedure: the local screen and cursor as they were,
// the caller's output sent, the internal driver's port closed.
void door_shutdown ()
{
  if (crt_mode () != door_state.saved_video_mode)
    crt_set_mode (door_state.saved_video_mode);
  cursor_on ();
  if (port_in_use) {
    port_in_use = false;
    port_flush_output ();
    if (port_internal)
      port_close ();
  }
  set_exit_proc (door_state.previous_exit);
}

// Opens the caller's port at the locked speed, or else the caller's speed.
void door_open_port ()
{
  port_open (door_state.com_port);
  port_set_speed (door_state.lock_baud != 0 ? door_state.lock_baud
                                            : door_state.baud_rate);
}

// Names the door library to the caller and the sysop.
void door_banner ()
{
  door_writeln ("");
  door_writeln ("PORTICO door library, version 5.01 of 3-10-92");
  door_writeln ("Every line of this door runs on its own routines.");
  door_writeln ("");
}

// Hours, minutes and seconds from the start time to now; one midnight
// between them is allowed for.
elapsed_time door_elapsed_time (int now_h, int now_m, int now_s,
                                int start_h, int start_m, int start_s)
{
  if (now_h < start_h)
    now_h += 24;
  int32_t d = (now_h * 3600 + now_m * 60 + now_s)
              - (start_h * 3600 + start_m * 60 + start_s);
  elapsed_time e;
  e.hours = d >= 3600 ? d / 3600 : 0;
  d -= (d / 3600) * 3600;
  e.minutes = d >= 60 ? d / 60 : 0;
  d -= (d / 60) * 60;
  e.seconds = d;
  return e;
}

// The caller's minutes left; only whole elapsed minutes count.
int16_t door_minutes_left ()
{
  dos_time now = get_time ();
  elapsed_time e = door_elapsed_time (now.hour, now.minute, now.second,
                                      door_state.start_hour, door_state.start_minute,
                                      door_state.start_second);
  return static_cast<int16_t> (door_state.time_limit - (e.hours * 60 + e.minutes)
                               + door_state.time_adjust);
}

// Ends the program when the caller's time is used up.
void door_time_watchdog ()
{
  if (!door_state.time_check_on || door_minutes_left () >= 1)
    return;
  // No second strike from a key wait on the way out, and no page pause
  // waiting for a caller whose time is up.
  door_state.time_check_on = false;
  door_state.more_on = false;
  cursor_on ();
  door_writeln ("(*** Time limit exceeded ***)");
  door_writeln ("");
  halt (0);
}

// Ends the program when the caller hung up, or in local play when the
// console's terminal is gone.
void door_carrier_watchdog ()
{
  bool gone = door_state.local_mode ? console_hung_up () : !port_carrier ();
  if (!gone)
    return;
  door_local_writeln ("");
  door_local_writeln ("Carrier Dropped, returning to BBS.");
  door_state.carrier_lost = true;
  // Nobody is left to answer a page pause in the farewell.
  door_state.more_on = false;
  halt (0);
}
