// Reads, creates and saves the node's control file for the installer, in the
// form both of the door's readers take: the key in upper case in column 1,
// one space and the value, or a bare key; lines ended by CR LF.
#include "install/control_file.h"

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

std::string final_control_file_text ()
{
  std::string bytes;
  if (inst.com_port > 0)
    add_line (bytes, "COMPORT " + std::to_string (inst.com_port));
  add_line (bytes, "SYSOPFIRST " + inst.sysop_first_name);
  add_line (bytes, "SYSOPLAST " + inst.sysop_last_name);
  add_line (bytes, "BBSNAME " + inst.bbs_name);
  if (inst.mono)
    add_line (bytes, "MONO");
  add_line (bytes, "BBSTYPE " + bbs_type_word (inst.bbs_type));
  add_line (bytes, "BBSPATH " + inst.bbs_path);
  if (is_game_door ()) {
    add_line (bytes, "TURNS " + inst.turns);
    add_line (bytes, "MONEY " + inst.money);
    add_line (bytes, "ANSBUL " + inst.ansi_bulletin);
    add_line (bytes, "ASCBUL " + inst.ascii_bulletin);
  }
  add_line (bytes, "COLOR1");
  if (!inst.fossil)
    add_line (bytes, "INTERNAL");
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
  if (read_yes_no ())
    dos_rewrite_file (control_file_name (), final_control_file_text ());
}
