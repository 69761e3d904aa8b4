// Every field screen of the installer: its help lines, prompt, label, input
// column, length and case rule. The editor and the answers are
// field_editor's; the order of the screens is run_installer's.
#include "install/field_screens.h"

#include <vector>
#include <utility>

#include "install/field_editor.h"
#include "install/screen.h"
#include "install/settings.h"
#include "platform/crt.h"
#include "platform/dos_file.h"

namespace {

// One help line and the width it is padded to.
using help_line = std::pair<const char *, int>;

// What a field screen writes before it takes its answer.
struct field_texts {
  std::vector<help_line> help;  // from row 14 down, column 8
  const char *prompt;
  int prompt_width;
  const char *label;
  int label_width;
};

// Writes the help lines, the prompt and the label of a field screen.
void show_field (const field_texts &f)
{
  int y = help_first_row;
  for (const help_line &line : f.help)
    write_at (8, y++, attr_black_on_light_grey, padded (line.first, line.second));
  write_at (13, prompt_row, attr_light_cyan_on_brown, padded (f.prompt, f.prompt_width));
  write_at (13, input_row, attr_white_on_brown, padded (f.label, f.label_width));
}

// Edits a text field at its input column; a required field shows its label
// again and edits again until the answer is not empty. A field that follows
// a one-key answer lets edit_field ignore the Enter typed after that key.
std::string edit_at (const field_texts &f, int column, const std::string &start,
                     int max_len, bool upper, bool required, bool after_one_key = false)
{
  std::string text = start;
  for (;;) {
    crt_goto_xy (column, input_row);
    text = edit_field (text, max_len, upper, attr_yellow_on_brown, after_one_key);
    if (!required || !text.empty ())
      return text;
    write_at (13, input_row, attr_white_on_brown, padded (f.label, f.label_width));
  }
}

// Takes a Y or N answer at the input column.
bool yes_no_at (int column)
{
  crt_goto_xy (column, input_row);
  return read_yes_no ();
}

}  // namespace

void ask_door_name ()
{
  static const field_texts f = {
    {{"Enter the Name of the Door Program your are setting up.  Usualy", 67},
     {"the name is the same as the EXE file (ROLVAN, KENO, POKER, etc.)", 67},
     {"Do NOT include the extension!", 67},
     {"", 67}},
    "Please Enter the Door Program Name you are setting up.", 62,
    "Door Name: ", 11,
  };
  show_field (f);
  inst.door_name = edit_at (f, 24, inst.door_name, door_name_length, true, true);
}

void ask_node ()
{
  static const field_texts f = {
    {{"Enter the node number this configuration file is for.  You may", 68},
     {"create as many configuration files as you need.  Each one will", 68},
     {"be different in that the directory in which the BBS Dropfile", 68},
     {"can be located.", 68},
     {"If this is a new installation or a new node, answer Yes when asked", 68},
     {"if a new control file should be created.", 68}},
    "Please Enter the Node number for this configuration file.", 63,
    "Node:", 32,
  };
  show_field (f);
  inst.node = edit_at (f, 19, inst.node, node_length, true, true);
}

void ask_com_port ()
{
  static const field_texts f = {
    {{"If your BBS Dropfile does not pass the comport then enter the", 67},
     {"com port number for this node.  Otherwise, enter 0.", 67},
     {"", 67},
     {"", 67},
     {"", 68},
     {"", 68}},
    "Please Enter ComPort for this node.", 62,
    "ComPort #:", 49,
  };
  show_field (f);
  crt_goto_xy (24, input_row);
  int key = read_install_key ();
  inst.com_port = (key >= '0' && key <= '9') ? key - '0' : 0;
}

void ask_sysop_first_name ()
{
  static const field_texts f = {
    {{"Enter the SysOp's FIRST name only.  Spell it exactly the way you", 67},
     {"use it on your BBS: local logons sign on with this name.", 67},
     {"", 67},
     {"", 67}},
    "Please Enter SysOps FIRST Name", 63,
    "SysOps First Name: ", 19,
  };
  show_field (f);
  inst.sysop_first_name = edit_at (f, 32, inst.sysop_first_name, name_length, false, false, true);
}

void ask_sysop_last_name ()
{
  static const field_texts f = {
    {{"Enter the SysOp's LAST name only.  Spell it exactly the way you", 67},
     {"use it on your BBS.", 67},
     {"", 67},
     {"", 67}},
    "Please Enter SysOps LAST Name.", 63,
    "SysOps Last Name:", 52,
  };
  show_field (f);
  inst.sysop_last_name = edit_at (f, 31, inst.sysop_last_name, name_length, false, false);
}

void ask_bbs_name ()
{
  static const field_texts f = {
    {{"Enter the name of your BBS, spelled exactly the way your callers", 68},
     {"should see it.", 67},
     {"", 67},
     {"", 67}},
    "Please Enter BBS Name.", 55,
    "BBS Name:", 53,
  };
  show_field (f);
  inst.bbs_name = edit_at (f, 23, inst.bbs_name, name_length, false, false);
}

