// The drop-file readers: small fixtures in, Door state fields out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "door/control_file.h"
#include "door/door_state.h"
#include "door/drop_file.h"
#include "door/drop_file_readers.h"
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
  // door_state is one global object that outlives a test, so it is reset here; otherwise a field
  // set by one test could satisfy a check in the next. dir_ is a member, so it is built before
  // SetUp runs and lasts until the test body is over.
  void SetUp () override
  {
    door_state_reset ();
    delay_set_real (false);
  }
  test_support::temp_dir dir_ {"drop"};
};

// The text of a file of CR LF lines.
std::string text (const lines &l)
{
  return test_support::crlf_text (l);
}

// A DORINFO file whose lines 4, 5 and 10 vary.
lines dorinfo (const std::string &com, const std::string &speed, const std::string &graphics)
{
  return {"THE BBS", "SYSOP", "NAME", com, speed, "0", "john", "smith", "CITY", graphics, " 30", " 45"};
}

// An IEEE single as a 4-byte Microsoft Binary Format single.
std::string mbf (float v)
{
  // MBF marks zero by an exponent byte of 0. Without this early return an IEEE zero, whose
  // exponent bits are 0, would leave below with an exponent byte of 2, which is a tiny number but
  // not zero.
  if (v == 0)
    return std::string (4, '\0');
  uint32_t bits;
  // Copying the bytes is the defined way to see a float as an integer; reading it through a cast
  // pointer would break the aliasing rules.
  std::memcpy (&bits, &v, 4);
  // IEEE layout from the top: one sign bit, eight exponent bits with a bias of 127, then 23
  // fraction bits below a leading 1 that is not stored.
  uint32_t sign = bits >> 31, exp = (bits >> 23) & 0xff, frac = bits & 0x7fffff;
  std::string b (4, '\0');
  b[0] = static_cast<char> (frac & 0xff);
  b[1] = static_cast<char> ((frac >> 8) & 0xff);
  // MBF keeps the sign in the top bit of the third byte, just above the high seven fraction bits,
  // and gives the whole fourth byte to the exponent. The fraction bits themselves are the same in
  // both formats.
  b[2] = static_cast<char> (((frac >> 16) & 0x7f) | (sign << 7));
  // IEEE means 1.f times 2^(e-127), MBF means 0.1f times 2^(E-128), so E is e + 2. For 5430, which
  // lies between 2^12 and 2^13, e is 139 and the byte written is 141. The sum fits a byte for e up
  // to 253, far above what the fixtures use.
  b[3] = static_cast<char> (exp + 2);
  return b;
}

// A 128-byte PCBoard 12 record.
std::string pcboard12 (const std::string &speed, char graphics, float a, float b, float c)
{
  // Offsets here count from 0. Each replace takes out as many bytes as it puts in, so the record
  // stays 128 bytes long and the later offsets hold.
  std::string rec (128, ' ');
  rec.replace (10, speed.size (), speed);
  // The length 13 is needed because the name has a NUL inside; built from the bare literal, the
  // string would end after JOHN. The reader is expected to split at that NUL and to drop the later
  // space, giving JOHN and QPUBLIC.
  std::string name ("JOHN\0Q PUBLIC", 13);
  name.resize (25, '\0');
  rec.replace (14, 25, name);
  rec[57] = graphics;
  // The three singles are seconds, and the expected minutes are (a + b - c) / 60, rounded and held
  // to 0 to 255. So 5430 gives 90.5 and then 91, 3600 + 1800 gives 90, and 1000.75 + 0.5 gives
  // 16.7 and then 17. 20000 would be 333 and stops at 255, 1000 - 2000 is negative and gives 0,
  // and -5430 + 10860 is 5430 again, so 91.
  rec.replace (72, 4, mbf (a));
  rec.replace (76, 4, mbf (b));
  rec.replace (80, 4, mbf (c));
  return rec;
}

