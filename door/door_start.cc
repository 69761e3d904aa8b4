// Door start-up (the Door state filled from the control file, the drop file
// and the clock, the port opened, the caller greeted) and the runtime's exit
// procedure.
#include "door/door_start.h"

#include "comms/port.h"
#include "door/call_log.h"
#include "door/caller_port.h"
#include "door/ansi.h"
#include "door/control_file.h"
#include "door/door_state.h"
#include "door/drop_file.h"
#include "door/input.h"
#include "door/line_check.h"
#include "door/logon.h"
#include "door/sysop_keys.h"
#include "door/output.h"
#include "door/terminal_probe.h"
#include "door/utilities.h"
#include "door/watchdogs.h"
#include "platform/console_guard.h"
#include "platform/crt.h"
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
  d.line_char_ahead = -1;
  d.line_after_cr = false;
  d.stacked_input.clear ();
  d.end_reason = call_end::none;
  d.previous_exit = get_exit_proc ();
  set_exit_proc (door_shutdown);
  set_error_stop_notice (door_error_stop);
  door_set_page_pause (door_more_prompt);
  d.status_pending = true;
  door_setup_alt_keys ();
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

  door_start_call_time ();
  read_drop_file ();
  door_caller_port_start ();
  call_log_start ();
  // The sysop's console is never the caller's terminal.
  console_guard_line (d.local_mode ? 0 : d.com_port);
  std::string given_up = console_guard_note ();
  if (!given_up.empty ())
    call_log_line (given_up);
  door_check_local_console ();
  show_system_info ();

  if (!d.local_mode) {
    // A port without a line would run the call on nothing.
    door_check_line (control_file_name);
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
      door_no_fossil (control_file_name);
    }
  }
  // The caller's terminal is asked before the door's first byte reaches it.
  door_terminal_start ();

  d.fore_colour = static_cast<uint8_t> (d.normal_fore);
  d.back_colour = static_cast<uint8_t> (d.normal_back);
  door_set_foreground (d.normal_fore);
  door_set_background (d.normal_back);
  d.more_on = true;
  d.line_count = 1;
  d.time_check_on = true;
  d.time_adjust = 0;
  door_banner ();
  door_text_stream.open ();
}

// The runtime's exit procedure: the local screen and cursor as they were,
// the caller's line left clean and its output sent, the internal driver's
// port closed.
void door_shutdown ()
{
  if (crt_mode () != door_state.saved_video_mode)
    crt_set_mode (door_state.saved_video_mode);
  cursor_on ();
  if (port_in_use) {
    port_in_use = false;
    if (port_opened ())
      door_leave_line_clean ();
    port_flush_output ();
    if (port_internal)
      port_close ();
  }
  set_exit_proc (door_state.previous_exit);
}

// Opens the caller's port at the locked speed, or else the caller's speed; a
// speed above its 16-bit field leaves the port at the speed it has.
void door_open_port ()
{
  const door_state_t &d = door_state;
  port_open (d.com_port);
  bool locked = d.lock_baud != 0 || d.lock_baud_over_16_bits;
  uint16_t speed = locked ? d.lock_baud : d.baud_rate;
  if (locked ? d.lock_baud_over_16_bits : d.baud_rate_over_16_bits)
    port_keep_speed (speed);
  else
    port_set_speed (speed);
}

// Names the door library to the caller and the sysop.
void door_banner ()
{
  door_writeln ("");
  door_writeln ("PORTICO door library, version 5.01 of 3-10-92");
  door_writeln ("Every line of this door runs on its own routines.");
  door_writeln ("");
}
