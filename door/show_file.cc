// Showing a text file to the caller and on the local screen: the extension
// chosen by the caller's graphics level, the page prompt of plain files, the
// Ctrl-S pause and the Ctrl-K / Ctrl-C abort, and the missing-file message.
#include "door/show_file.h"

#include <string>

#include "comms/port.h"
#include "door/door_state.h"
#include "door/input.h"
#include "door/output.h"
#include "door/utilities.h"
#include "platform/crt.h"
#include "platform/dos_file.h"

namespace {

// File extensions by graphics level 0-4.
const char *const level_extension[5] = {"", "", ".ASC", ".ANS", ".MUS"};

constexpr uint8_t ctrl_c = 3, ctrl_k = 11, ctrl_s = 19, ctrl_z = 26;

// The longest text door_write takes (a character may add a CR before it).
constexpr std::size_t run_length = 254;

// The page pause between plain pages; sets stop or non_stop by the answer.
void page_prompt (bool &stop, bool &non_stop)
{
  door_write ("Continue,Stop,Non-stop ? ");
  uint8_t k = door_read_key ();
  door_write (std::string (26, '\b'));
  crt_clr_eol ();
  if (k == 'S' || k == 's')
    stop = true;
  else if (k == 'N' || k == 'n')
    non_stop = true;
}

}  // namespace

// Shows the named file (with the extension for the caller's level when the
// name has none), or says that it is missing.
void door_show_file (const std::string &name)
{
  const bool saved_more = door_state.more_on;
  const bool saved_ansi = door_state.local_ansi;
  auto restore = [&] {
    door_state.more_on = saved_more;
    door_state.local_ansi = saved_ansi;
  };
  door_state.more_on = false;
  door_state.local_ansi = true;
  int line = 1;
  bool non_stop = false, stop = false;
  uint8_t last_key = ' ';

  std::string file_name = name;
  if (name.find ('.') == std::string::npos) {
    file_name = "ERROR";
    int top = door_state.graphics > 4 ? 4 : door_state.graphics;
    for (int level = top; level >= 0; --level) {
      std::string candidate = name + level_extension[level];
      if (file_exists (candidate)) {
        file_name = candidate;
        non_stop = level == 2 || level == 3;
        break;
      }
    }
  }

  std::string bytes;
  if (dos_read_file_checked (file_name, bytes) != dos_ok) {
    door_writeln ("File " + name + " missing - please inform sysop");
    restore ();
    return;
  }
  bytes = door_resets_with_background (bytes);

  uint8_t previous = 0;
  std::size_t i = 0;
  while (i < bytes.size ()) {
    if (previous == '\n')
      ++line;
    if (line == 24 && !non_stop) {
      line = 1;
      page_prompt (stop, non_stop);
    }
    uint8_t c = static_cast<uint8_t> (bytes[i]);
    if (c == ctrl_z)
      break;
    if (door_key_waiting ()) {
      last_key = door_read_key ();
      if (last_key == ctrl_s)
        last_key = door_read_key ();
    }
    if (last_key == ctrl_k || last_key == ctrl_c) {
      if (!door_state.local_mode)
        port_purge_output ();
      door_writeln ("");
      restore ();
      return;
    }
    if (stop)
      break;
    // This character and those after it go out as one text, up to the next
    // page prompt, the end of the file or a text's length; the caller's keys
    // are looked at between texts.
    std::string run;
    for (;;) {
      // A line ended by LF alone still reaches the caller as CR LF.
      if (c == '\n' && previous != '\r')
        run.push_back ('\r');
      run.push_back (static_cast<char> (c));
      previous = c;
      if (++i == bytes.size () || run.size () >= run_length)
        break;
      c = static_cast<uint8_t> (bytes[i]);
      if (c == ctrl_z)
        break;
      if (previous == '\n') {
        if (line + 1 == 24 && !non_stop)
          break;
        ++line;
      }
    }
    door_write (run);
  }
  restore ();
  door_set_foreground (door_state.normal_fore);
}
