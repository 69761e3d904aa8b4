// The drop-file readers: small fixtures in, Door state fields out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "door/control_file.h"
#include "door/door_state.h"
#include "door/drop_file.h"
#include "platform/speaker.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

using lines = std::vector<std::string>;
using test_support::write_file;
using test_support::write_lines;

// Each test runs in a fresh directory that holds its drop file.
class drop_file_test : public ::testing::Test {
 protected:
  void SetUp () override
  {
    door_state_reset ();
    delay_set_real (false);
  }
  test_support::temp_dir dir_ {"drop"};
};

// A DORINFO file whose lines 4, 5 and 10 vary.
lines dorinfo (const std::string &com, const std::string &speed, const std::string &graphics)
{
  return {"THE BBS", "SYSOP", "NAME", com, speed, "0", "john", "smith", "CITY", graphics, " 30", " 45"};
}

struct dorinfo_case {
  const char *com, *speed, *graphics;
  bool color1;
  int port, baud, level;
  bool local;
};

TEST_F (drop_file_test, dorinfo_speeds_ports_and_levels)
{
  const dorinfo_case cases[] = {
    {"COM1", "2400 BAUD,N,8,1", "1", false, 1, 2400, 2, false},
    {"COM2", "19200 BAUD,N,8,1", " 2", false, 2, 19200, 3, false},
    {"COM1", "0 BAUD,N,8,1", "1", false, 1, 0, 2, true},
    {"COM1", "LOCAL", "1", true, 1, 0, 3, true},
    {"COM0", "2400 BAUD,N,8,1", "0", false, 0, 2400, 1, true},
    {"COM1", "2400 baud", "x", false, 1, 2400, 1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (std::string (c.com) + " " + c.speed);
    door_state_reset ();
    door_state.color1 = c.color1;
    write_lines ("DORINFO1.DEF", dorinfo (c.com, c.speed, c.graphics));
    read_dorinfo ();
    EXPECT_EQ (door_state.com_port, c.port);
    EXPECT_EQ (door_state.baud_rate, c.baud);
    EXPECT_EQ (door_state.graphics, c.level);
    EXPECT_EQ (door_state.local_mode, c.local);
    EXPECT_EQ (door_state.user_first_name, "john");
    EXPECT_EQ (door_state.access_level, 30);
    EXPECT_EQ (door_state.time_limit, 45);
  }
}

TEST_F (drop_file_test, dorinfo_name_follows_the_node_and_the_path_in_any_case)
{
  ASSERT_EQ (mkdir ("node3", 0755), 0);
  write_lines ("node3/dorinfo3.def", dorinfo ("COM1", "2400 BAUD", "1"));
  door_state.node = 3;
  door_state.bbs_path = "NODE3\\";
  read_dorinfo ();
  EXPECT_EQ (door_state.baud_rate, 2400);
}

// An IEEE single as a 4-byte Microsoft Binary Format single.
std::string mbf (float v)
{
  if (v == 0)
    return std::string (4, '\0');
  uint32_t bits;
  std::memcpy (&bits, &v, 4);
  uint32_t sign = bits >> 31, exp = (bits >> 23) & 0xff, frac = bits & 0x7fffff;
  std::string b (4, '\0');
  b[0] = static_cast<char> (frac & 0xff);
  b[1] = static_cast<char> ((frac >> 8) & 0xff);
  b[2] = static_cast<char> (((frac >> 16) & 0x7f) | (sign << 7));
  b[3] = static_cast<char> (exp + 2);
  return b;
}

// A 128-byte PCBoard 12 record.
std::string pcboard12 (const std::string &speed, char graphics, float a, float b, float c)
{
  std::string rec (128, ' ');
  rec.replace (10, speed.size (), speed);
  std::string name ("JOHN\0Q PUBLIC", 13);
  name.resize (25, '\0');
  rec.replace (14, 25, name);
  rec[57] = graphics;
  rec.replace (72, 4, mbf (a));
  rec.replace (76, 4, mbf (b));
  rec.replace (80, 4, mbf (c));
  return rec;
}

struct pcb12_case {
  const char *speed;
  char graphics;
  float a, b, c;
  int baud, level, minutes;
  bool local;
};

TEST_F (drop_file_test, pcboard12_speeds_graphics_and_minutes)
{
  const pcb12_case cases[] = {
    {"19", '1', 5430, 0, 0, 19200, 3, 91, false},
    {"12", '0', 3600, 1800, 0, 1200, 1, 90, false},
    {"L ", '1', 20000, 0, 0, 300, 3, 255, true},
    {"24", '1', 1000, 0, 2000, 2400, 3, 0, false},
    {"96", '1', 89.9f, 0, 0, 9600, 3, 1, false},
    {"48", '1', 1000.75f, 0.5f, 0, 4800, 3, 17, false},
    {"3 ", '1', -5430, 0, -10860, 300, 3, 91, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.speed);
    door_state_reset ();
    door_state.access_level = 9;
    control_file_com_port = 2;
    write_file ("PCBOARD.SYS", pcboard12 (c.speed, c.graphics, c.a, c.b, c.c));
    read_pcboard12 ();
    EXPECT_EQ (door_state.baud_rate, c.baud);
    EXPECT_EQ (door_state.graphics, c.level);
    EXPECT_EQ (door_state.time_limit, c.minutes);
    EXPECT_EQ (door_state.local_mode, c.local);
    EXPECT_EQ (door_state.access_level, 0);
    EXPECT_EQ (door_state.com_port, 2);
    EXPECT_EQ (door_state.user_first_name, "JOHN");
    EXPECT_EQ (door_state.user_last_name, "QPUBLIC");
  }
}

TEST_F (drop_file_test, pcboard_short_record_is_a_read_past_the_end)
{
  write_file ("PCBOARD.SYS", std::string (100, ' '));
  EXPECT_EXIT (read_pcboard12 (), ::testing::ExitedWithCode (100), "");
}

// A 128-byte PCBoard 14 block.
std::string pcboard14 (char graphics, const std::string &speed, const std::string &first,
                       const std::string &full, int minutes, char port)
{
  std::string rec (128, ' ');
  rec[11] = graphics;
  rec.replace (13, speed.size (), speed);
  rec.replace (25, first.size (), first);
  rec.replace (84, full.size (), full);
  rec[109] = static_cast<char> (minutes & 0xff);
  rec[110] = static_cast<char> (minutes >> 8);
  rec[125] = port;
  return rec;
}

struct pcb14_case {
  char graphics;
  const char *speed, *first;
  std::string full;
  int minutes;
  char port;
  int level, baud, com;
  bool local;
  const char *want_first, *want_last;
};

TEST_F (drop_file_test, pcboard14_fields)
{
  const pcb14_case cases[] = {
    {'Y', "14400", "JOHN", "JOHN Q PUBLIC", 300, '2', 3, 14400, 2, false, "JOHN", "Q PUBLIC"},
    {'N', "2400 ", "MARY", "MARY", 60, '1', 1, 2400, 1, false, "MARY", " "},
    {'N', "2400 ", "MARY", std::string ("MARY") + std::string (21, '\0'), 60, '1', 1, 2400, 1, false, "MARY", "MARY"},
    {'7', "0    ", "SYSOP", "SYSOP X", 60, '1', 1, 0, 0, true, "SYSOP", "X"},
    {'Q', "9600 ", " ANN", "ANN LEE", 5, '0', 1, 9600, 0, true, "ANN", "LEE"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.full);
    door_state_reset ();
    write_file ("pcboard.sys", pcboard14 (c.graphics, c.speed, c.first, c.full, c.minutes, c.port));
    read_pcboard14 ();
    EXPECT_EQ (door_state.graphics, c.level);
    EXPECT_EQ (door_state.baud_rate, c.baud);
    EXPECT_EQ (door_state.com_port, c.com);
    EXPECT_EQ (door_state.local_mode, c.local);
    EXPECT_EQ (door_state.time_limit, c.minutes);
    EXPECT_EQ (door_state.access_level, 50);
    EXPECT_EQ (door_state.user_first_name, c.want_first);
    EXPECT_EQ (door_state.user_last_name, c.want_last);
  }
}

TEST_F (drop_file_test, info_bbs)
{
  write_lines ("INFO.BBS", {std::string ("JOHN\0SMITH", 10), "2400", "2", "20", "false", "x", "45",
                            "TRUE", "y"});
  read_info_bbs ();
  EXPECT_EQ (door_state.user_first_name, "JOHN");
  EXPECT_EQ (door_state.user_last_name, "SMITH");
  EXPECT_EQ (door_state.baud_rate, 2400);
  EXPECT_EQ (door_state.com_port, 2);
  EXPECT_EQ (door_state.access_level, 20);
  EXPECT_FALSE (door_state.local_mode);
  EXPECT_EQ (door_state.time_limit, 45);
  EXPECT_EQ (door_state.graphics, 3);
}

struct chain_case {
  const char *seconds;
  int minutes;
};

TEST_F (drop_file_test, chain_txt_seconds_forms)
{
  const chain_case cases[] = {
    {"3600.00", 60}, {"3599.99", 59}, {"3600.000", 600}, {"  5400.00", 90}, {"540", 0}, {"", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.seconds);
    door_state_reset ();
    write_lines ("CHAIN.TXT", {"1", "john q public", "", "", "", "", "", "", "", "", "30", "", "", "1",
                               "1", c.seconds, "", "", "", "9600", "1", "Star BBS", "Wanda Sysop"});
    read_chain_txt ();
    EXPECT_EQ (door_state.time_limit, c.minutes);
    EXPECT_EQ (door_state.user_first_name, "john");
    EXPECT_EQ (door_state.user_last_name, "qpublic");
    EXPECT_EQ (door_state.access_level, 30);
    EXPECT_EQ (door_state.graphics, 3);
    EXPECT_FALSE (door_state.local_mode);
    EXPECT_EQ (door_state.baud_rate, 9600);
    EXPECT_EQ (door_state.bbs_name, "Star BBS");
    EXPECT_EQ (door_state.sysop_first_name, "Wanda");
    EXPECT_EQ (door_state.sysop_last_name, "Sysop");
  }
}

TEST_F (drop_file_test, callinfo_bbs)
{
  lines text (31);
  text[0] = "JOHN SMITH";
  text[3] = "10";
  text[4] = "33";
  text[5] = "color";
  text[27] = "remote";
  text[28] = "COM3";
  text[30] = "2400";
  write_lines ("CALLINFO.BBS", text);
  read_callinfo_bbs ();
  EXPECT_EQ (door_state.user_first_name, "JOHN");
  EXPECT_EQ (door_state.access_level, 10);
  EXPECT_EQ (door_state.time_limit, 33);
  EXPECT_EQ (door_state.graphics, 3);
  EXPECT_FALSE (door_state.local_mode);
  EXPECT_EQ (door_state.com_port, 3);
  EXPECT_EQ (door_state.baud_rate, 2400);
}

struct door_sys_case {
  const char *port, *graphics;
  int com;
  bool local;
  int level;
};

TEST_F (drop_file_test, door_sys_ports_and_graphics)
{
  const door_sys_case cases[] = {
    {"COM2:", "GR", 2, false, 3}, {"COM0:", "GR", 0, true, 3}, {"COM1:", "NG", 1, false, 1},
    {"", "", 0, true, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.port);
    door_state_reset ();
    write_lines ("door.sys", {c.port, "", "", "", "38400", "", "", "", "", "john smith", "", "", "",
                              "", "100", "", "", "", "1500", c.graphics});
    read_door_sys ();
    EXPECT_EQ (door_state.com_port, c.com);
    EXPECT_EQ (door_state.local_mode, c.local);
    EXPECT_EQ (door_state.graphics, c.level);
    EXPECT_EQ (door_state.baud_rate, 38400);
    EXPECT_EQ (door_state.user_first_name, "JOHN");
    EXPECT_EQ (door_state.user_last_name, "SMITH");
    EXPECT_EQ (door_state.access_level, 100);
    EXPECT_EQ (door_state.time_limit, 1500);
  }
}

TEST_F (drop_file_test, short_files_read_as_empty_lines)
{
  write_lines ("DOOR.SYS", {"COM1:"});
  read_door_sys ();
  EXPECT_EQ (door_state.com_port, 1);
  EXPECT_EQ (door_state.baud_rate, 0);
  EXPECT_EQ (door_state.user_first_name, "");
  EXPECT_EQ (door_state.time_limit, 0);
}

TEST_F (drop_file_test, sfdoors_dat)
{
  write_lines ("SFDOORS.DAT", {"1", "ann lee", "", "", "2400", "0", "25", "", "", "true", "7"});
  read_sfdoors_dat ();
  EXPECT_EQ (door_state.user_first_name, "ANN");
  EXPECT_EQ (door_state.user_last_name, "LEE");
  EXPECT_EQ (door_state.baud_rate, 2400);
  EXPECT_EQ (door_state.com_port, 0);
  EXPECT_TRUE (door_state.local_mode);
  EXPECT_EQ (door_state.time_limit, 25);
  EXPECT_EQ (door_state.graphics, 3);
  EXPECT_EQ (door_state.access_level, 7);
}

struct jumper_case {
  const char *a, *b;
  int level;
};

TEST_F (drop_file_test, jumper_dat_flags)
{
  const jumper_case cases[] = {
    {"TRUE", "FALSE", 2}, {"FALSE", "TRUE", 3}, {"true", "false", 1}, {"TRUE", "TRUE", 3},
    {"FALSE", "FALSE", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (std::string (c.a) + "/" + c.b);
    door_state_reset ();
    door_state.access_level = 5;
    write_lines ("JUMPER.DAT", {"", "", "", "", "Ann", "Lee", "", "40", "2", "9600", "", "", "", "",
                                c.a, c.b});
    read_jumper_dat ();
    EXPECT_EQ (door_state.graphics, c.level);
    EXPECT_EQ (door_state.user_first_name, "Ann");
    EXPECT_EQ (door_state.user_last_name, "Lee");
    EXPECT_EQ (door_state.time_limit, 40);
    EXPECT_EQ (door_state.com_port, 2);
    EXPECT_EQ (door_state.baud_rate, 9600);
    EXPECT_FALSE (door_state.local_mode);
    EXPECT_EQ (door_state.access_level, 0);
  }
}

TEST_F (drop_file_test, long_names_are_cut_to_their_fields)
{
  write_lines ("DOOR.SYS", {"COM1:", "", "", "", "2400", "", "", "", "",
                            std::string (40, 'a') + " " + std::string (40, 'b')});
  read_door_sys ();
  EXPECT_EQ (door_state.user_first_name, std::string (30, 'A'));
  EXPECT_EQ (door_state.user_last_name, std::string (30, 'B'));
}

struct split_case {
  const char *name, *first, *last;
};

TEST (split_user_name, name_rule)
{
  const split_case cases[] = {
    {"JOHN Q PUBLIC", "JOHN", "QPUBLIC"}, {"MARY", "MARY", ""}, {" LEADING", "", "LEADING"},
    {"A  B", "A", "B"}, {"", "", ""},
  };
  for (const auto &c : cases) {
    std::string first, last;
    split_user_name (c.name, first, last);
    EXPECT_EQ (first, c.first) << c.name;
    EXPECT_EQ (last, c.last) << c.name;
  }
}

struct control_case {
  int type;
  const char *file;
  std::string bytes;
  const char *first, *last;
};

TEST_F (drop_file_test, control_characters_of_the_texts_become_dots)
{
  std::string pcb14 = pcboard14 ('Y', "2400 ", "EVIL\r\nFORGED", "EVIL\r\nFORGED LINE", 30, '1');
  lines chain (23);
  chain[1] = "john\x1b[2J doe";
  chain[21] = "Star\x07" "BBS";
  chain[22] = "Wanda\x1b]X Sysop";
  lines door_sys (10);
  door_sys[0] = "COM1:";
  door_sys[9] = "\x1b]0;pwn\x07\x1b[2J evil";
  auto text = [] (const lines &l) {
    std::string bytes;
    for (const std::string &line : l)
      bytes += line + "\r\n";
    return bytes;
  };
  const control_case cases[] = {
    {bbs_doorsys, "DOOR.SYS", text (door_sys), ".]0;PWN..[2J", "EVIL"},
    {bbs_pcb14, "PCBOARD.SYS", pcb14, "EVIL..FORGED", "LINE"},
    {bbs_wwiv, "CHAIN.TXT", text (chain), "JOHN.[2J", "DOE"},
    {bbs_rbbs, "DORINFO1.DEF", text ({"", "", "", "COM1", "2400 BAUD", "", "ann\x7f", "lee\t"}),
     "ANN.", "LEE."},
    {bbs_phoenix, "INFO.BBS", text ({std::string ("JOHN\0SMITH\x1f", 11)}), "JOHN", "SMITH."},
    {bbs_2am, "JUMPER.DAT", text ({"", "", "", "", "an\x1bn", "\x1b[31mlee"}), "AN.N", ".[31MLEE"},
    {bbs_door32, "DOOR32.SYS", text ({"0", "0", "0", "BBS", "1", "ray\r \x1b[Hdo", "", "10", "60", "1", "1"}),
     "RAY.", ".[HDO"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.file);
    door_state_reset ();
    door_state.bbs_type = static_cast<uint8_t> (c.type);
    door_state.node = 1;
    write_file (c.file, c.bytes);
    read_drop_file ();
    EXPECT_EQ (door_state.user_first_name, c.first);
    EXPECT_EQ (door_state.user_last_name, c.last);
    if (c.type == bbs_wwiv) {
      EXPECT_EQ (door_state.bbs_name, "Star.BBS");
      EXPECT_EQ (door_state.sysop_first_name, "Wanda.]X");
      EXPECT_EQ (door_state.sysop_last_name, "Sysop");
    }
  }
}

struct missing_case {
  int type;
  void (*reader) ();
  const char *message;
};

TEST_F (drop_file_test, missing_files_end_with_their_message_and_exit_code_0)
{
  door_state.node = 2;
  const missing_case cases[] = {
    {bbs_rbbs, read_dorinfo, "Can't open DORINFO2.DEF"},
    {bbs_pcb12, read_pcboard12, "Can't read system file PCBOARD.SYS"},
    {bbs_pcb14, read_pcboard14, "... Unable to open pcboard.sys file..."},
    {bbs_phoenix, read_info_bbs, "Error in opening \"info.bbs\""},
    {bbs_wwiv, read_chain_txt, "Error in opening \"Chain.txt\""},
    {bbs_wildcat, read_callinfo_bbs, "Error in opening \"Callinfo.bbs\""},
    {bbs_doorsys, read_door_sys, "Cannot load DOOR.SYS"},
    {bbs_spitfire, read_sfdoors_dat, "Cannot load SFDOORS.DAT"},
    {bbs_2am, read_jumper_dat, "Cannot open JUMPER.DAT"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.message);
    EXPECT_EQ (drop_file_missing_message (c.type), c.message);
    EXPECT_EXIT (c.reader (), ::testing::ExitedWithCode (0), "");
  }
}

}  // namespace
