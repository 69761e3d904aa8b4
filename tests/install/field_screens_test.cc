// Each field screen: its prompt, label and first help line where they belong,
// the answer it stores, its input column, and the rules of its answer.
#include <gtest/gtest.h>

#include <functional>

#include "install/field_screens.h"
#include "install/screen.h"
#include "install/settings.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "tests/install/install_fixture.h"

namespace {

struct screen_case {
  const char *name;
  void (*ask) ();
  std::string keys;
  std::string prompt;   // at (13, 7), padded
  std::string label;    // at (13, 8), padded
  std::string help;     // first help line at (8, 14), padded
  int input_column;     // where the typed text shows (0: nothing echoed)
  std::function<std::string ()> answer;
  std::string expected;
  std::string shown = "";  // what the input column shows, when not the answer
};

std::string text_of (int n) { return std::to_string (n); }

// The text followed by spaces up to width characters.
std::string pad (const std::string &text, int width)
{
  return text + std::string (width - text.size (), ' ');
}

const screen_case screen_cases[] = {
  {"door_name", ask_door_name, "\rrolvanx\r",
   pad ("Please Enter the Door Program Name you are setting up.", 62),
   pad ("Door Name: ", 11),
   pad ("Enter the Name of the Door Program your are setting up.  Usualy", 67),
   24, [] { return std::string (inst.door_name); }, "ROLVAN"},
  {"node", ask_node, "\r\r1\r",
   pad ("Please Enter the Node number for this configuration file.", 63),
   pad ("Node:", 32),
   pad ("Enter the node number this configuration file is for.  You may", 68),
   19, [] { return std::string (inst.node); }, "1"},
  {"node_upper_case", ask_node, "a2b\r",
   "",
   "",
   "",
   19, [] { return std::string (inst.node); }, "A2B"},
  {"com_port_digit", ask_com_port, "3",
   pad ("Please Enter ComPort for this node.", 62),
   pad ("ComPort #:", 49),
   pad ("If your BBS Dropfile does not pass the comport then enter the", 67),
   0, [] { return text_of (inst.com_port); }, "3"},
  {"com_port_other_key", ask_com_port, "x",
   "",
   "",
   "",
   0, [] { return text_of (inst.com_port); }, "0"},
  {"com_port_extended_key", ask_com_port, std::string ("\0\x48", 2),
   "",
   "",
   "",
   0, [] { return text_of (inst.com_port); }, "0"},
  {"sysop_first_name", ask_sysop_first_name, "Mary Ann\r",
   pad ("Please Enter SysOps FIRST Name", 63),
   pad ("SysOps First Name: ", 19),
   "",
   32, [] { return std::string (inst.sysop_first_name); }, "Mary Ann"},
  {"sysop_first_name_may_be_empty", ask_sysop_first_name, "\r\r",
   "",
   "",
   "",
   32, [] { return std::string (inst.sysop_first_name); }, ""},
  {"sysop_last_name", ask_sysop_last_name, "smith\r",
   pad ("Please Enter SysOps LAST Name.", 63),
   pad ("SysOps Last Name:", 52),
   "",
   31, [] { return std::string (inst.sysop_last_name); }, "smith"},
  {"bbs_name", ask_bbs_name, "The Board\r",
   pad ("Please Enter BBS Name.", 55),
   pad ("BBS Name:", 53),
   "",
   23, [] { return std::string (inst.bbs_name); }, "The Board"},
  {"bbs_type", ask_bbs_type, "ax\r5",
   pad ("Please Enter Your BBS Type.", 62),
   pad ("BBS Type:", 48),
   "",
   0, [] { return text_of (inst.bbs_type); }, "5"},
  {"door32_digit", ask_bbs_type, "x0",
   "",
   "",
   "",
   0, [] { return bbs_type_word (inst.bbs_type); }, "DOOR32"},
  {"bbs_path_keeps_case", ask_bbs_path, "c:\\bbs\\node1\r",
   pad ("Please Enter BBS DropFile Path.  (C:\\BBS\\NODE1\\)", 55),
   pad ("Path:", 53),
   pad ("Enter the Drive:\\Path to your BBS drop file(s) for this node.", 67),
   19, [] { return std::string (inst.bbs_path); }, "c:\\bbs\\node1\\", "c:\\bbs\\node1 "},
  {"bbs_path_unix", ask_bbs_path, "/srv/bbs/Node1\r",
   "",
   "",
   "",
   19, [] { return std::string (inst.bbs_path); }, "/srv/bbs/Node1/", "/srv/bbs/Node1 "},
  {"bbs_path_enter_after_the_type_ignored", ask_bbs_path, "\r/srv/bbs\r",
   "",
   "",
   "",
   19, [] { return std::string (inst.bbs_path); }, "/srv/bbs/", "/srv/bbs "},
  {"mono_monitor", ask_mono_monitor, "xy",
   pad ("Do you have a MONO Monitor only?", 62),
   pad ("Mono Only (Y/N)?", 49),
   pad ("If you have only a MONO monitor on your BBS, enter Yes, if you", 67),
   0, [] { return text_of (inst.mono); }, "1"},
  {"fossil_driver", ask_fossil_driver, "N",
   pad ("Do you use a Fossil Driver?", 62),
   pad ("Fossil Driver (Y/N)?", 50),
   pad ("If your BBS system does NOT use a Fossil driver, enter N.", 67),
   0, [] { return text_of (inst.fossil); }, "0"},
  {"turns_per_day", ask_turns_per_day, "\r1x0\r",
   pad ("Please Enter the Number of Turns Per Day users are allowed.", 62),
   pad ("Turns Per Day:", 58),
   pad ("Enter the number of turns per day players are allowed to gamble.", 68),
   28, [] { return std::string (inst.turns); }, "1x"},
  {"money_per_week", ask_money_per_week, "12345678\r",
   pad ("Please Enter Players Starting Money Per Week.", 63),
   pad ("Start Money $", 58),
   pad ("Enter the Amount of Money players start each week with.  Valid", 68),
   26, [] { return std::string (inst.money); }, "1234567"},
  {"ansi_bulletin", ask_ansi_bulletin, "/srv/bbs/Rolvan.ans\r",
   pad ("Please Enter ANSI Bulletin Drive:\\Path\\Name.ext", 55),
   pad ("ANSI:", 41),
   pad ("Enter the Drive:\\Path of the ANSI Bulletin you want created.", 67),
   19, [] { return std::string (inst.ansi_bulletin); }, "/srv/bbs/Rolvan.ans"},
  {"ascii_bulletin", ask_ascii_bulletin, "c:\\bbs\\rolvan.asc\r",
   pad ("Please Enter ASCII Bulletin Drive:\\Path\\Name.ext", 56),
   pad ("ASCII:", 41),
   pad ("Enter the Drive:\\Path of the ASCII Bulletin you want created.", 68),
   20, [] { return std::string (inst.ascii_bulletin); }, "c:\\bbs\\rolvan.asc"},
};

// Cases show by name in failure messages.
void PrintTo (const screen_case &c, std::ostream *os) { *os << c.name; }

class field_screen_test : public install_test,
                          public ::testing::WithParamInterface<screen_case> {};

TEST_P (field_screen_test, shows_texts_and_stores_answer)
{
  const screen_case &c = GetParam ();
  draw_install_screen ();
  kbd_push_for_test (c.keys);
  c.ask ();
  EXPECT_FALSE (kbd_key_pressed ());
  EXPECT_EQ (c.answer (), c.expected);

  if (!c.prompt.empty ()) {
    EXPECT_EQ (screen_text (13, 7, c.prompt.size ()), c.prompt);
    EXPECT_TRUE (screen_attr_is (13, 7, c.prompt.size (), attr_light_cyan_on_brown));
  }
  if (!c.label.empty ()) {
    int n = c.input_column ? std::min<int> (c.label.size (), c.input_column - 13) : c.label.size ();
    EXPECT_EQ (screen_text (13, 8, n), c.label.substr (0, n));
    EXPECT_TRUE (screen_attr_is (13, 8, n, attr_white_on_brown));
  }
  if (!c.help.empty ()) {
    EXPECT_EQ (screen_text (8, 14, c.help.size ()), c.help);
    EXPECT_TRUE (screen_attr_is (8, 14, c.help.size (), attr_black_on_light_grey));
  }
  if (c.input_column) {
    std::string shown = c.shown.empty () ? c.expected : c.shown;
    EXPECT_EQ (screen_text (c.input_column, 8, shown.size ()), shown);
    EXPECT_EQ (crt_attr_at (c.input_column, 8), attr_yellow_on_brown);
  }
}

INSTANTIATE_TEST_SUITE_P (fields, field_screen_test, ::testing::ValuesIn (screen_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

// Help windows are rewritten whole, so a shorter help covers a longer one.
TEST_F (install_test, com_port_screen_blanks_the_node_help)
{
  draw_install_screen ();
  kbd_push_for_test ("1\r");
  ask_node ();
  EXPECT_EQ (screen_text (8, 19, 40), "if a new control file should be created.");
  kbd_push_for_test ("0");
  ask_com_port ();
  for (int y = 16; y <= 19; y++) {
    EXPECT_EQ (screen_text (8, y, 68), std::string (68, ' ')) << "row " << y;
    EXPECT_TRUE (screen_attr_is (8, y, 68, attr_black_on_light_grey)) << "row " << y;
  }
  EXPECT_EQ (screen_text (8, 15, 51), "com port number for this node.  Otherwise, enter 0.");
}

TEST_F (install_test, bbs_type_screen_blanks_its_list_after_the_answer)
{
  draw_install_screen ();
  kbd_push_for_test ("8");
  ask_bbs_type ();
  EXPECT_EQ (inst.bbs_type, 8);
  for (int y = 13; y <= 21; y++) {
    EXPECT_EQ (screen_text (6, y, 69), std::string (69, ' ')) << "row " << y;
    EXPECT_TRUE (screen_attr_is (6, y, 69, attr_black_on_light_grey)) << "row " << y;
  }
}

TEST_F (install_test, text_field_starts_from_the_loaded_value)
{
  draw_install_screen ();
  inst.bbs_name = "My BBS";
  kbd_push_for_test ("!\r");
  ask_bbs_name ();
  EXPECT_EQ (inst.bbs_name, "My BBS!");
}

struct path_case {
  std::string typed;
  std::string kept;
};

class bbs_path_test : public ::testing::TestWithParam<path_case> {};

TEST_P (bbs_path_test, separator_appended_and_cut)
{
  EXPECT_EQ (finish_bbs_path (GetParam ().typed), GetParam ().kept);
}

INSTANTIATE_TEST_SUITE_P (paths, bbs_path_test, ::testing::Values (
  path_case {"", ""},
  path_case {"c:\\bbs\\node1", "c:\\bbs\\node1\\"},
  path_case {"C:\\BBS\\NODE1\\", "C:\\BBS\\NODE1\\"},
  path_case {"/srv/bbs/node1", "/srv/bbs/node1/"},
  path_case {"/srv/bbs/node1/", "/srv/bbs/node1/"},
  path_case {"node1", "node1\\"},
  path_case {"c:/bbs\\node1", "c:/bbs\\node1\\"},
  path_case {std::string (54, 'a'), std::string (54, 'a') + "\\"},
  path_case {std::string (55, 'a'), std::string (55, 'a')}));

}  // namespace