// A 128-byte PCBoard 14 block.
std::string pcboard14 (char graphics, const std::string &speed, const std::string &first,
                       const std::string &full, int minutes, char port)
{
  std::string rec (128, ' ');
  rec[11] = graphics;
  rec.replace (13, speed.size (), speed);
  rec.replace (25, first.size (), first);
  // The last name is expected to be what follows the first space of the full name, with later
  // spaces kept: "JOHN Q PUBLIC" gives "Q PUBLIC". A lone "MARY" over the record's spaces gives "
  // ", while "MARY" filled up with NULs to 25 bytes has no space to split at and gives "MARY" as
  // the last name too.
  rec.replace (84, full.size (), full);
  // The minutes are a 16-bit number, low byte first: 300 is 0x012C, so 0x2C goes to offset 109 and
  // 0x01 to offset 110.
  rec[109] = static_cast<char> (minutes & 0xff);
  rec[110] = static_cast<char> (minutes >> 8);
  // The port is a digit character, not a number. '0' is expected to mean local mode, and a speed
  // of 0 overrides the port: the SYSOP X row has '1' here and still expects port 0 and local mode.
  rec[125] = port;
  return rec;
}

// A CHAIN.TXT whose time left (in seconds) varies.
std::string chain (const std::string &seconds)
{
  return text ({"1", "john q public", "", "", "", "", "", "", "", "", "30", "", "", "1", "1", seconds,
                "", "", "", "9600", "1", "Star BBS", "Wanda Sysop"});
}

// A CALLINFO.BBS of a remote caller on COM3.
std::string callinfo ()
{
  lines l (31);
  l[0] = "JOHN SMITH";
  l[3] = "10";
  l[4] = "33";
  l[5] = "color";
  l[27] = "remote";
  l[28] = "COM3";
  l[30] = "2400";
  return text (l);
}

// A DOOR.SYS whose port and graphics lines vary.
std::string door_sys (const std::string &port, const std::string &graphics)
{
  return text ({port, "", "", "", "38400", "", "", "", "", "john smith", "", "", "", "", "100", "", "", "",
                "1500", graphics});
}

// A JUMPER.DAT whose two graphics flags vary.
std::string jumper (const std::string &a, const std::string &b)
{
  return text ({"", "", "", "", "Ann", "Lee", "", "40", "2", "9600", "", "", "", "", a, b});
}

// The Door state fields a drop file gives; a field left empty is not checked.
struct fields {
  // An optional keeps "expect 0, false or an empty text" apart from "do not check". Designated
  // initialisers must name the fields in the order declared here, so moving a field breaks the
  // tables that use it.
  std::optional<int> com_port {}, baud_rate {}, graphics {}, access_level {}, time_limit {};
  std::optional<bool> local_mode {};
  std::optional<std::string> first_name {}, last_name {}, bbs_name {}, sysop_first_name {}, sysop_last_name {};
};

// The fields of b where it has them, else those of a.
fields operator+ (fields a, const fields &b)
{
  // Generic, because the fields hold int, bool and string. A field added to the struct needs a
  // line below and another in expect_fields, or its expected value is dropped without a word.
  auto take = [] (auto &to, const auto &from) {
    if (from)
      to = from;
  };
  take (a.com_port, b.com_port);
  take (a.baud_rate, b.baud_rate);
  take (a.graphics, b.graphics);
  take (a.access_level, b.access_level);
  take (a.time_limit, b.time_limit);
  take (a.local_mode, b.local_mode);
  take (a.first_name, b.first_name);
  take (a.last_name, b.last_name);
  take (a.bbs_name, b.bbs_name);
  take (a.sysop_first_name, b.sysop_first_name);
  take (a.sysop_last_name, b.sysop_last_name);
  return a;
}

// Compares the global door_state with the wanted fields. EXPECT_EQ does not stop at a mismatch, so
// one run reports all the wrong fields of a row, by name.
void expect_fields (const fields &want)
{
  auto check = [] (const auto &field, const auto &wanted, const char *name) {
    if (wanted) {
      EXPECT_EQ (field, *wanted) << name;
    }
  };
  check (door_state.com_port, want.com_port, "com_port");
  check (door_state.baud_rate, want.baud_rate, "baud_rate");
  check (door_state.graphics, want.graphics, "graphics");
  check (door_state.access_level, want.access_level, "access_level");
  check (door_state.time_limit, want.time_limit, "time_limit");
  check (door_state.local_mode, want.local_mode, "local_mode");
  check (door_state.user_first_name, want.first_name, "user_first_name");
  check (door_state.user_last_name, want.last_name, "user_last_name");
  check (door_state.bbs_name, want.bbs_name, "bbs_name");
  check (door_state.sysop_first_name, want.sysop_first_name, "sysop_first_name");
  check (door_state.sysop_last_name, want.sysop_last_name, "sysop_last_name");
}

