// The sysop's procedures on the ALT keys: the hot-key help on the local
// screen, the forced chat with the caller and the drop to a DOS shell, and
// their bindings in the ALT-key table (the table is the ALT-key module's).
#include "door/sysop_keys.h"

#include <string>

#include "comms/port.h"
#include "door/alt_keys.h"
#include "door/door_state.h"
#include "door/input.h"
#include "door/logon.h"
#include "door/output.h"
#include "door/utilities.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "platform/shell.h"

namespace {

// Chat lines break once the local cursor passes this column.
constexpr int chat_wrap_column = 75;

// A single-line box around a title, on the local screen.
void local_title_box (const std::string &title)
{
  std::string bar (title.size () + 2, static_cast<char> (196));
  door_local_writeln (std::string (1, static_cast<char> (218)) + bar + static_cast<char> (191));
  door_local_writeln (std::string (1, static_cast<char> (179)) + " " + title + " " +
                      static_cast<char> (179));
  door_local_writeln (std::string (1, static_cast<char> (192)) + bar + static_cast<char> (217));
}

// One line of the help: a light cyan key and a light grey meaning.
void help_line (const std::string &key, const std::string &meaning)
{
  door_local_foreground (11);
  door_local_write (key);
  door_local_foreground (7);
  door_local_writeln (meaning);
}

// Waits for one key of the local keyboard and throws it away, the second
// code of an extended key included.
void wait_local_key ()
{
  if (kbd_read_key () == 0 && kbd_key_pressed ())
    kbd_read_key ();
}

} // namespace

// Draws the help: the title box, the arrow keys and every named ALT key in
// letter order, and the prompt on row 20.
void door_hotkey_help_draw ()
{
  door_local_foreground (14);
  local_title_box ("Portico Hot-Key Help Info");
  door_local_writeln ("");
  help_line ("UP-ARR: ", "Time limit + 2");
  help_line ("DN-ARR: ", "Time limit - 2");
  for (int i = 0; i < 26; ++i) {
    const alt_key_entry &e = door_state.alt_keys[i];
    if (!e.name.empty ())
      help_line (std::string ("ALT-") + static_cast<char> ('A' + i) + ":  ", e.name);
  }
  crt_goto_xy (1, 20);
  door_local_foreground (10);
  door_local_write ("- Any key to continue -");
}

// ALT-H: the list of the sysop's keys on the local screen, until a local key.
void door_hotkey_help ()
{
  door_writeln ("");
  door_writeln ("Sysop using system, please stand-by....");
  save_screen ();
  crt_clr_scr ();
  int fore = door_state.local_fore, back = door_state.local_back;

  door_hotkey_help_draw ();
  wait_local_key ();
  door_state.local_fore = fore;
  door_state.local_back = back;
  restore_screen ();
}

// ALT-C: a typed conversation on both screens, the sysop in light blue and
// the caller in yellow, words wrapped at column 75, until ESC.
void door_chat ()
{
  door_writeln ("");
  door_set_foreground (12);
  door_writeln ("Chat mode enabled. ESC exits.");
  door_set_foreground (9);

  bool remote_side = false;
  int wrap_column = 0;
  std::string word;
  uint8_t k = 0;
  while (k != 27) {
    k = door_read_key ();
    if (door_state.last_key_remote != remote_side) {
      door_set_foreground (door_state.last_key_remote ? 14 : 9);
      remote_side = door_state.last_key_remote;
    }
    door_write (std::string (1, static_cast<char> (k)));
    if (k == 8) {
      door_write (" \b");
      if (!word.empty ())
        word.pop_back ();
    } else if (k == 13) {
      door_write ("\n");
      wrap_column = 0;
      word.clear ();
    } else if (k == ' ') {
      wrap_column = crt_where_x ();
      word.clear ();
    } else
      word.push_back (static_cast<char> (k));

    if (crt_where_x () > chat_wrap_column) {
      if (wrap_column != 0) {
        // Move the unfinished word to the next line.
        while (crt_where_x () > wrap_column)
          door_write ("\b \b");
        door_writeln ("");
        door_write (word);
        // The word now starts the line: a further break is a hard one.
        wrap_column = 0;
      } else
        door_writeln ("");
    }
  }
  door_set_foreground (door_state.normal_fore);
}

// Runs the command interpreter on the sysop's terminal with the caller's
// port closed meanwhile, then brings the port and the screen back.
void door_drop_to_dos ()
{
  save_screen ();
  if (!door_state.local_mode) {
    // The stand-by message reaches the caller before the port closes.
    port_flush_output ();
    port_close ();
  }
  run_command_interpreter ();
  if (!door_state.local_mode)
    port_open (door_state.com_port);
  restore_screen ();
}

// ALT-D: announces the shell to the caller, then drops to it.
void door_drop_to_dos_key ()
{
  door_writeln ("");
  door_writeln ("Sysop dropping to Dos, please stand-by....");
  door_drop_to_dos ();
}

// Chat, the shell, the help and the system information on C, D, H and I.
void door_setup_alt_keys ()
{
  door_clear_alt_keys ();
  door_bind_alt_key ('C', door_chat, "Forced Chat");
  door_bind_alt_key ('D', door_drop_to_dos_key, "Drop To Dos");
  door_bind_alt_key ('H', door_hotkey_help, "Help");
  door_bind_alt_key ('I', show_system_info, "System Info");
}
