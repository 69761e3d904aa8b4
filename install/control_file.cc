// Reads, creates and saves the node's control file for the installer, in the
// form both of the door's readers take: the key in upper case in column 1,
// one space and the value, or a bare key; lines ended by CR LF.
#include "install/control_file.h"

#include <vector>

#include "install/field_editor.h"
#include "install/screen.h"
#include "install/settings.h"
#include "platform/control_file_words.h"
#include "platform/crt.h"
#include "platform/dos_file.h"
#include "platform/runtime.h"

namespace {

// A key of an existing file that pre-fills a field, with the field's capacity.
struct loaded_key {
  const char *keyword;
  std::string install_settings::*field;
  std::size_t limit;
};

const loaded_key loaded_keys[] = {
  {"SYSOPFIRST", &install_settings::sysop_first_name, name_length},
  {"SYSOPLAST", &install_settings::sysop_last_name, name_length},
  {"BBSNAME", &install_settings::bbs_name, name_length},
  {"BBSPATH", &install_settings::bbs_path, path_length},
  {"TURNS", &install_settings::turns, turns_file_length},
  {"MONEY", &install_settings::money, money_length},
  {"ANSBUL", &install_settings::ansi_bulletin, path_length},
  {"ASCBUL", &install_settings::ascii_bulletin, path_length},
};

// Adds one line ended by CR LF.
void add_line (std::string &bytes, const std::string &line)
{
  bytes += line;
  bytes += "\r\n";
}

// A summary value cut so that it ends inside the help window (column 75).
std::string fit (int x, const std::string &text)
{
  return text.substr (0, 75 - x + 1);
}

// The keys the save writes or removes: the common ones for every door, the
// game's own only for this game (another door's game lines stay as they are).
const char *const common_keys[] = {
  "COMPORT", "SYSOPFIRST", "SYSOPLAST", "BBSNAME", "MONO", "BBSTYPE", "BBSPATH",
  "COLOR1", "INTERNAL",
};
const char *const game_keys[] = {"TURNS", "MONEY", "ANSBUL", "ASCBUL"};

// True when the game reads the key in column 1 (BBSPATH and the game's own).
bool game_reads (const std::string &key)
{
  if (key == "BBSPATH")
    return true;
  for (const char *k : game_keys)
    if (key == k)
      return true;
  return false;
}

// The key of a line the save edits, empty for a line it keeps.
std::string edited_key (const std::string &line)
{
  for (const char *key : common_keys)
    if (control_file_line_holds (line, key))
      return key;
  if (is_game_door ())
    for (const char *key : game_keys)
      if (control_file_line_holds (line, key))
        return key;
  return "";
}

}  // namespace

bool control_file_line_holds (const std::string &line, const std::string &key)
{
  return control_line_holds (line, key, key_form::word)
         || (game_reads (key) && control_line_holds (line, key, key_form::column));
}

std::vector<std::string> file_lines (const std::string &bytes)
{
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < bytes.size ()) {
    std::size_t end = bytes.find ('\n', from);
    std::string line = bytes.substr (from, end == std::string::npos ? std::string::npos : end - from);
    if (!line.empty () && line.back () == '\r')
      line.pop_back ();
    lines.push_back (line);
    if (end == std::string::npos)
      break;
    from = end + 1;
  }
  return lines;
}

namespace {

// Writes one summary line at (x, y), black on light grey.
void summary_at (int x, int y, const std::string &text)
{
  write_at (x, y, attr_black_on_light_grey, fit (x, text));
}

}  // namespace

bool installer_file_exists (const std::string &name)
{
  return !name.empty () && dos_file_exists (name);
}

std::string control_file_name ()
{
  return inst.door_name + inst.node + ".ctl";
}

void apply_control_line (const std::string &line)
{
  for (const loaded_key &k : loaded_keys)
    if (control_column_value (line, k.keyword, k.limit, inst.*k.field))
      return;
}

