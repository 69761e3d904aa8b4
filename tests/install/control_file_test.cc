// The installer's control file: fields pre-filled from an existing file by
// the column rules, the first file of a new node, the saved file byte for
// byte, and the summary before the save.
#include <gtest/gtest.h>

#include <functional>

#include "install/control_file.h"
#include "install/screen.h"
#include "install/settings.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "tests/install/install_fixture.h"

namespace {

struct line_case {
  const char *name;
  std::string lines;  // CR LF lines of the file
  std::function<std::string ()> field;
  std::string expected;
};

const line_case line_cases[] = {
  {"turns", "TURNS 7\r\n", [] { return inst.turns; }, "7"},
  {"bbs_name_with_space", "BBSNAME My BBS\r\n", [] { return inst.bbs_name; }, "My BBS"},
  {"lower_case_key_not_taken", "BBSNAME My BBS\r\nbbsname x\r\n", [] { return inst.bbs_name; }, "My BBS"},
  {"key_not_in_column_1", " BBSNAME x\r\n", [] { return inst.bbs_name; }, ""},
  {"later_line_wins", "TURNS 5\r\nTURNS 9\r\n", [] { return inst.turns; }, "9"},
  {"turns_three_from_file", "TURNS 1500\r\n", [] { return inst.turns; }, "150"},
  {"money_cut_to_seven", "MONEY 123456789\r\n", [] { return inst.money; }, "1234567"},
  {"value_not_trimmed", "SYSOPFIRST  Mary Ann \r\n", [] { return inst.sysop_first_name; }, " Mary Ann "},
  {"any_separator_skipped", "SYSOPLAST=Smith\r\n", [] { return inst.sysop_last_name; }, "Smith"},
  {"bare_key_gives_empty", "BBSNAME x\r\nBBSNAME\r\n", [] { return inst.bbs_name; }, ""},
  {"key_and_space_give_empty", "ANSBUL x\r\nANSBUL \r\n", [] { return inst.ansi_bulletin; }, ""},
  {"path_case_kept", "BBSPATH /srv/BBS/node1/\r\n", [] { return inst.bbs_path; }, "/srv/BBS/node1/"},
  {"path_cut_to_55", "ASCBUL " + std::string (60, 'p') + "\r\n",
   [] { return inst.ascii_bulletin; }, std::string (55, 'p')},
  {"name_cut_to_32", "SYSOPFIRST " + std::string (40, 'n') + "\r\n",
   [] { return inst.sysop_first_name; }, std::string (32, 'n')},
  {"lf_lines_read_too", "MONEY 100\nTURNS 3\n", [] { return inst.money + "/" + inst.turns; }, "100/3"},
  {"runtime_keys_ignored", "COMPORT 3\r\nMONO\r\nBBSTYPE WWIV\r\n",
   [] { return std::to_string (inst.com_port) + std::to_string (inst.mono) + std::to_string (inst.bbs_type); },
   "001"},
};

// Cases show by name in failure messages.
void PrintTo (const line_case &c, std::ostream *os) { *os << c.name; }

class control_load_test : public install_test,
                          public ::testing::WithParamInterface<line_case> {};

TEST_P (control_load_test, fills_field_from_existing_file)
{
  const line_case &c = GetParam ();
  inst.door_name = "ROLVAN";
  inst.node = "1";
  inst.com_port = 4;
  inst.mono = true;
  put_file ("ROLVAN1.ctl", c.lines);
  load_or_create_control_file ();
  EXPECT_EQ (c.field (), c.expected);
  EXPECT_EQ (inst.com_port, 0);
  EXPECT_FALSE (inst.mono);
  EXPECT_EQ (file_bytes ("ROLVAN1.ctl"), c.lines);  // read, never rewritten
}

INSTANTIATE_TEST_SUITE_P (lines, control_load_test, ::testing::ValuesIn (line_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

TEST_F (install_test, existing_file_found_whatever_its_case)
{
  inst.door_name = "ROLVAN";
  inst.node = "2";
  put_file ("rolvan2.CTL", "TURNS 7\r\n");
  load_or_create_control_file ();
  EXPECT_EQ (inst.turns, "7");
}

TEST_F (install_test, file_exists_test)
{
  put_file ("here.txt", "");
  EXPECT_TRUE (installer_file_exists ("here.txt"));
  EXPECT_FALSE (installer_file_exists ("missing.txt"));
  EXPECT_FALSE (installer_file_exists (""));
}

struct new_file_case {
  const char *door;
  const char *node;
  std::string keys;
  const char *file;
  std::string bytes;
};

void PrintTo (const new_file_case &c, std::ostream *os) { *os << c.door; }

class control_create_test : public install_test,
                            public ::testing::WithParamInterface<new_file_case> {};

TEST_P (control_create_test, y_writes_first_file_at_once)
{
  const new_file_case &c = GetParam ();
  draw_install_screen ();
  inst.door_name = c.door;
  inst.node = c.node;
  crt_text_attr (attr_yellow_on_brown);
  kbd_push_for_test (c.keys);
  load_or_create_control_file ();
  EXPECT_FALSE (kbd_key_pressed ());
  EXPECT_EQ (control_file_name (), c.file);
  EXPECT_EQ (file_bytes (c.file), c.bytes);
  // The question is blanked again.
  EXPECT_EQ (screen_text (8, 9, 66), std::string (66, ' '));
  EXPECT_TRUE (screen_attr_is (8, 9, 66, attr_yellow_on_brown));
  EXPECT_EQ (crt_get_text_attr (), attr_light_grey_on_black);
  EXPECT_EQ (inst.turns, "20");
  EXPECT_EQ (inst.money, "500000");
  EXPECT_EQ (inst.bbs_type, 1);
}

INSTANTIATE_TEST_SUITE_P (doors, control_create_test, ::testing::Values (
  new_file_case {"ROLVAN", "1", "x1Y", "ROLVAN1.ctl",
                 "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE RBBS\r\nBBSPATH \r\n"
                 "TURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\n"},
  new_file_case {"ABCDEF", "3", "y", "ABCDEF3.ctl",
                 "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE RBBS\r\nBBSPATH \r\nCOLOR1\r\n"}));

TEST_F (install_test, n_at_create_question_ends_without_writing)
{
  draw_install_screen ();
  inst.door_name = "ROLVAN";
  inst.node = "1";
  kbd_push_for_test ("xN");
  EXPECT_EXIT (load_or_create_control_file (), ::testing::ExitedWithCode (0), "");
  EXPECT_FALSE (file_there ("ROLVAN1.ctl"));
}

// The settings of the saved-file cases.
struct save_case {
  const char *name;
  std::function<void ()> set;
  std::string bytes;
};

void john_smith ()
{
  inst.door_name = "ROLVAN";
  inst.node = "1";
  inst.sysop_first_name = "JOHN";
  inst.sysop_last_name = "SMITH";
  inst.bbs_name = "THE BOARD";
  inst.bbs_type = 8;
  inst.bbs_path = "C:\\BBS\\NODE1\\";
  inst.turns = "20";
  inst.money = "500000";
  inst.fossil = false;
}

const save_case save_cases[] = {
  {"game_door", john_smith,
   "SYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nBBSTYPE DOORSYS\r\n"
   "BBSPATH C:\\BBS\\NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\n"
   "COLOR1\r\nINTERNAL\r\n"},
  {"com_port_fossil_mono", [] {
     john_smith ();
     inst.com_port = 3;
     inst.fossil = true;
     inst.mono = true;
     inst.bbs_type = 5;
     inst.ansi_bulletin = "/srv/bbs/Rolvan.ans";
     inst.ascii_bulletin = "/srv/bbs/Rolvan.asc";
   },
   "COMPORT 3\r\nSYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nMONO\r\n"
   "BBSTYPE PHOENIX\r\nBBSPATH C:\\BBS\\NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\n"
   "ANSBUL /srv/bbs/Rolvan.ans\r\nASCBUL /srv/bbs/Rolvan.asc\r\nCOLOR1\r\n"},
  {"other_door", [] {
     john_smith ();
     inst.door_name = "ABCDEF";
     inst.bbs_type = 9;
     inst.bbs_path = "";
   },
   "SYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nBBSTYPE SPITFIRE\r\n"
   "BBSPATH \r\nCOLOR1\r\nINTERNAL\r\n"},
};

void PrintTo (const save_case &c, std::ostream *os) { *os << c.name; }

class control_save_test : public install_test,
                          public ::testing::WithParamInterface<save_case> {};

TEST_P (control_save_test, y_writes_final_lines)
{
  GetParam ().set ();
  draw_install_screen ();
  put_file (control_file_name (), new_control_file_text ());
  kbd_push_for_test ("qY");
  confirm_and_save_control_file ();
  EXPECT_FALSE (kbd_key_pressed ());
  EXPECT_EQ (file_bytes (control_file_name ()), GetParam ().bytes);
  EXPECT_EQ (final_control_file_text (), GetParam ().bytes);
}

INSTANTIATE_TEST_SUITE_P (settings, control_save_test, ::testing::ValuesIn (save_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

// A save over a file that has more than the installer writes.
struct merge_case {
  const char *name;
  std::function<void ()> set;
  std::string existing;
  std::string bytes;
};

void PrintTo (const merge_case &c, std::ostream *os) { *os << c.name; }

const merge_case merge_cases[] = {
  {"other_lines_kept_in_place", [] { john_smith (); inst.bbs_type = door32_digit; },
   "; node 1\r\nSYSOPFIRST \r\nLOGFILE rolvan1.log\r\nBBSTYPE DOOR32\r\nINACTIVITY 300\r\n"
   "SYSOPLAST \r\nBBSNAME \r\nBBSPATH \r\nUTF8\r\nLINE stdio\r\nTURNS 20\r\nMONEY 500000\r\n"
   "ANSBUL \r\nASCBUL \r\nCOLOR1\r\n",
   "; node 1\r\nSYSOPFIRST JOHN\r\nLOGFILE rolvan1.log\r\nBBSTYPE DOOR32\r\nINACTIVITY 300\r\n"
   "SYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nBBSPATH C:\\BBS\\NODE1\\\r\nUTF8\r\nLINE stdio\r\n"
   "TURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\nINTERNAL\r\n"},
  {"missing_keys_beside_their_neighbours", [] { john_smith (); inst.com_port = 2; inst.mono = true; },
   ";top\r\nBBSNAME x\r\nQUIET\r\nCOLOR1\r\n",
   ";top\r\nCOMPORT 2\r\nSYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nMONO\r\n"
   "BBSTYPE DOORSYS\r\nBBSPATH C:\\BBS\\NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\n"
   "ASCBUL \r\nQUIET\r\nCOLOR1\r\nINTERNAL\r\n"},
  {"lines_of_a_key_the_door_reads_replaced_once",
   [] { john_smith (); inst.door_name = "ABCDEF"; },
   "bbsname old\r\n  BBSNAME older\r\n;BBSNAME comment\r\nX;BBSNAME\r\nBBSPATH=/x/\r\nBBSNAMES y\r\n",
   "SYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nBBSTYPE DOORSYS\r\n"
   ";BBSNAME comment\r\nX;BBSNAME\r\nBBSPATH C:\\BBS\\NODE1\\\r\nCOLOR1\r\nINTERNAL\r\nBBSNAMES y\r\n"},
  {"keys_no_longer_chosen_removed", [] { john_smith (); inst.fossil = true; },
   "COMPORT 3\r\nMONO\r\nINTERNAL\r\nforcecom 2\r\n",
   "forcecom 2\r\nSYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nBBSTYPE DOORSYS\r\n"
   "BBSPATH C:\\BBS\\NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\n"},
  {"another_door_keeps_game_lines", [] { john_smith (); inst.door_name = "ABCDEF"; },
   "TURNS 5\nMONEY 7\n",
   "TURNS 5\r\nMONEY 7\r\nSYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\n"
   "BBSTYPE DOORSYS\r\nBBSPATH C:\\BBS\\NODE1\\\r\nCOLOR1\r\nINTERNAL\r\n"},
  {"game_lines_as_the_game_reads_them", john_smith,
   "TURNS=9\r\nMONEY\r\nlast line without end",
   "SYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nBBSTYPE DOORSYS\r\n"
   "BBSPATH C:\\BBS\\NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\n"
   "INTERNAL\r\nlast line without end\r\n"},
};

class control_merge_test : public install_test,
                           public ::testing::WithParamInterface<merge_case> {};

TEST_P (control_merge_test, y_keeps_the_lines_it_does_not_edit)
{
  GetParam ().set ();
  draw_install_screen ();
  put_file (control_file_name (), GetParam ().existing);
  kbd_push_for_test ("Y");
  confirm_and_save_control_file ();
  EXPECT_EQ (file_bytes (control_file_name ()), GetParam ().bytes);
}

INSTANTIATE_TEST_SUITE_P (files, control_merge_test, ::testing::ValuesIn (merge_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

TEST_F (install_test, n_at_save_leaves_the_file)
{
  john_smith ();
  draw_install_screen ();
  put_file ("ROLVAN1.ctl", "TURNS 5\r\n");
  kbd_push_for_test ("n");
  confirm_and_save_control_file ();
  EXPECT_EQ (file_bytes ("ROLVAN1.ctl"), "TURNS 5\r\n");
}

struct summary_cell {
  int x, y;
  std::string text;
};

struct summary_case {
  const char *name;
  std::function<void ()> set;
  std::vector<summary_cell> cells;
};

const summary_case summary_cases[] = {
  {"game_door", [] { john_smith (); inst.ansi_bulletin = "A.ANS"; inst.ascii_bulletin = "A.ASC"; }, {
     {8, 13, std::string (69 - 2, ' ')},
     {8, 14, "    SysOp Name: JOHN SMITH "},
     {8, 15, "       BBSNAME: THE BOARD "},
     {8, 16, "       ComPort: From DropFile Info. "},
     {45, 16, " Fossil Driver: No "},
     {8, 17, "      BBS Type: DOORSYS "},
     {45, 17, " Local Monitor: Color "},
     {8, 18, " Turns per Day: 20 "},
     {45, 18, "Money per Week: 500000 "},
     {8, 19, " DropFile Path: C:\\BBS\\NODE1\\ "},
     {8, 20, " ANSI Bulletin: A.ANS "},
     {8, 21, "ASCII Bulletin: A.ASC"},
   }},
  {"other_door_port_mono", [] {
     john_smith ();
     inst.door_name = "ABCDEF";
     inst.com_port = 2;
     inst.mono = true;
     inst.fossil = true;
   }, {
     {8, 16, "       ComPort: 2 "},
     {45, 16, " Fossil Driver: Yes "},
     {45, 17, " Local Monitor: Mono "},
     {8, 18, " DropFile Path: C:\\BBS\\NODE1\\ "},
     {8, 19, std::string (67, ' ')},
     {45, 18, "      "},
   }},
  {"long_values_stay_in_window", [] {
     john_smith ();
     inst.sysop_first_name = std::string (32, 'F');
     inst.sysop_last_name = std::string (32, 'L');
     inst.bbs_path = std::string (55, 'P');
   }, {
     {8, 14, "    SysOp Name: " + std::string (32, 'F') + " " + std::string (19, 'L')},
     {76, 14, " \x12"},
     {8, 15, "       BBSNAME: THE BOARD "},
     {8, 19, " DropFile Path: " + std::string (52, 'P')},
     {76, 19, " \x12"},
   }},
};

void PrintTo (const summary_case &c, std::ostream *os) { *os << c.name; }

class summary_test : public install_test,
                     public ::testing::WithParamInterface<summary_case> {};

TEST_P (summary_test, shows_choices_at_their_positions)
{
  GetParam ().set ();
  draw_install_screen ();
  kbd_push_for_test ("N");
  confirm_and_save_control_file ();
  for (const summary_cell &c : GetParam ().cells) {
    EXPECT_EQ (screen_text (c.x, c.y, c.text.size ()), c.text) << c.x << "," << c.y;
    if (c.x < 76) {
      EXPECT_TRUE (screen_attr_is (c.x, c.y, c.text.size (), attr_black_on_light_grey))
          << c.x << "," << c.y;
    }
  }
  EXPECT_EQ (screen_text (13, 7, 63), "It is Saving Time! (FINALLY! :{)  )" + std::string (28, ' '));
  EXPECT_TRUE (screen_attr_is (13, 7, 63, attr_light_cyan_on_brown));
  std::string question = "Below is the choices you have made, do you wish to save it (Y/N)?";
  EXPECT_EQ (screen_text (8, 8, question.size ()), question);
  EXPECT_TRUE (screen_attr_is (8, 8, question.size (), attr_white_on_brown));
}

INSTANTIATE_TEST_SUITE_P (settings, summary_test, ::testing::ValuesIn (summary_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

}  // namespace
