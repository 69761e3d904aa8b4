// The runtime's reader of the node's control file: the line rules, every
// runtime key with its default, the BBS type words and their names, the
// configuration errors, and the command-line options applied after the file.
#include "door/control_file.h"

#include <cstdint>

#include "door/call_log.h"
#include "door/door_state.h"
#include "door/output.h"
#include "door/utilities.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"
#include "platform/speaker.h"

namespace {

// Only this much of a word or a value text is looked at.
constexpr std::size_t config_text_cap = 80;

unknown_key_handler unknown_handler = nullptr;

// The keyword, value word and value text of the latest unrecognised line.
std::string unknown_keyword, unknown_value_word, unknown_value_text;

// Display names and drop-file names, indexed by BBS type.
const char *const type_names[] = {
  "Maint", "Local", "Sysop", "", "PCBoard 12", "WWIV", "", "RBBS 16+",
  "Phoenix", "Wildcat", "PCBoard 14", "DOORSYS", "Spitfire", "2am-bbs",
  "DOOR32",
};
const char *const drop_file_names[] = {
  "n/a", "n/a", "n/a", "", "PCBOARD.SYS", "CHAIN.TXT", "", "DORINFOx.DEF",
  "INFO.BBS", "CALLINFO.BBS", "PCBOARD.SYS", "DOOR.SYS", "SFDOORS.DAT",
  "JUMPER.DAT", "DOOR32.SYS",
};
constexpr int type_count = sizeof type_names / sizeof type_names[0];

// The BBSTYPE value words.
struct type_word {
  const char *word;
  uint8_t type;
};
const type_word type_words[] = {
  { "LOCAL", bbs_local }, { "SYSOP", bbs_sysop }, { "QUICK", bbs_rbbs },
  { "PCB12", bbs_pcb12 }, { "WWIV", bbs_wwiv }, { "RBBS", bbs_rbbs },
  { "PHOENIX", bbs_phoenix }, { "WILDCAT", bbs_wildcat },
  { "PCB14", bbs_pcb14 }, { "DOORSYS", bbs_doorsys },
  { "SPITFIRE", bbs_spitfire }, { "2AM", bbs_2am }, { "DOOR32", bbs_door32 },
};

std::string cut (const std::string &s, std::size_t cap)
{
  return s.size () > cap ? s.substr (0, cap) : s;
}

// Sets every runtime key's default.
void set_defaults ()
{
  door_state_t &d = door_state;
  d.no_direct = false;
  d.quiet = false;
  d.com_port = 1;
  d.local_colour = true;
  d.bbs_path.clear ();
  d.sysop_first_name = "KELDO";
  d.sysop_last_name = "FARUN";
  d.bbs_name = "The Not-Yet-Named bbs";
  d.bbs_type = bbs_local;
  d.status_on = true;
  d.max_time = 999;
  d.use_fossil = true;
  d.status_fore = 0;
  d.status_back = 7;
  d.color1 = false;
  d.big_screen = false;
  d.sound_blaster = false;
  d.sb_irq = 7;
  d.sb_port = 544;
  d.lock_baud = 0;
  d.lock_baud_over_16_bits = false;
}

// Applies one line's keyword; unknown keywords go to the host's handler.
void apply_key (const std::string &keyword, const std::string &word,
                const std::string &text)
{
  door_state_t &d = door_state;
  int32_t number = text_to_int (word);
  if (keyword == "NODIRECT")
    d.no_direct = true;
  else if (keyword == "QUIET")
    d.quiet = true;
  else if (keyword == "FORCECOM" || keyword == "COMPORT")
    d.com_port = static_cast<uint8_t> (number);
  else if (keyword == "COLOR")
    d.local_colour = true;
  else if (keyword == "MONO")
    d.local_colour = false;
  else if (keyword == "BBSPATH")
    d.bbs_path = cut (text, bbs_path_cap);
  else if (keyword == "SYSOPFIRST")
    d.sysop_first_name = cut (text, sysop_name_cap);
  else if (keyword == "SYSOPLAST")
    d.sysop_last_name = cut (text, sysop_name_cap);
  else if (keyword == "BBSNAME")
    d.bbs_name = cut (text, bbs_name_cap);
  else if (keyword == "BBSTYPE") {
    for (const type_word &t : type_words)
      if (word == t.word) {
        d.bbs_type = t.type;
        return;
      }
    config_invalid_value ();
  } else if (keyword == "STATUS") {
    if (word == "ON")
      d.status_on = true;
    else if (word == "OFF")
      d.status_on = false;
    else
      config_invalid_value ();
  } else if (keyword == "MAXTIME")
    d.max_time = static_cast<uint16_t> (number);
  else if (keyword == "INTERNAL")
    d.use_fossil = false;
  else if (keyword == "STATFORE")
    d.status_fore = static_cast<uint8_t> (number);
  else if (keyword == "STATBACK")
    d.status_back = static_cast<uint8_t> (number);
  else if (keyword == "COLOR1")
    d.color1 = true;
  else if (keyword == "43LINE")
    d.big_screen = true;
  else if (keyword == "SOUNDBLASTER")
    d.sound_blaster = true;
  else if (keyword == "SBINT")
    d.sb_irq = static_cast<uint16_t> (number);
  else if (keyword == "SBADDR")
    d.sb_port = static_cast<uint16_t> (number);
  else if (keyword == "LOCKBAUD") {
    d.lock_baud = static_cast<uint16_t> (number);
    d.lock_baud_over_16_bits = number > 65535;
  }
  else {
    unknown_keyword = keyword;
    unknown_value_word = word;
    unknown_value_text = text;
    if (unknown_handler)
      unknown_handler (unknown_keyword, unknown_value_word, unknown_value_text);
  }
}

}  // namespace

