// The whole installer pass in one process: keys for every screen in, the
// control file out, byte for byte.
#include <gtest/gtest.h>

#include "install/installer.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "tests/install/install_fixture.h"

namespace {

struct flow_case {
  const char *name;
  std::string existing;  // the control file before the run; empty: none
  std::string keys;
  const char *file;
  std::string bytes;
};

void PrintTo (const flow_case &c, std::ostream *os) { *os << c.name; }

const flow_case flow_cases[] = {
  {"new_node_saved", "",
   "rolvan\r" "1\r" "Y" "0" "JOHN\r" "SMITH\r" "THE BOARD\r" "8" "C:\\BBS\\NODE1\r"
   "n" "n" "\r" "\r" "\r" "\r" "Y" "N",
   "ROLVAN1.ctl",
   "SYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nBBSTYPE DOORSYS\r\n"
   "BBSPATH C:\\BBS\\NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\n"
   "COLOR1\r\nINTERNAL\r\n"},
  {"new_node_not_saved", "",
   "rolvan\r" "1\r" "Y" "0" "JOHN\r" "SMITH\r" "THE BOARD\r" "8" "C:\\BBS\\NODE1\r"
   "n" "n" "\r" "\r" "\r" "\r" "N" "N",
   "ROLVAN1.ctl",
   "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE RBBS\r\nBBSPATH \r\n"
   "TURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\n"},
  {"existing_file_pre_fills", "TURNS 7\r\nBBSNAME My BBS\r\nbbsname x\r\n",
   "rolvan\r" "1\r" "3" "\r\r" "\r" "\r" "5" "\r\r" "y" "y" "\r" "\r100\r" "\r" "\r" "Y" "n",
   "ROLVAN1.ctl",
   "TURNS 7\r\nMONEY 100\r\nANSBUL \r\nASCBUL \r\nCOLOR1\r\nCOMPORT 3\r\nSYSOPFIRST \r\n"
   "SYSOPLAST \r\nBBSNAME My BBS\r\nMONO\r\nBBSTYPE PHOENIX\r\nBBSPATH \r\n"},
  {"enter_after_one_key_answers", "",
   "rolvan\r" "1\r" "Y" "0\r" "JOHN\r" "SMITH\r" "THE BOARD\r" "0\r" "/srv/bbs/node1\r"
   "n" "n" "\r" "\r" "\r" "\r" "Y" "N",
   "ROLVAN1.ctl",
   "SYSOPFIRST JOHN\r\nSYSOPLAST SMITH\r\nBBSNAME THE BOARD\r\nBBSTYPE DOOR32\r\n"
   "BBSPATH /srv/bbs/node1/\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL \r\nASCBUL \r\n"
   "COLOR1\r\nINTERNAL\r\n"},
  {"other_door_skips_game_fields", "",
   "abcdef\r" "3\r" "y" "x" "\r\r" "\r" "\r" "1" "/srv/bbs\r" "n" "y" "Y" "N",
   "ABCDEF3.ctl",
   "SYSOPFIRST \r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE RBBS\r\nBBSPATH /srv/bbs/\r\nCOLOR1\r\n"},
};

class installer_flow_test : public install_test,
                            public ::testing::WithParamInterface<flow_case> {};

TEST_P (installer_flow_test, writes_control_file)
{
  const flow_case &c = GetParam ();
  if (!c.existing.empty ())
    put_file (c.file, c.existing);
  kbd_push_for_test (c.keys);
  run_installer ();
  EXPECT_FALSE (kbd_key_pressed ());
  EXPECT_EQ (file_bytes (c.file), c.bytes);
  EXPECT_FALSE (file_there ("rolvan.sh"));
  EXPECT_FALSE (file_there ("abcdef.sh"));
  EXPECT_EQ (crt_get_text_attr (), 0x07);
}

INSTANTIATE_TEST_SUITE_P (answers, installer_flow_test, ::testing::ValuesIn (flow_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

}  // namespace

namespace {

// Without a keyboard the installer ends instead of waiting for answers that
// cannot come.
TEST_F (install_test, no_keyboard_ends_the_installer)
{
  EXPECT_EXIT (run_installer (), ::testing::ExitedWithCode (1), "run it in a terminal");
  kbd_push_for_test ("rolvan\r");
  EXPECT_EXIT (run_installer (), ::testing::ExitedWithCode (1), "");
}

}  // namespace
