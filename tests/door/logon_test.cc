// The console logons and the system-information screen.
#include "door/logon.h"

#include "door/control_file.h"
#include "door/drop_file.h"
#include "door/drop_file_readers.h"
#include "tests/door/door_test_support.h"

namespace {

using door_test::door_fixture;
using door_test::screen_row;
using door_test::screen_text;

class logon_test : public door_fixture {
 protected:
  void SetUp () override
  {
    door_fixture::SetUp ();
    crt_window (1, 1, crt_columns, 24);
  }
  static bool shown (const std::string &text)
  {
    return screen_text ().find (text) != std::string::npos;
  }
  // The logon of a BBS type as the drop-file step runs it, with the
  // normalisation that follows.
  static void logon (uint8_t bbs_type)
  {
    door_state.bbs_type = bbs_type;
    read_drop_file ();
  }
};

TEST_F (logon_test, local_logon_names)
{
  struct name_case {
    const char *typed;
    const char *first, *last;
    bool asks_last_name;
  };
  const name_case cases[] = {
    { "mary ann smith\r", "MARY", "ANNSMITH", false },
    { "mary\rjones\r", "MARY", "JONES", true },
    { "mary\r\r", "MARY", "", true },
    { "\r", "KELDO", "FARUN", false },
    { "Bob  O Neil\r", "BOB", "ONEIL", false },
  };
  for (const name_case &c : cases) {
    SCOPED_TRACE (c.typed);
    door_state_reset ();
    crt_clr_scr ();
    kbd_push_for_test (c.typed);
    logon (bbs_local);
    EXPECT_EQ (door_state.user_first_name, c.first);
    EXPECT_EQ (door_state.user_last_name, c.last);
    EXPECT_EQ (shown ("Please enter your last name:"), c.asks_last_name);
    EXPECT_TRUE (door_state.local_mode);
    EXPECT_EQ (door_state.graphics, 3);
    EXPECT_EQ (door_state.time_limit, 120);
    EXPECT_EQ (door_state.access_level, 255);
  }
  EXPECT_EQ (fake_port.sent, "");
}

TEST_F (logon_test, local_logon_screen)
{
  door_state.sysop_first_name = "Ann";
  door_state.sysop_last_name = "Lee";
  kbd_push_for_test ("\r");
  logon (bbs_local);
  EXPECT_EQ (screen_row (1), "");
  EXPECT_EQ (screen_row (2), "\xda" + std::string (31, '\xc4') + "\xbf");
  EXPECT_EQ (screen_row (3), "\xb3          Local Logon          \xb3");
  EXPECT_EQ (screen_row (4), "\xc0" + std::string (31, '\xc4') + "\xd9");
  EXPECT_EQ (screen_row (6), "Please enter your name below (or leave blank for Ann Lee):");
  EXPECT_EQ (screen_row (7), ">");
  EXPECT_EQ (door_state.user_first_name, "ANN");
  EXPECT_EQ (door_state.user_last_name, "LEE");
}

TEST_F (logon_test, local_logon_takes_the_node_from_parameter_1)
{
  const std::pair<const char *, int> cases[] = { { "7", 7 }, { "/L", 1 }, { "0", 1 } };
  for (const auto &[param, node] : cases) {
    door_state_reset ();
    door_test::set_params ({ param });
    kbd_push_for_test ("\r");
    local_logon ();
    EXPECT_EQ (door_state.node, node) << param;
  }
}

TEST_F (logon_test, a_long_typed_name_is_cut)
{
  kbd_push_for_test (std::string (40, 'a') + " " + std::string (40, 'b') + "\r");
  logon (bbs_local);
  EXPECT_EQ (door_state.user_first_name, std::string (30, 'A'));
  EXPECT_EQ (door_state.user_last_name, std::string (30, 'B'));
}

TEST_F (logon_test, maintenance_logon_shows_nothing)
{
  maintenance_logon ();
  EXPECT_EQ (screen_text (), std::string (25, '\n'));
  EXPECT_EQ (door_state.user_first_name, "SYSTEM");
  EXPECT_EQ (door_state.user_last_name, "MAINT");
  EXPECT_EQ (door_state.time_limit, 120);
  EXPECT_EQ (door_state.graphics, 3);
  EXPECT_EQ (door_state.access_level, 0);
  EXPECT_TRUE (door_state.local_mode);
}

TEST_F (logon_test, sysop_fast_logon)
{
  door_state.sysop_first_name = "Keldo";
  door_state.node = 4;
  logon (bbs_sysop);
  EXPECT_EQ (screen_row (3), "\xb3        Sysop Fast Logon       \xb3");
  EXPECT_EQ (screen_row (6), "Assuming user name of : KELDO FARUN");
  EXPECT_EQ (door_state.user_first_name, "KELDO");
  EXPECT_EQ (door_state.access_level, 255);
  EXPECT_EQ (door_state.node, 4);
}

TEST_F (logon_test, system_information_screen)
{
  door_state_t &d = door_state;
  d.baud_rate = 38400;
  d.local_mode = false;
  d.graphics = 3;
  d.time_limit = -3;
  d.com_port = 2;
  d.user_first_name = "JOHN";
  d.user_last_name = "SMITH";
  d.access_level = -1;
  d.node = 3;
  d.bbs_type = bbs_doorsys;
  d.bbs_path = "C:\\BBS\\Node3\\";
  show_system_info ();
  const char *expected[] = {
    "",
    "\xda" "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4" "\xbf",
    "\xb3 Current System Information \xb3",
    "\xc0" "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4" "\xd9",
    "",
    "   Baud rate: 38400",
    "       Local: FALSE",
    "    Graphics: 3",
    "   Time left: -3",
    "    Com Port: 2",
    "        User: JOHN SMITH",
    "Access level: 65535",
    " Node number: 3",
    " Locked Baud: Not Locked",
    "",
    "Software....: DOORSYS",
    "Drop file...: DOOR.SYS",
    "Drop Path...: C:\\BBS\\Node3\\",
    "",
  };
  for (int i = 0; i < static_cast<int> (std::size (expected)); ++i)
    EXPECT_EQ (screen_row (i + 1), expected[i]) << "row " << i + 1;
  EXPECT_EQ (fake_port.sent, "");
  // No console shows the screen here, so nobody waits for it to be read.
  EXPECT_TRUE (speaker_events ().empty ());
}

TEST_F (logon_test, system_information_drop_file_and_lock)
{
  struct info_case {
    int type, node;
    uint16_t lock;
    const char *software, *drop, *locked;
  };
  const info_case cases[] = {
    { bbs_rbbs, 3, 0, "RBBS 16+", "DORINFO3.DEF", "Not Locked" },
    { bbs_rbbs, 12, 19200, "RBBS 16+", "DORINFO12.DEF", "19200" },
    { bbs_local, 1, 0, "Local", "n/a", "Not Locked" },
    { bbs_pcb14, 1, 0, "PCBoard 14", "PCBOARD.SYS", "Not Locked" },
  };
  for (const info_case &c : cases) {
    SCOPED_TRACE (c.drop);
    crt_clr_scr ();
    door_state.bbs_type = static_cast<uint8_t> (c.type);
    door_state.node = static_cast<uint8_t> (c.node);
    door_state.lock_baud = c.lock;
    show_system_info ();
    EXPECT_EQ (screen_row (14), std::string (" Locked Baud: ") + c.locked);
    EXPECT_EQ (screen_row (16), std::string ("Software....: ") + c.software);
    EXPECT_EQ (screen_row (17), std::string ("Drop file...: ") + c.drop);
  }
}

TEST_F (logon_test, read_drop_file_normalises_after_a_logon)
{
  struct normal_case {
    int type;
    uint16_t max_time;
    int node;
    int time_limit, final_node;
    const char *first;
  };
  const normal_case cases[] = {
    { bbs_local, 60, 1, 60, 1, "KELDO" },
    { bbs_local, 999, 0, 120, 1, "KELDO" },
    { bbs_maint, 999, 5, 120, 5, "SYSTEM" },
    { bbs_sysop, 0, 2, 0, 2, "KELDO" },
  };
  for (const normal_case &c : cases) {
    SCOPED_TRACE (c.type);
    door_state_reset ();
    door_state.bbs_type = static_cast<uint8_t> (c.type);
    door_state.max_time = c.max_time;
    door_state.node = static_cast<uint8_t> (c.node);
    door_state.com_port = 2;
    door_state.baud_rate = 2400;
    door_state.sysop_first_name = "keldo";
    kbd_push_for_test ("\r");
    read_drop_file ();
    EXPECT_EQ (door_state.time_limit, c.time_limit);
    EXPECT_EQ (door_state.node, c.final_node);
    EXPECT_EQ (door_state.user_first_name, c.first);
    EXPECT_EQ (door_state.com_port, 0);
    EXPECT_EQ (door_state.baud_rate, 0);
    EXPECT_EQ (control_file_com_port, 2);
    EXPECT_TRUE (door_state.colour);
    while (kbd_key_pressed ())
      kbd_read_key ();
  }
}

TEST_F (logon_test, read_drop_file_colour_follows_graphics)
{
  door_test::write_lines ("DOOR.SYS", { "COM1:", "", "", "", "2400", "", "", "", "",
                                        "john smith", "", "", "", "", "20", "", "", "",
                                        "1500", "NG" });
  door_state.bbs_type = bbs_doorsys;
  door_state.colour = true;
  read_drop_file ();
  EXPECT_EQ (door_state.graphics, 1);
  EXPECT_FALSE (door_state.colour);
  EXPECT_EQ (door_state.time_limit, 999);
  EXPECT_EQ (door_state.user_first_name, "JOHN");
}

}  // namespace