void ask_bbs_type ()
{
  // The type list: the description of each digit and the width of its line.
  static const std::pair<const char *, int> types[9] = {
    {"Rbbs-Pc version 16.1+ (uses DORINFOx.DEF)", 56},
    {"Quickbbs; Uses DORINFOx.DEF (same as above)", 58},
    {"Pcboard version 12 (Be sure to specify comport number)", 66},
    {"WWIV bbs (uses chain.txt)", 39},
    {"Phoenix bbs", 26},
    {"Wildcat bbs", 26},
    {"Pcboard version 14 (not fully tested)", 52},
    {"The DOOR.SYS format (RA 2.0, WildCat 3.0, TAG, etc)", 65},
    {"Spitfires drop file (SFDOORS.DAT)", 48},
  };
  static const field_texts f = {
    {},
    "Please Enter Your BBS Type.", 62,
    "BBS Type:", 48,
  };

  blank_help_rows (13, 20);
  for (int type = 1; type <= 9; type++) {
    std::string line = std::string (1, static_cast<char> ('0' + type)) + " = " +
                       bbs_type_word (type) + " - " + types[type - 1].first;
    write_at (8, 12 + type, attr_black_on_light_grey, padded (line, types[type - 1].second));
  }
  // DOOR32.SYS, the type of today's BBS packages, beside the ninth type.
  write_at (60, 21, attr_black_on_light_grey, "0 = " + bbs_type_word (door32_digit));
  show_field (f);
  crt_goto_xy (23, input_row);
  int key;
  do
    key = read_install_key ();
  while (key < '0' || key > '9');
  inst.bbs_type = key - '0';
  blank_help_rows (13, 21);
}

std::string finish_bbs_path (const std::string &path)
{
  return (path.empty () ? path : dos_directory_prefix (path)).substr (0, path_length);
}

void ask_bbs_path ()
{
  static const field_texts f = {
    {{"Enter the Drive:\\Path to your BBS drop file(s) for this node.", 67},
     {"IE: the path to your DOOR.SYS/DORINFO1.DEF or other drop files that", 67},
     {"are specific to the BBS type you just entered.  Do NOT include", 67},
     {"the filename.ext of your dropfile.  trailing \\ is optional.", 67}},
    "Please Enter BBS DropFile Path.  (C:\\BBS\\NODE1\\)", 55,
    "Path:", 53,
  };
  show_field (f);
  inst.bbs_path = finish_bbs_path (edit_at (f, 19, inst.bbs_path, path_length, false, false, true));
}

void ask_mono_monitor ()
{
  static const field_texts f = {
    {{"If you have only a MONO monitor on your BBS, enter Yes, if you", 67},
     {"have a color monitor, answer No.  This does NOT affect your Users", 67},
     {"color choice.", 67},
     {"", 67}},
    "Do you have a MONO Monitor only?", 62,
    "Mono Only (Y/N)?", 49,
  };
  show_field (f);
  inst.mono = yes_no_at (30);
}

void ask_fossil_driver ()
{
  static const field_texts f = {
    {{"If your BBS system does NOT use a Fossil driver, enter N.", 67},
     {"A Fossil Driver is used to control communications with the com", 67},
     {"ports.  Some BBS systems, such as WildCat, do not use fossil", 67},
     {"drivers normally, others, such as RA require them.", 67}},
    "Do you use a Fossil Driver?", 62,
    "Fossil Driver (Y/N)?", 50,
  };
  show_field (f);
  inst.fossil = yes_no_at (34);
}

void ask_turns_per_day ()
{
  static const field_texts f = {
    {{"Enter the number of turns per day players are allowed to gamble.", 68},
     {"Players will be awarded an extra turn for each time they win.", 68},
     {"Valid number of turns are 1 to 99.", 68},
     {"", 68}},
    "Please Enter the Number of Turns Per Day users are allowed.", 62,
    "Turns Per Day:", 58,
  };
  show_field (f);
  inst.turns = edit_at (f, 28, inst.turns, turns_typed_length, false, true);
}

void ask_money_per_week ()
{
  static const field_texts f = {
    {{"Enter the Amount of Money players start each week with.  Valid", 68},
     {"amounts are 1 to 9999999.  Do NOT include the $ sign, commas", 68},
     {"or decimal amounts.", 68},
     {"", 68}},
    "Please Enter Players Starting Money Per Week.", 63,
    "Start Money $", 58,
  };
  show_field (f);
  inst.money = edit_at (f, 26, inst.money, money_length, false, true);
}

void ask_ansi_bulletin ()
{
  static const field_texts f = {
    {{"Enter the Drive:\\Path of the ANSI Bulletin you want created.", 67},
     {"Leave blank if you do not want an ANSI Bulletin created.", 67},
     {"Example: C:\\BBS\\BULLETIN\\ROLVAN.ANS", 67},
     {"", 67}},
    "Please Enter ANSI Bulletin Drive:\\Path\\Name.ext", 55,
    "ANSI:", 41,
  };
  show_field (f);
  inst.ansi_bulletin = edit_at (f, 19, inst.ansi_bulletin, path_length, false, false);
}

void ask_ascii_bulletin ()
{
  static const field_texts f = {
    {{"Enter the Drive:\\Path of the ASCII Bulletin you want created.", 68},
     {"Leave blank if you do not want an ASCII Bulletin created.", 68},
     {"Example: C:\\BBS\\BULLETIN\\ROLVAN.ASC", 67},
     {"", 67}},
    "Please Enter ASCII Bulletin Drive:\\Path\\Name.ext", 56,
    "ASCII:", 41,
  };
  show_field (f);
  inst.ascii_bulletin = edit_at (f, 20, inst.ascii_bulletin, path_length, false, false);
}
