// The drop-file readers, one per BBS package: each takes from its file the
// caller's name, security level, minutes, line and terminal level into the
// Door state. Dispatch and normalisation are read_drop_file's.
#include "door/drop_file_readers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "door/call_log.h"
#include "door/control_file.h"
#include "door/door_state.h"
#include "door/output.h"
#include "door/utilities.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "platform/speaker.h"

uint8_t control_file_com_port = 0;

namespace {

// Cuts a text to a field's capacity.
std::string cut (const std::string &s, std::size_t cap)
{
  return s.size () > cap ? s.substr (0, cap) : s;
}

// One leading space removed, then all trailing spaces.
std::string trimmed (std::string s)
{
  if (!s.empty () && s[0] == ' ')
    s.erase (0, 1);
  while (!s.empty () && s.back () == ' ')
    s.pop_back ();
  return s;
}

// Character n (1-based) of a line as text, empty past its end.
std::string char_at (const std::string &s, std::size_t n)
{
  return n <= s.size () ? s.substr (n - 1, 1) : std::string ();
}

uint16_t number16 (const std::string &s)
{
  return static_cast<uint16_t> (text_to_int (s));
}

// The caller's speed in its 16-bit field; a speed above what the field
// holds is noted, for the port then keeps the speed it has.
void set_baud_rate (const std::string &s)
{
  int32_t speed = text_to_int (s);
  door_state.baud_rate = static_cast<uint16_t> (speed);
  door_state.baud_rate_over_16_bits = speed > 65535;
}

uint8_t number8 (const std::string &s)
{
  return static_cast<uint8_t> (text_to_int (s));
}

// Splits a name into the caller's names.
void set_user_name (const std::string &name)
{
  split_user_name (name, door_state.user_first_name, door_state.user_last_name);
}

// The name rule where a NUL byte also marks the end of the first name.
std::string nul_as_space (std::string s)
{
  for (char &c : s)
    if (c == '\0')
      c = ' ';
  return s;
}

// A text drop file read line by line from the first; lines past the end are
// empty. A file that does not open ends the program with the reader's message.
class drop_lines {
 public:
  drop_lines (const std::string &file_name, int bbs_type)
  {
    if (file_.open_checked (door_state.bbs_path + file_name) != dos_ok)
      drop_file_error (drop_file_missing_message (bbs_type), dos_failure_detail ());
  }
  ~drop_lines () { file_.close (); }

  // Reads line n, skipping the lines before it.
  std::string line (int n)
  {
    std::string s;
    while (read_ < n) {
      s = file_.eof () ? std::string () : file_.read_line ();
      ++read_;
    }
    return s;
  }

 private:
  text_reader file_;
  int read_ = 0;
};

// The value of a 4-byte Microsoft Binary Format single.
double mbf_single (const std::string &rec, int offset)
{
  const auto b = [&] (int i) { return static_cast<uint8_t> (rec[offset + i]); };
  int exponent = b (3);
  if (exponent == 0)
    return 0.0;
  uint32_t fraction = (static_cast<uint32_t> (b (2) & 0x7f) << 16) | (b (1) << 8) | b (0);
  double value = std::ldexp (1.0 + fraction / 8388608.0, exponent - 129);
  return (b (2) & 0x80) ? -value : value;
}

// Reads a 128-byte PCBOARD.SYS block, or ends the program.
std::string pcboard_block (const std::string &file_name, int bbs_type)
{
  std::string bytes;
  if (dos_read_file_checked (door_state.bbs_path + file_name, bytes, dos_small_file_limit) != dos_ok)
    drop_file_error (drop_file_missing_message (bbs_type), dos_failure_detail ());
  if (bytes.size () < 128)
    run_error_with (dos_read_past_end, door_state.bbs_path + file_name + ": "
                                           + number_text (static_cast<long> (bytes.size ()))
                                           + " bytes, a record has 128");
  return bytes.substr (0, 128);
}

// Removes leading and trailing spaces and NULs while more than one character is left.
std::string clean_pcboard_name (std::string s)
{
  const auto blank = [] (char c) { return c == ' ' || c == '\0'; };
  while (s.size () > 1 && blank (s.front ()))
    s.erase (0, 1);
  while (s.size () > 1 && blank (s.back ()))
    s.pop_back ();
  return s;
}

}  // namespace

void split_user_name (const std::string &name, std::string &first, std::string &last)
{
  first.clear ();
  last.clear ();
  bool first_done = false;
  for (char c : name) {
    if (c == ' ') {
      first_done = true;
    } else if (!first_done) {
      first.push_back (c);
    } else {
      last.push_back (c);
    }
  }
}