// One drop file of one format: its reader, its name and bytes, what the
// Door state holds before (nothing: as reset) and the fields it gives.
struct drop_case {
  const char *what;
  void (*reader) ();
  std::string file, bytes;
  fields want;
  // A plain function pointer, so the lambdas given for it must capture nothing.
  void (*before) () = nullptr;
};

TEST_F (drop_file_test, each_format_gives_its_fields)
{
  const fields dorinfo_all {.access_level = 30, .time_limit = 45, .first_name = "john"};
  // The record holds no port; the 2 comes from control_file_com_port, which pcb12_before sets.
  const fields pcb12_all {.com_port = 2, .access_level = 0, .first_name = "JOHN", .last_name = "QPUBLIC"};
  const auto pcb12_before = [] {
    // A value other than the expected 0, so that the row passes only if the reader itself writes
    // the access level.
    door_state.access_level = 9;
    control_file_com_port = 2;
  };
  // pcboard14 writes no access level into its block, yet 50 is expected for all its rows, so the
  // level does not depend on the fields that vary.
  const fields pcb14_all {.access_level = 50};
  const fields chain_all {.baud_rate = 9600, .graphics = 3, .access_level = 30, .local_mode = false,
                          .first_name = "john", .last_name = "qpublic", .bbs_name = "Star BBS",
                          .sysop_first_name = "Wanda", .sysop_last_name = "Sysop"};
  const fields door_sys_all {.baud_rate = 38400, .access_level = 100, .time_limit = 1500,
                             .first_name = "john", .last_name = "smith"};
  const fields jumper_all {.com_port = 2, .baud_rate = 9600, .access_level = 0, .time_limit = 40,
                           .local_mode = false, .first_name = "Ann", .last_name = "Lee"};
  const auto jumper_before = [] { door_state.access_level = 5; };
  // A row's wanted fields are those common to its format plus its own, and the right side of the +
  // wins. The rows share one test and one directory, so the loop below has to undo what each
  // leaves behind.
  const drop_case cases[] = {
    // DORINFO: speeds, ports and levels.
    {"dorinfo COM1 2400", read_dorinfo, "DORINFO1.DEF", text (dorinfo ("COM1", "2400 BAUD,N,8,1", "1")),
     dorinfo_all + fields {.com_port = 1, .baud_rate = 2400, .graphics = 2, .local_mode = false}},
    {"dorinfo COM2 19200", read_dorinfo, "DORINFO1.DEF", text (dorinfo ("COM2", "19200 BAUD,N,8,1", " 2")),
     dorinfo_all + fields {.com_port = 2, .baud_rate = 19200, .graphics = 3, .local_mode = false}},
    {"dorinfo 0 baud", read_dorinfo, "DORINFO1.DEF", text (dorinfo ("COM1", "0 BAUD,N,8,1", "1")),
     dorinfo_all + fields {.com_port = 1, .baud_rate = 0, .graphics = 2, .local_mode = true}},
    {"dorinfo LOCAL", read_dorinfo, "DORINFO1.DEF", text (dorinfo ("COM1", "LOCAL", "1")),
     dorinfo_all + fields {.com_port = 1, .baud_rate = 0, .graphics = 3, .local_mode = true},
     [] { door_state.color1 = true; }},
    {"dorinfo COM0", read_dorinfo, "DORINFO1.DEF", text (dorinfo ("COM0", "2400 BAUD,N,8,1", "0")),
     dorinfo_all + fields {.com_port = 0, .baud_rate = 2400, .graphics = 1, .local_mode = true}},
    {"dorinfo lower-case baud", read_dorinfo, "DORINFO1.DEF", text (dorinfo ("COM1", "2400 baud", "x")),
     dorinfo_all + fields {.com_port = 1, .baud_rate = 2400, .graphics = 1, .local_mode = false}},
    // PCBoard 12: speeds, graphics and minutes from three MBF singles.
    {"pcboard12 19", read_pcboard12, "PCBOARD.SYS", pcboard12 ("19", '1', 5430, 0, 0),
     pcb12_all + fields {.baud_rate = 19200, .graphics = 3, .time_limit = 91, .local_mode = false}, pcb12_before},
    {"pcboard12 12", read_pcboard12, "PCBOARD.SYS", pcboard12 ("12", '0', 3600, 1800, 0),
     pcb12_all + fields {.baud_rate = 1200, .graphics = 1, .time_limit = 90, .local_mode = false}, pcb12_before},
    {"pcboard12 L", read_pcboard12, "PCBOARD.SYS", pcboard12 ("L ", '1', 20000, 0, 0),
     pcb12_all + fields {.baud_rate = 300, .graphics = 3, .time_limit = 255, .local_mode = true}, pcb12_before},
    {"pcboard12 24", read_pcboard12, "PCBOARD.SYS", pcboard12 ("24", '1', 1000, 0, 2000),
     pcb12_all + fields {.baud_rate = 2400, .graphics = 3, .time_limit = 0, .local_mode = false}, pcb12_before},
    {"pcboard12 96", read_pcboard12, "PCBOARD.SYS", pcboard12 ("96", '1', 89.9f, 0, 0),
     pcb12_all + fields {.baud_rate = 9600, .graphics = 3, .time_limit = 1, .local_mode = false}, pcb12_before},
    {"pcboard12 48", read_pcboard12, "PCBOARD.SYS", pcboard12 ("48", '1', 1000.75f, 0.5f, 0),
     pcb12_all + fields {.baud_rate = 4800, .graphics = 3, .time_limit = 17, .local_mode = false}, pcb12_before},
    {"pcboard12 3", read_pcboard12, "PCBOARD.SYS", pcboard12 ("3 ", '1', -5430, 0, -10860),
     pcb12_all + fields {.baud_rate = 300, .graphics = 3, .time_limit = 91, .local_mode = false}, pcb12_before},
    // PCBoard 14.
    {"pcboard14 JOHN Q PUBLIC", read_pcboard14, "pcboard.sys",
     pcboard14 ('Y', "14400", "JOHN", "JOHN Q PUBLIC", 300, '2'),
     pcb14_all + fields {.com_port = 2, .baud_rate = 14400, .graphics = 3, .time_limit = 300, .local_mode = false,
                         .first_name = "JOHN", .last_name = "Q PUBLIC"}},
    {"pcboard14 MARY", read_pcboard14, "pcboard.sys", pcboard14 ('N', "2400 ", "MARY", "MARY", 60, '1'),
     pcb14_all + fields {.com_port = 1, .baud_rate = 2400, .graphics = 1, .time_limit = 60, .local_mode = false,
                         .first_name = "MARY", .last_name = " "}},
    {"pcboard14 MARY NULs", read_pcboard14, "pcboard.sys",
     pcboard14 ('N', "2400 ", "MARY", std::string ("MARY") + std::string (21, '\0'), 60, '1'),
     pcb14_all + fields {.com_port = 1, .baud_rate = 2400, .graphics = 1, .time_limit = 60, .local_mode = false,
                         .first_name = "MARY", .last_name = "MARY"}},
    {"pcboard14 SYSOP X", read_pcboard14, "pcboard.sys", pcboard14 ('7', "0    ", "SYSOP", "SYSOP X", 60, '1'),
     pcb14_all + fields {.com_port = 0, .baud_rate = 0, .graphics = 1, .time_limit = 60, .local_mode = true,
                         .first_name = "SYSOP", .last_name = "X"}},
    {"pcboard14 ANN LEE", read_pcboard14, "pcboard.sys", pcboard14 ('Q', "9600 ", " ANN", "ANN LEE", 5, '0'),
     pcb14_all + fields {.com_port = 0, .baud_rate = 9600, .graphics = 1, .time_limit = 5, .local_mode = true,
                         .first_name = "ANN", .last_name = "LEE"}},
    // INFO.BBS.
    {"info.bbs", read_info_bbs, "INFO.BBS",
     text ({std::string ("JOHN\0SMITH", 10), "2400", "2", "20", "false", "x", "45", "TRUE", "y"}),
     {.com_port = 2, .baud_rate = 2400, .graphics = 3, .access_level = 20, .time_limit = 45,
      .local_mode = false, .first_name = "JOHN", .last_name = "SMITH"}},
    // CHAIN.TXT: the forms of the seconds left.
    {"chain 3600.00", read_chain_txt, "CHAIN.TXT", chain ("3600.00"), chain_all + fields {.time_limit = 60}},
    {"chain 3599.99", read_chain_txt, "CHAIN.TXT", chain ("3599.99"), chain_all + fields {.time_limit = 59}},
    {"chain 3600.000", read_chain_txt, "CHAIN.TXT", chain ("3600.000"), chain_all + fields {.time_limit = 600}},
    {"chain   5400.00", read_chain_txt, "CHAIN.TXT", chain ("  5400.00"), chain_all + fields {.time_limit = 90}},
    {"chain 540", read_chain_txt, "CHAIN.TXT", chain ("540"), chain_all + fields {.time_limit = 0}},
    {"chain empty", read_chain_txt, "CHAIN.TXT", chain (""), chain_all + fields {.time_limit = 0}},
    // CALLINFO.BBS.
    {"callinfo.bbs", read_callinfo_bbs, "CALLINFO.BBS", callinfo (),
     {.com_port = 3, .baud_rate = 2400, .graphics = 3, .access_level = 10, .time_limit = 33,
      .local_mode = false, .first_name = "JOHN"}},
    // DOOR.SYS: ports and graphics; a short file reads as empty lines; names as they stand.
    {"door.sys COM2 GR", read_door_sys, "door.sys", door_sys ("COM2:", "GR"),
     door_sys_all + fields {.com_port = 2, .graphics = 3, .local_mode = false}},
    {"door.sys COM0 GR", read_door_sys, "door.sys", door_sys ("COM0:", "GR"),
     door_sys_all + fields {.com_port = 0, .graphics = 3, .local_mode = true}},
    {"door.sys COM1 NG", read_door_sys, "door.sys", door_sys ("COM1:", "NG"),
     door_sys_all + fields {.com_port = 1, .graphics = 1, .local_mode = false}},
    {"door.sys no port", read_door_sys, "door.sys", door_sys ("", ""),
     door_sys_all + fields {.com_port = 0, .graphics = 1, .local_mode = true}},
    {"door.sys of one line", read_door_sys, "DOOR.SYS", text ({"COM1:"}),
     {.com_port = 1, .baud_rate = 0, .time_limit = 0, .first_name = ""}},
    {"door.sys long names", read_door_sys, "DOOR.SYS",
     text ({"COM1:", "", "", "", "2400", "", "", "", "", std::string (40, 'a') + " " + std::string (40, 'b')}),
     {.first_name = std::string (40, 'a'), .last_name = std::string (40, 'b')}},
    // SFDOORS.DAT.
    {"sfdoors.dat", read_sfdoors_dat, "SFDOORS.DAT",
     text ({"1", "ann lee", "", "", "2400", "0", "25", "", "", "true", "7"}),
     {.com_port = 0, .baud_rate = 2400, .graphics = 3, .access_level = 7, .time_limit = 25,
      .local_mode = true, .first_name = "ann", .last_name = "lee"}},
    // JUMPER.DAT: the two graphics flags.
    {"jumper TRUE/FALSE", read_jumper_dat, "JUMPER.DAT", jumper ("TRUE", "FALSE"),
     jumper_all + fields {.graphics = 2}, jumper_before},
    {"jumper FALSE/TRUE", read_jumper_dat, "JUMPER.DAT", jumper ("FALSE", "TRUE"),
     jumper_all + fields {.graphics = 3}, jumper_before},
    {"jumper true/false", read_jumper_dat, "JUMPER.DAT", jumper ("true", "false"),
     jumper_all + fields {.graphics = 1}, jumper_before},
    {"jumper TRUE/TRUE", read_jumper_dat, "JUMPER.DAT", jumper ("TRUE", "TRUE"),
     jumper_all + fields {.graphics = 3}, jumper_before},
    {"jumper FALSE/FALSE", read_jumper_dat, "JUMPER.DAT", jumper ("FALSE", "FALSE"),
     jumper_all + fields {.graphics = 1}, jumper_before},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    // SetUp runs once for the whole test, not once per row, so the reset is repeated here. It
    // comes before c.before, whose settings it would otherwise wipe out.
    door_state_reset ();
    if (c.before)
      c.before ();
    write_file (c.file, c.bytes);
    c.reader ();
    expect_fields (c.want);
    // The rows use both DOOR.SYS and door.sys. Names are matched in any case, so a file left over
    // from one row could be read in place of the next one's.
    std::filesystem::remove (c.file);
  }
}