std::string new_control_file_text ()
{
  std::string bytes;
  add_line (bytes, "SYSOPFIRST ");
  add_line (bytes, "SYSOPLAST ");
  add_line (bytes, "BBSNAME ");
  add_line (bytes, "BBSTYPE RBBS");
  add_line (bytes, "BBSPATH ");
  if (is_game_door ()) {
    add_line (bytes, "TURNS 20");
    add_line (bytes, "MONEY 500000");
    add_line (bytes, "ANSBUL ");
    add_line (bytes, "ASCBUL ");
  }
  add_line (bytes, "COLOR1");
  return bytes;
}

std::vector<control_line> final_control_lines ()
{
  std::vector<control_line> lines;
  if (inst.com_port > 0)
    lines.push_back ({"COMPORT", "COMPORT " + std::to_string (inst.com_port)});
  lines.push_back ({"SYSOPFIRST", "SYSOPFIRST " + inst.sysop_first_name});
  lines.push_back ({"SYSOPLAST", "SYSOPLAST " + inst.sysop_last_name});
  lines.push_back ({"BBSNAME", "BBSNAME " + inst.bbs_name});
  if (inst.mono)
    lines.push_back ({"MONO", "MONO"});
  lines.push_back ({"BBSTYPE", "BBSTYPE " + bbs_type_word (inst.bbs_type)});
  lines.push_back ({"BBSPATH", "BBSPATH " + inst.bbs_path});
  if (is_game_door ()) {
    lines.push_back ({"TURNS", "TURNS " + inst.turns});
    lines.push_back ({"MONEY", "MONEY " + inst.money});
    lines.push_back ({"ANSBUL", "ANSBUL " + inst.ansi_bulletin});
    lines.push_back ({"ASCBUL", "ASCBUL " + inst.ascii_bulletin});
  }
  lines.push_back ({"COLOR1", "COLOR1"});
  if (!inst.fossil)
    lines.push_back ({"INTERNAL", "INTERNAL"});
  return lines;
}

std::string final_control_file_text ()
{
  std::string bytes;
  for (const control_line &line : final_control_lines ())
    add_line (bytes, line.text);
  return bytes;
}

std::string merged_control_file_text (const std::string &existing)
{
  const std::vector<control_line> written = final_control_lines ();
  auto written_index = [&] (const std::string &key) {
    for (std::size_t i = 0; i < written.size (); i++)
      if (written[i].key == key)
        return static_cast<int> (i);
    return -1;
  };

  // The existing lines, each with the key the save edits (empty for a line
  // it keeps): the first line of a key takes the key's new line, or goes
  // when the key is no longer written; later lines of that key go.
  std::vector<control_line> out;
  std::vector<bool> placed (written.size (), false);
  std::vector<std::string> seen;
  for (const std::string &line : file_lines (existing)) {
    std::string key = edited_key (line);
    if (key.empty ()) {
      out.push_back ({"", line});
      continue;
    }
    bool again = false;
    for (const std::string &k : seen)
      again = again || k == key;
    if (again)
      continue;
    seen.push_back (key);
    int i = written_index (key);
    if (i >= 0) {
      out.push_back (written[i]);
      placed[i] = true;
    }
  }

  // A key the file did not have goes right after the nearest key before it
  // in the order the save writes them, else right before the nearest one after it.
  auto position_of = [&] (const std::string &key) {
    for (std::size_t j = 0; j < out.size (); j++)
      if (out[j].key == key)
        return static_cast<int> (j);
    return -1;
  };
  for (std::size_t i = 0; i < written.size (); i++) {
    if (placed[i])
      continue;
    int at = static_cast<int> (out.size ());
    bool found = false;
    for (int j = static_cast<int> (i) - 1; j >= 0 && !found; j--) {
      int p = position_of (written[j].key);
      if (p >= 0) {
        at = p + 1;
        found = true;
      }
    }
    for (std::size_t j = i + 1; j < written.size () && !found; j++) {
      int p = position_of (written[j].key);
      if (p >= 0) {
        at = p;
        found = true;
      }
    }
    out.insert (out.begin () + at, written[i]);
    placed[i] = true;
  }

  std::string bytes;
  for (const control_line &line : out)
    add_line (bytes, line.text);
  return bytes;
}