std::string drop_file_missing_message (int bbs_type)
{
  switch (bbs_type) {
  case bbs_rbbs:
    return "Can't open DORINFO" + number_text (door_state.node) + ".DEF";
  case bbs_pcb12:
    return "Can't read system file PCBOARD.SYS";
  case bbs_pcb14:
    return "... Unable to open pcboard.sys file...";
  case bbs_phoenix:
    return "Error in opening \"info.bbs\"";
  case bbs_wwiv:
    return "Error in opening \"Chain.txt\"";
  case bbs_wildcat:
    return "Error in opening \"Callinfo.bbs\"";
  case bbs_doorsys:
    return "Cannot load DOOR.SYS";
  case bbs_spitfire:
    return "Cannot load SFDOORS.DAT";
  case bbs_2am:
    return "Cannot open JUMPER.DAT";
  default:
    return "Cannot open the drop file";
  }
}

void drop_file_error (const std::string &message, const std::string &detail)
{
  config_error (message, detail);
  halt (0);
}

// DORINFOn.DEF, written by RBBS and QuickBBS.
void read_dorinfo ()
{
  drop_lines f ("DORINFO" + number_text (door_state.node) + ".DEF", bbs_rbbs);
  door_state.local_mode = false;

  door_state.com_port = number8 (char_at (f.line (4), 4));
  if (door_state.com_port == 0)
    door_state.local_mode = true;

  std::string speed = upper_text (f.line (5));
  std::size_t baud = speed.find ("BAUD");
  std::string text;
  if (baud != std::string::npos && baud >= 1)
    text = speed.substr (0, baud - 1);
  if (!text.empty () && text[0] == ' ')
    text.erase (0, 1);
  set_baud_rate (text);
  if (text == "LOCA" || text == "LOCAL" || door_state.baud_rate == 0)
    door_state.local_mode = true;

  door_state.user_first_name = f.line (7);
  door_state.user_last_name = f.line (8);
  door_state.graphics = number8 (trimmed (f.line (10))) + 1 + (door_state.color1 ? 1 : 0);
  door_state.access_level = static_cast<int16_t> (number16 (trimmed (f.line (11))));
  door_state.time_limit = static_cast<int16_t> (number16 (trimmed (f.line (12))));
}

// PCBOARD.SYS as PCBoard 12 writes it: one 128-byte record.
void read_pcboard12 ()
{
  door_state.access_level = 0;
  door_state.local_mode = false;
  std::string rec = pcboard_block ("PCBOARD.SYS", bbs_pcb12);

  set_user_name (nul_as_space (rec.substr (14, 25)));

  door_state.baud_rate = 300;
  char s1 = rec[10], s2 = rec[11];
  if (s1 == 'L')
    door_state.local_mode = true;
  else if (s1 == '2')
    door_state.baud_rate = 2400;
  else if (s1 == '4')
    door_state.baud_rate = 4800;
  else if (s1 == '9')
    door_state.baud_rate = 9600;
  else if (s1 == '1' && s2 == '2')
    door_state.baud_rate = 1200;
  else if (s1 == '1' && s2 == '9')
    door_state.baud_rate = 19200;

  door_state.graphics = rec[57] == '0' ? 1 : 3;

  // Seconds left as the record holds them; a negative balance is no time.
  double seconds = std::trunc (mbf_single (rec, 72)) + std::trunc (mbf_single (rec, 76))
                   - std::trunc (mbf_single (rec, 80));
  double minutes = std::round (seconds / 60.0);
  if (minutes < 0)
    minutes = 0;
  if (minutes > 255)
    minutes = 255;
  door_state.time_limit = static_cast<int16_t> (minutes);

  // The record names no port: the control file's COMPORT stands.
  door_state.com_port = control_file_com_port;
}

// PCBOARD.SYS as PCBoard 14 writes it: one 128-byte block (byte offsets from 0).
void read_pcboard14 ()
{
  std::string rec = pcboard_block ("PCBoard.Sys", bbs_pcb14);

  char letter = rec[11];
  uint8_t graphics = letter == 'Y' ? 3 : 1;

  std::string speed = rec.substr (13, 5);
  while (!speed.empty () && speed.back () == ' ')
    speed.pop_back ();
  uint16_t baud = number16 (speed);

  std::string first = rec.substr (25, 15);
  std::string full = rec.substr (84, 25);
  std::size_t space = full.find (' ');
  std::string last = space == std::string::npos ? full : full.substr (space + 1);

  auto minutes = static_cast<int16_t> (get_u16 (rec, 109));
  uint8_t port = number8 (rec.substr (125, 1));
  if (baud == 0)
    port = 0;

  door_state.user_first_name = clean_pcboard_name (first);
  door_state.user_last_name = clean_pcboard_name (last);
  door_state.com_port = port;
  door_state.baud_rate = baud;
  door_state.time_limit = minutes;
  door_state.access_level = 50;
  door_state.graphics = graphics;
  door_state.local_mode = baud == 0 || port == 0;
}