TEST_F (drop_file_test, dorinfo_name_follows_the_node_and_the_path_in_any_case)
{
  ASSERT_EQ (mkdir ("node3", 0755), 0);
  write_lines ("node3/dorinfo3.def", dorinfo ("COM1", "2400 BAUD", "1"));
  door_state.node = 3;
  // A DOS path in upper case with a backslash, while the directory and the file on disk are in
  // lower case. The reader has to turn the separator round, ignore case and put the node's 3 into
  // the file name to find the speed 2400.
  door_state.bbs_path = "NODE3\\";
  read_dorinfo ();
  EXPECT_EQ (door_state.baud_rate, 2400);
}

// The record should be 128 bytes and has 100. This ends with exit code 100, whereas a file that is
// not there ends with 0, and a DOOR.SYS with too few lines does not end the program at all.
TEST_F (drop_file_test, pcboard_short_record_is_a_read_past_the_end)
{
  write_file ("PCBOARD.SYS", std::string (100, ' '));
  EXPECT_EXIT (read_pcboard12 (), ::testing::ExitedWithCode (100), "");
}

struct split_case {
  const char *name, *first, *last;
};

// The first space ends the first name, and later spaces are dropped from the last name. Without a
// space the whole text is the first name; a leading space leaves the first name empty.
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
  // Selects the reader: this test goes through read_drop_file, which works from bbs_type, instead
  // of calling a reader directly.
  int type;
  const char *file;
  std::string bytes;
  std::string first, last;
};

