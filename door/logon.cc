// The console logons of the BBS types that read no drop file (maintenance,
// local, sysop fast) and the sysop's system-information screen. Everything
// here is written on the local screen only and read from the local keyboard.
#include "door/logon.h"

#include "door/door_state.h"
#include "door/drop_file_readers.h"
#include "door/output.h"
#include "door/utilities.h"
#include "platform/console_guard.h"
#include "platform/control_file_words.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/speaker.h"

namespace {

// A single-line box of three rows around a middle text.
void write_box (const std::string &middle)
{
  std::string bar (middle.size (), static_cast<char> (196));
  door_local_writeln ("");
  door_local_writeln (static_cast<char> (218) + bar + static_cast<char> (191));
  door_local_writeln (static_cast<char> (179) + middle + static_cast<char> (179));
  door_local_writeln (static_cast<char> (192) + bar + static_cast<char> (217));
  door_local_writeln ("");
}

// The logons' common end: a sysop-level local player with two hours.
void local_player ()
{
  door_state.graphics = 3;
  door_state.time_limit = 120;
  door_state.access_level = 255;
}

}  // namespace

// The maintenance logon: SYSTEM MAINT, nothing shown or asked.
void maintenance_logon ()
{
  door_state.local_mode = true;
  door_state.user_first_name = "SYSTEM";
  door_state.user_last_name = "MAINT";
  door_state.time_limit = 120;
  door_state.graphics = 3;
}

// The local logon: asks for the player's name, the sysop's when left blank.
void local_logon ()
{
  int32_t node = text_to_int (param_str (1));
  if (node > 0)
    door_state.node = static_cast<uint8_t> (node);
  door_state.local_mode = true;
  write_box (std::string (10, ' ') + "Local Logon" + std::string (10, ' '));
  door_local_writeln ("Please enter your name below (or leave blank for "
                      + door_state.sysop_first_name + " "
                      + door_state.sysop_last_name + "):");
  door_local_write (">");
  std::string answer = kbd_read_line (255);
  if (answer.empty ()) {
    door_state.user_first_name = door_state.sysop_first_name;
    door_state.user_last_name = door_state.sysop_last_name;
  } else {
    split_user_name (answer, door_state.user_first_name, door_state.user_last_name);
    if (door_state.user_last_name.empty ()) {
      door_local_writeln ("Please enter your last name:");
      door_local_write (">");
      door_state.user_last_name = kbd_read_line (255);
    }
  }
  local_player ();
}

// The sysop fast logon: the sysop plays under his own name without a question.
void sysop_fast_logon ()
{
  door_state.user_first_name = door_state.sysop_first_name;
  door_state.user_last_name = door_state.sysop_last_name;
  door_state.local_mode = true;
  write_box (std::string (8, ' ') + "Sysop Fast Logon" + std::string (7, ' '));
  local_player ();
}

// The name the sysop plays under.
void sysop_fast_logon_name ()
{
  door_local_writeln ("Assuming user name of : " + door_state.user_first_name + " "
                      + door_state.user_last_name);
}

// The sysop's summary of the caller and the line, then a short pause when
// a console shows it.
void show_system_info ()
{
  const door_state_t &d = door_state;
  write_box (" Current System Information ");
  door_local_writeln ("   Baud rate: " + number_text (d.baud_rate));
  door_local_writeln ("       Local: " + std::string (d.local_mode ? "TRUE" : "FALSE"));
  door_local_writeln ("    Graphics: " + number_text (d.graphics));
  door_local_writeln ("   Time left: " + number_text (d.time_limit));
  door_local_writeln ("    Com Port: " + number_text (d.com_port));
  door_local_writeln ("        User: " + d.user_first_name + " " + d.user_last_name);
  door_local_writeln ("Access level: " + number_text (static_cast<uint16_t> (d.access_level)));
  door_local_writeln (" Node number: " + number_text (d.node));
  door_local_writeln (" Locked Baud: "
                      + (d.lock_baud == 0 ? std::string ("Not Locked")
                                          : number_text (d.lock_baud)));
  door_local_writeln ("");
  door_local_writeln ("Software....: " + bbs_type_name (d.bbs_type));
  door_local_writeln ("Drop file...: " + bbs_drop_file_name (d.bbs_type, d.node));
  door_local_writeln ("Drop Path...: " + d.bbs_path);
  door_local_writeln ("");
  // The pause lets the sysop see the screen; with no console nobody does.
  if (console_guard_shown ())
    delay (250);
}