// INFO.BBS, written by Phoenix.
void read_info_bbs ()
{
  door_local_writeln ("Opening file \"info.bbs\"");
  drop_lines f ("info.bbs", bbs_phoenix);
  set_user_name (nul_as_space (f.line (1).substr (0, 25)));
  set_baud_rate (f.line (2));
  door_state.com_port = number8 (f.line (3));
  door_state.access_level = static_cast<int16_t> (number16 (f.line (4)));
  door_state.local_mode = upper_text (f.line (5)) == "TRUE";
  door_state.time_limit = static_cast<int16_t> (number16 (f.line (7)));
  bool ansi = f.line (8) == "TRUE";
  door_state.graphics = ansi ? 3 : 1;
  door_state.colour = ansi;
  f.line (9);
}

// CHAIN.TXT, written by WWIV.
void read_chain_txt ()
{
  door_local_writeln ("Opening file \"Chain.txt\"");
  drop_lines f ("chain.txt", bbs_wwiv);
  set_user_name (f.line (2));
  door_state.access_level = static_cast<int16_t> (number16 (f.line (11)));
  bool ansi = f.line (14) != "0";
  door_state.graphics = ansi ? 3 : 1;
  door_state.colour = ansi;
  door_state.local_mode = f.line (15) == "0";

  // Seconds as "5400.00": the fraction's point and digits go, save the last.
  std::string seconds = f.line (16);
  while (!seconds.empty () && seconds[0] == ' ')
    seconds.erase (0, 1);
  if (seconds.size () < 4)
    door_state.time_limit = 0;
  else {
    seconds.erase (seconds.size () - 4, 3);
    door_state.time_limit = static_cast<int16_t> (number16 (seconds) / 60);
  }

  set_baud_rate (f.line (20));
  door_state.com_port = number8 (f.line (21));
  door_state.bbs_name = cut (f.line (22), bbs_name_cap);
  std::string first, last;
  split_user_name (f.line (23), first, last);
  door_state.sysop_first_name = cut (first, sysop_name_cap);
  door_state.sysop_last_name = cut (last, sysop_name_cap);
}

// CALLINFO.BBS, written by Wildcat.
void read_callinfo_bbs ()
{
  door_local_writeln ("Opening file \"Callinfo.bbs\".");
  drop_lines f ("callinfo.bbs", bbs_wildcat);
  set_user_name (f.line (1));
  door_state.access_level = static_cast<int16_t> (number16 (f.line (4)));
  door_state.time_limit = static_cast<int16_t> (number16 (f.line (5)));
  bool ansi = upper_text (f.line (6)) == "COLOR";
  door_state.graphics = ansi ? 3 : 1;
  door_state.colour = ansi;
  door_state.local_mode = upper_text (f.line (28)) != "REMOTE";
  door_state.com_port = number8 (char_at (f.line (29), 4));
  set_baud_rate (f.line (31));
}

// DOOR.SYS, the format several packages write.
void read_door_sys ()
{
  door_local_writeln ("Opening \"DOOR.SYS\".");
  drop_lines f ("DOOR.SYS", bbs_doorsys);
  std::string port = f.line (1);
  port.erase (0, std::min<std::size_t> (3, port.size ()));
  if (port.size () >= 2)
    port.erase (1, 1);
  door_state.com_port = number8 (port);
  door_state.local_mode = door_state.com_port == 0;
  set_baud_rate (f.line (5));
  set_user_name (f.line (10));
  door_state.access_level = static_cast<int16_t> (number16 (f.line (15)));
  door_state.time_limit = static_cast<int16_t> (number16 (f.line (19)));
  door_state.graphics = f.line (20) == "GR" ? 3 : 1;
}

// SFDOORS.DAT, written by Spitfire.
void read_sfdoors_dat ()
{
  door_local_writeln ("Opening \"SFDOORS.DAT\".");
  drop_lines f ("SFDOORS.DAT", bbs_spitfire);
  set_user_name (f.line (2));
  set_baud_rate (f.line (5));
  door_state.com_port = number8 (f.line (6));
  door_state.local_mode = door_state.com_port == 0;
  door_state.time_limit = static_cast<int16_t> (number16 (f.line (7)));
  door_state.graphics = upper_text (f.line (10)) == "TRUE" ? 3 : 1;
  door_state.access_level = static_cast<int16_t> (number16 (f.line (11)));
}

// JUMPER.DAT, written by 2am-bbs.
void read_jumper_dat ()
{
  door_state.local_mode = false;
  door_state.access_level = 0;
  door_local_writeln ("Opening JUMPER.DAT");
  drop_lines f ("JUMPER.DAT", bbs_2am);
  door_state.user_first_name = f.line (5);
  door_state.user_last_name = f.line (6);
  door_state.time_limit = static_cast<int16_t> (number16 (f.line (8)));
  door_state.com_port = number8 (f.line (9));
  if (door_state.com_port == 0)
    door_state.local_mode = true;
  set_baud_rate (f.line (10));
  if (door_state.baud_rate == 0)
    door_state.local_mode = true;
  std::string a = f.line (15), b = f.line (16);
  if (b == "TRUE")
    door_state.graphics = 3;
  else if (a == "TRUE" && b == "FALSE")
    door_state.graphics = 2;
  else
    door_state.graphics = 1;
}