std::string control_file_with_lines (const std::string &existing,
                                     const std::vector<std::string> &lines)
{
  std::vector<std::string> out = file_lines (existing);
  for (const std::string &line : lines) {
    std::string key = config_word (line, 1);
    bool placed = false;
    for (std::size_t i = 0; i < out.size ();) {
      if (!control_file_line_holds (out[i], key)) {
        i++;
      } else if (!placed) {
        out[i++] = line;
        placed = true;
      } else {
        out.erase (out.begin () + static_cast<std::ptrdiff_t> (i));
      }
    }
    if (!placed)
      out.push_back (line);
  }
  std::string bytes;
  for (const std::string &line : out)
    add_line (bytes, line);
  return bytes;
}

void load_or_create_control_file ()
{
  inst.mono = false;
  inst.com_port = 0;
  std::string name = control_file_name ();

  if (installer_file_exists (name)) {
    text_reader file;
    file.open (name);
    while (!file.eof ())
      apply_control_line (file.read_line ());
    file.close ();
    return;
  }

  write_at (8, 9, attr_yellow_on_brown,
            "A Control File for this door/node was not found, create one (Y/N)?");
  bool create = read_yes_no ();
  write_at (8, 9, attr_yellow_on_brown, std::string (66, ' '));
  crt_text_attr (attr_light_grey_on_black);
  if (!create)
    halt (0);

  inst.com_port = 0;
  inst.sysop_first_name.clear ();
  inst.sysop_last_name.clear ();
  inst.bbs_name.clear ();
  inst.bbs_type = 1;
  inst.bbs_path.clear ();
  inst.mono = false;
  inst.turns = "20";
  inst.money = "500000";
  inst.ansi_bulletin.clear ();
  inst.ascii_bulletin.clear ();
  dos_rewrite_file (name, new_control_file_text ());
}

void confirm_and_save_control_file ()
{
  blank_help_rows (13, 20);

  summary_at (8, 14, "    SysOp Name: " + inst.sysop_first_name + " " + inst.sysop_last_name);
  summary_at (8, 15, "       BBSNAME: " + inst.bbs_name);
  summary_at (8, 16, inst.com_port > 0 ? "       ComPort: " + std::to_string (inst.com_port)
                                       : std::string ("       ComPort: From DropFile Info. "));
  summary_at (45, 16, inst.fossil ? " Fossil Driver: Yes" : " Fossil Driver: No");
  summary_at (8, 17, "      BBS Type: " + bbs_type_word (inst.bbs_type));
  summary_at (45, 17, inst.mono ? " Local Monitor: Mono " : " Local Monitor: Color ");
  if (is_game_door ()) {
    summary_at (8, 18, " Turns per Day: " + inst.turns);
    summary_at (45, 18, "Money per Week: " + inst.money);
    summary_at (8, 19, " DropFile Path: " + inst.bbs_path);
    summary_at (8, 20, " ANSI Bulletin: " + inst.ansi_bulletin);
    summary_at (8, 21, "ASCII Bulletin: " + inst.ascii_bulletin);
  } else {
    summary_at (8, 18, " DropFile Path: " + inst.bbs_path);
  }

  write_at (13, prompt_row, attr_light_cyan_on_brown,
            padded ("It is Saving Time! (FINALLY! :{)  )", 63));
  write_at (8, input_row, attr_white_on_brown,
            "Below is the choices you have made, do you wish to save it (Y/N)?");
  if (!read_yes_no ())
    return;
  // The file as it stands now: its lines the save does not edit stay.
  std::string existing;
  int code = dos_read_file_checked (control_file_name (), existing);
  if (code != dos_ok && code != dos_file_not_found)
    run_error_with (code, dos_failure_detail ());
  dos_rewrite_file (control_file_name (), merged_control_file_text (existing));
}