// The display name of a BBS type.
std::string bbs_type_name (int type)
{
  return type >= 0 && type < type_count ? type_names[type] : "";
}

// The drop-file name of a BBS type, "x" standing for the node.
std::string bbs_drop_file_name (int type)
{
  return type >= 0 && type < type_count ? drop_file_names[type] : "";
}

// The n-th space-separated word of a line, upper-cased, or empty.
std::string config_word (const std::string &line, int n)
{
  std::size_t pos = 0;
  for (int i = 1;; ++i) {
    while (pos < line.size () && line[pos] == ' ')
      ++pos;
    if (pos >= line.size ())
      return "";
    std::size_t end = line.find (' ', pos);
    if (end == std::string::npos)
      end = line.size ();
    if (i == n)
      return upper_text (cut (line.substr (pos, end - pos), config_text_cap));
    pos = end;
  }
}

// Everything after the first word and its spaces, trailing spaces removed.
std::string config_value_text (const std::string &line)
{
  std::size_t pos = line.find_first_not_of (' ');
  if (pos == std::string::npos)
    return "";
  pos = line.find (' ', pos);
  if (pos == std::string::npos)
    return "";
  pos = line.find_first_not_of (' ', pos);
  if (pos == std::string::npos)
    return "";
  std::size_t end = line.find_last_not_of (' ');
  return cut (line.substr (pos, end + 1 - pos), config_text_cap);
}

// 0 for a comment or empty line, else the words among the first three.
int config_word_count (const std::string &line)
{
  if (line.empty () || line[0] == ';' || (line.size () > 1 && line[1] == ';'))
    return 0;
  int count = 0;
  for (int n = 1; n <= 3; ++n)
    if (!config_word (line, n).empty ())
      ++count;
  return count;
}

// Shows a configuration error on the local screen and waits two seconds.
void config_error (const std::string &message)
{
  door_local_write ("\a\a");
  door_local_writeln ("ERROR: " + message);
  door_local_write ("\a\a");
  call_log_error (message);
  delay (2000);
}

// Ends the program after the invalid-value error.
void config_invalid_value ()
{
  config_error ("Invalid parameter");
  halt (0);
}

// Installs the host's handler for keys the runtime does not know.
void set_unknown_key_handler (unknown_key_handler handler)
{
  unknown_handler = handler;
}

// Reads the runtime keys of the control file, then the command line.
void read_control_file (const std::string &file_name)
{
  set_defaults ();
  text_reader file;
  if (file.open_checked (file_name) != dos_ok) {
    config_error ("Configuration file, " + file_name + ", is missing!");
    halt (0);
  }
  while (!file.eof ()) {
    std::string line = file.read_line ();
    if (config_word_count (line) == 0)
      continue;
    apply_key (config_word (line, 1), config_word (line, 2),
               config_value_text (line));
  }
  file.close ();
  apply_command_line_options ();
}

// Applies /B, /L, /M, /N, /P and /S from every parameter; of /L, /M and /S
// the last one wins.
void apply_command_line_options ()
{
  int choice = -1;
  for (int i = 1; i <= param_count (); ++i) {
    std::string p = upper_text (param_str (i));
    if (p.size () < 2 || p[0] != '/')
      continue;
    std::string value = p.substr (2);
    switch (p[1]) {
      case 'B':
        door_state.lock_baud = static_cast<uint16_t> (text_to_int (value));
        door_state.lock_baud_over_16_bits = text_to_int (value) > 65535;
        break;
      case 'L':
        choice = bbs_local;
        break;
      case 'M':
        choice = bbs_maint;
        break;
      case 'N':
        door_state.node = static_cast<uint8_t> (text_to_int (value));
        break;
      case 'P':
        // The path keeps the case it was given in, so that of two
        // directories whose names differ only in case the one named is read.
        value = param_str (i).substr (2);
        if (value.empty () || value.back () != '\\')
          value += '\\';
        door_state.bbs_path = cut (value, bbs_path_cap);
        break;
      case 'S':
        choice = bbs_sysop;
        break;
      default:
        break;
    }
  }
  if (choice >= 0)
    door_state.bbs_type = static_cast<uint8_t> (choice);
}