// The normalisation after every reader: control characters as dots, the
// caller's names in upper case and cut to 30 characters.
TEST_F (drop_file_test, the_texts_are_normalised_after_every_reader)
{
  // 40 letters go in and 30 are expected out, in upper case, for the first and the last name
  // alike.
  const std::string a40 (40, 'a'), b40 (40, 'b'), a30 (30, 'A'), b30 (30, 'B');
  std::string pcb14 = pcboard14 ('Y', "2400 ", "EVIL\r\nFORGED", "EVIL\r\nFORGED LINE", 30, '1');
  // This local and door_sys below hide the helper functions of the same names for the rest of the
  // test.
  lines chain (23);
  chain[1] = "john\x1b[2J doe";
  // The literal is in two parts because B is a hex digit: written as one, the \x07 escape would
  // swallow the letters after it.
  chain[21] = "Star\x07" "BBS";
  chain[22] = "Wanda\x1b]X Sysop";
  lines door_sys (10);
  door_sys[0] = "COM1:";
  door_sys[9] = "\x1b]0;pwn\x07\x1b[2J evil";
  // The split comes before the dots: the NUL in INFO.BBS still parts JOHN from SMITH instead of
  // turning into a dot. A control character becomes exactly one dot, so CR LF gives two, and DEL
  // counts as one as well.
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
    {bbs_doorsys, "DOOR.SYS", text ({"COM1:", "", "", "", "2400", "", "", "", "", a40 + " " + b40}), a30, b30},
    {bbs_2am, "JUMPER.DAT", text ({"", "", "", "", a40, b40}), a30, b30},
    {bbs_door32, "DOOR32.SYS", text ({"0", "0", "0", "BBS", "1", a40 + " " + b40, "", "10", "60", "1", "1"}),
     a30, b30},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.file);
    door_state_reset ();
    door_state.bbs_type = static_cast<uint8_t> (c.type);
    // DORINFO files carry the node number in their name, so DORINFO1.DEF is found only with node
    // 1. The reset above clears the node, hence the setting in each round.
    door_state.node = 1;
    write_file (c.file, c.bytes);
    read_drop_file ();
    EXPECT_EQ (door_state.user_first_name, c.first);
    EXPECT_EQ (door_state.user_last_name, c.last);
    if (c.type == bbs_wwiv) {
      // The names of the BBS and the sysop get the dots but keep their case; upper case is for the
      // caller's names only.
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
  // Set once for all rows. The readers run in the child process of EXPECT_EXIT, so nothing they do
  // to door_state reaches this one. The node shows up in the expected name DORINFO2.DEF.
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
    // The empty pattern accepts any output, so only the exit code is checked here; the wording is
    // covered by the line above.
    EXPECT_EXIT (c.reader (), ::testing::ExitedWithCode (0), "");
  }
}

}  // namespace
