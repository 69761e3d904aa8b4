// The DOOR32.SYS reader: eleven lines (comm type, comm handle, speed, BBS,
// user record, real name, alias, security level, minutes left, emulation,
// node). Comm type 0 is local, 1 the COM port named by the handle, 2 the
// socket named by the handle, spoken to with telnet handling.
#include "door/door32.h"

#include <cstdint>

#include "door/control_file.h"
#include "door/door_state.h"
#include "door/drop_file_readers.h"
#include "door/output.h"
#include "door/utilities.h"
#include "platform/dos_file.h"
#include "platform/line_options.h"

namespace {

const char missing_message[] = "Cannot load DOOR32.SYS";
const char bad_handle_message[] = "Invalid DOOR32.SYS comm handle";

// Comm types; 0 (local) and any unknown type run the call locally.
constexpr int comm_serial = 1, comm_telnet = 2;
constexpr int highest_com_port = 9;

// A number line: surrounding spaces and tabs removed, then the standard
// integer conversion.
int32_t number_line (const std::string &s)
{
  std::size_t b = s.find_first_not_of (" \t");
  if (b == std::string::npos)
    return 0;
  std::size_t e = s.find_last_not_of (" \t");
  return text_to_int (s.substr (b, e + 1 - b));
}

}  // namespace

// Reads DOOR32.SYS and, for a socket, names the caller's line.
void read_door32 ()
{
  door_state_t &d = door_state;
  door_local_writeln ("Opening \"DOOR32.SYS\".");
  text_reader file;
  if (file.open_checked (d.bbs_path + "DOOR32.SYS") != dos_ok)
    drop_file_error (missing_message, dos_failure_detail ());
  std::string lines[12];
  for (int n = 1; n <= 11 && !file.eof (); ++n)
    lines[n] = file.read_line ();
  file.close ();

  int32_t comm_type = number_line (lines[1]);
  int32_t handle = number_line (lines[2]);
  int32_t baud = number_line (lines[3]);
  if (comm_type == comm_telnet) {
    if (!com_handle_is_socket (handle))
      drop_file_error (bad_handle_message, d.bbs_path + "DOOR32.SYS: comm handle "
                                               + number_text (handle) + " is not an open socket");
    d.local_mode = false;
    d.com_port = 1;
    // The handle is the caller: it takes the place of any LINE setting.
    d.line_setting = com_line_for_telnet_handle (handle);
  } else if (comm_type == comm_serial) {
    if (handle < 1 || handle > highest_com_port)
      drop_file_error (bad_handle_message, d.bbs_path + "DOOR32.SYS: comm handle "
                                               + number_text (handle) + " is not a COM port 1-9");
    d.local_mode = false;
    d.com_port = static_cast<uint8_t> (handle);
  } else {
    d.local_mode = true;
    d.com_port = 0;
  }
  // Speeds above what the field holds are kept as its highest value, and
  // the port keeps the speed it has.
  d.baud_rate = static_cast<uint16_t> (baud < 0 ? 0 : baud > 65535 ? 65535 : baud);
  d.baud_rate_over_16_bits = baud > 65535;

  split_user_name (lines[6], d.user_first_name, d.user_last_name);
  d.access_level = static_cast<int16_t> (number_line (lines[8]));
  d.time_limit = static_cast<int16_t> (number_line (lines[9]));
  d.graphics = number_line (lines[10]) >= 1 ? 3 : 1;
  d.node = static_cast<uint8_t> (number_line (lines[11]));
}
