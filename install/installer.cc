// The order of the installer's screens; each step is its own file's.
#include "install/installer.h"

#include "install/control_file.h"
#include "install/field_screens.h"
#include "install/screen.h"
#include "install/settings.h"
#include "install/start_script.h"
#include "platform/crt.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"

namespace {

// Both files the installer writes, checked before anything is asked or
// written: a name that is a symbolic link out of this directory or no regular
// file, or a control file's name that more than one file answers to, stops
// it with neither file written.
void check_files_to_write ()
{
  std::string clash = dos_names_clash (control_file_name ());
  if (!clash.empty ())
    stop_with_message (1, "ERROR: " + clash);
  for (const std::string &name : {control_file_name (), start_script_name ()})
    if (dos_write_target_checked (name) != dos_ok)
      stop_with_message (1, "ERROR: " + dos_failure_detail ());
}

}  // namespace

void run_installer ()
{
  if (!kbd_present ())
    stop_with_message (1, "rolvan-install asks its questions at the console: run it in a terminal.");
  draw_install_screen ();
  ask_door_name ();
  ask_node ();
  check_files_to_write ();
  load_or_create_control_file ();
  ask_com_port ();
  ask_sysop_first_name ();
  ask_sysop_last_name ();
  ask_bbs_name ();
  ask_bbs_type ();
  ask_bbs_path ();
  ask_mono_monitor ();
  ask_fossil_driver ();
  if (is_game_door ()) {
    ask_turns_per_day ();
    ask_money_per_week ();
    ask_ansi_bulletin ();
    ask_ascii_bulletin ();
  }
  confirm_and_save_control_file ();
  write_sample_batch ();
  crt_text_attr (attr_light_grey_on_black);
}
