// The runtime's control-file reader: line rules, keys, defaults, BBS types,
// the command-line options and the configuration errors.
#include "door/control_file.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_log.h"

#include "tests/door/door_test_support.h"

namespace {

using door_test::door_fixture;
using door_test::print_screen_at_exit;
using door_test::set_params;
using door_test::write_lines;

class control_file_test : public door_fixture {
 protected:
  // Writes the lines as ROLVAN1.CTL and reads it with the runtime's reader.
  void read (const std::vector<std::string> &lines)
  {
    write_lines ("ROLVAN1.CTL", lines);
    read_control_file ("rolvan1.CTL");
  }
};

TEST_F (control_file_test, defaults_of_an_empty_file)
{
  door_state.com_port = 9;
  door_state.max_time = 5;
  door_state.use_fossil = false;
  door_state.line_setting = "stdio";
  door_state.terminal = terminal_auto;
  door_state.log_file = "node.log";
  door_state.inactivity = 60;
  read ({});
  const door_state_t &d = door_state;
  EXPECT_EQ (d.bbs_type, bbs_local);
  EXPECT_EQ (d.com_port, 1);
  EXPECT_EQ (d.max_time, 999);
  EXPECT_EQ (d.sysop_first_name, "KELDO");
  EXPECT_EQ (d.sysop_last_name, "FARUN");
  EXPECT_EQ (d.bbs_name, "The Not-Yet-Named bbs");
  EXPECT_TRUE (d.use_fossil);
  EXPECT_TRUE (d.local_colour);
  EXPECT_TRUE (d.status_on);
  EXPECT_EQ (d.status_fore, 0);
  EXPECT_EQ (d.status_back, 7);
  EXPECT_EQ (d.sb_irq, 7);
  EXPECT_EQ (d.sb_port, 544);
  EXPECT_EQ (d.lock_baud, 0);
  EXPECT_EQ (d.bbs_path, "");
  EXPECT_EQ (d.line_setting, "");
  EXPECT_EQ (d.terminal, terminal_cp437);
  EXPECT_EQ (d.log_file, "");
  EXPECT_EQ (d.inactivity, 0);
}

TEST_F (control_file_test, numeric_and_switch_keys)
{
  struct key_case {
    std::vector<std::string> lines;
    std::function<long ()> field;
    long expected;
  };
  const door_state_t &d = door_state;
  const key_case cases[] = {
    { { "bbstype doorsys" }, [&] { return d.bbs_type; }, bbs_doorsys },
    { { "BBSTYPE QUICK" }, [&] { return d.bbs_type; }, bbs_rbbs },
    { { "BBSTYPE SYSOP" }, [&] { return d.bbs_type; }, bbs_sysop },
    { { "BBSTYPE LOCAL" }, [&] { return d.bbs_type; }, bbs_local },
    { { "BBSTYPE PCB14", "BBSTYPE 2am" }, [&] { return d.bbs_type; }, bbs_2am },
    { { "MAXTIME 60 minutes" }, [&] { return d.max_time; }, 60 },
    { { "MAXTIME sixty" }, [&] { return d.max_time; }, 0 },
    { { "MAXTIME=60" }, [&] { return d.max_time; }, 999 },
    { { "MAXTIME 70000" }, [&] { return d.max_time; }, 70000 & 0xffff },
    { { "COMPORT $2" }, [&] { return d.com_port; }, 2 },
    { { "FORCECOM 3" }, [&] { return d.com_port; }, 3 },
    { { "COMPORT 258" }, [&] { return d.com_port; }, 2 },
    { { "STATFORE 14", "STATBACK 1" }, [&] { return d.status_fore * 16 + d.status_back; }, 14 * 16 + 1 },
    { { "SBADDR $300", "SBINT 5" }, [&] { return d.sb_port * 100 + d.sb_irq; }, 76805 },
    { { "LOCKBAUD 19200" }, [&] { return d.lock_baud; }, 19200 },
    { { "LOCKBAUD 19200" }, [&] { return d.lock_baud_over_16_bits; }, 0 },
    { { "LOCKBAUD 115200" }, [&] { return d.lock_baud + 65536 * d.lock_baud_over_16_bits; }, 115200 },
    { { "STATUS OFF" }, [&] { return d.status_on; }, 0 },
    { { "STATUS OFF", "status on" }, [&] { return d.status_on; }, 1 },
    { { "NODIRECT" }, [&] { return d.no_direct; }, 1 },
    { { " ;NODIRECT" }, [&] { return d.no_direct; }, 0 },
    { { "X;NODIRECT" }, [&] { return d.no_direct; }, 0 },
    { { "QUIET" }, [&] { return d.quiet; }, 1 },
    { { "QUIET\t" }, [&] { return d.quiet; }, 0 },
    { { "MONO" }, [&] { return d.local_colour; }, 0 },
    { { "MONO", "COLOR" }, [&] { return d.local_colour; }, 1 },
    { { "INTERNAL" }, [&] { return d.use_fossil; }, 0 },
    { { "COLOR1" }, [&] { return d.color1; }, 1 },
    { { "43line" }, [&] { return d.big_screen; }, 1 },
    { { "SOUNDBLASTER" }, [&] { return d.sound_blaster; }, 1 },
    { { "utf8" }, [&] { return d.terminal; }, terminal_utf8 },
    { { "UTF8 ON" }, [&] { return d.terminal; }, terminal_utf8 },
    { { "UTF8", "utf8 off" }, [&] { return d.terminal; }, terminal_cp437 },
    { { "terminal auto" }, [&] { return d.terminal; }, terminal_auto },
    { { "TERMINAL UTF8", "TERMINAL CP437" }, [&] { return d.terminal; }, terminal_cp437 },
    { { "TERMINAL AUTO", "UTF8" }, [&] { return d.terminal; }, terminal_utf8 },
    { { "INACTIVITY 300 seconds" }, [&] { return d.inactivity; }, 300 },
    { { "INACTIVITY $3C" }, [&] { return d.inactivity; }, 60 },
    { { "INACTIVITY -20" }, [&] { return d.inactivity; }, 0 },
    { { "INACTIVITY 5min" }, [&] { return d.inactivity; }, 0 },
    { { "STALL 5" }, [&] { return d.stall; }, 5 },
  };
  for (const key_case &c : cases) {
    SCOPED_TRACE ("first line '" + c.lines[0] + "'");
    door_state_reset ();
    read (c.lines);
    EXPECT_EQ (c.field (), c.expected);
  }
}

TEST_F (control_file_test, text_keys)
{
  struct text_case {
    std::string line;
    std::string door_state_t::*field;
    std::string expected;
  };
  const text_case cases[] = {
    { "SYSOPFIRST   Mary Ann  ", &door_state_t::sysop_first_name, "Mary Ann" },
    { "SYSOPFIRST ", &door_state_t::sysop_first_name, "" },
    { "SYSOPLAST Smith", &door_state_t::sysop_last_name, "Smith" },
    { "SYSOPLAST " + std::string (40, 'n'), &door_state_t::sysop_last_name, std::string (30, 'n') },
    { "BBSNAME The Slot  Palace", &door_state_t::bbs_name, "The Slot  Palace" },
    { "bbspath C:\\BBS\\Node1\\", &door_state_t::bbs_path, "C:\\BBS\\Node1\\" },
    { "line   fd:7,telnet  ", &door_state_t::line_setting, "fd:7,telnet" },
    { "LINE " + std::string (100, 'p'), &door_state_t::line_setting, std::string (80, 'p') },
    { "LOGFILE Logs\\Node 1.log", &door_state_t::log_file, "Logs\\Node 1.log" },
  };
  for (const text_case &c : cases) {
    SCOPED_TRACE ("line '" + c.line + "'");
    door_state_reset ();
    read ({ c.line });
    EXPECT_EQ (door_state.*c.field, c.expected);
  }
}

TEST_F (control_file_test, command_line_options_override_the_file)
{
  struct option_case {
    std::vector<std::string> params;
    std::function<long ()> field;
    long expected;
  };
  const door_state_t &d = door_state;
  const option_case cases[] = {
    { { "1", "/S" }, [&] { return d.bbs_type; }, bbs_sysop },
    { { "/L" }, [&] { return d.bbs_type; }, bbs_local },
    { { "/l" }, [&] { return d.bbs_type; }, bbs_local },
    { { "1", "/S", "/M" }, [&] { return d.bbs_type; }, bbs_maint },
    { { "1", "/M", "/L" }, [&] { return d.bbs_type; }, bbs_local },
    { { "1", "/X", "S", "/" }, [&] { return d.bbs_type; }, bbs_rbbs },
    { { "1", "/N3" }, [&] { return d.node; }, 3 },
    { { "1", "/N0" }, [&] { return d.node; }, 0 },
    { { "1", "/N259" }, [&] { return d.node; }, 3 },
    { { "1", "/B19200" }, [&] { return d.lock_baud; }, 19200 },
    { { "1", "/b2400" }, [&] { return d.lock_baud; }, 2400 },
    { { "1", "/B115200" }, [&] { return d.lock_baud + 65536 * d.lock_baud_over_16_bits; }, 115200 },
    { { "1", "/u" }, [&] { return d.terminal; }, terminal_utf8 },
  };
  for (const option_case &c : cases) {
    SCOPED_TRACE ("parameter 1 '" + c.params[0] + "'");
    door_state_reset ();
    set_params (c.params);
    read ({ "BBSTYPE QUICK", "LOCKBAUD 9600" });
    EXPECT_EQ (c.field (), c.expected);
  }
}

TEST_F (control_file_test, path_option_keeps_its_case_and_gains_its_own_separator)
{
  const std::pair<const char *, const char *> cases[] = {
    { "/Pc:\\bbs", "c:\\bbs\\" },
    { "/pC:\\Bbs\\", "C:\\Bbs\\" },
    { "/P/srv/bbs/node1/", "/srv/bbs/node1/" },
    { "/P/srv/bbs/node1", "/srv/bbs/node1/" },
    { "/P", "\\" },
  };
  for (const auto &[option, path] : cases) {
    door_state_reset ();
    set_params ({ "1", option });
    read ({ "BBSPATH D:\\OTHER\\" });
    EXPECT_EQ (door_state.bbs_path, path) << option;
  }
}

TEST_F (control_file_test, config_error_shows_its_message_and_waits)
{
  config_error ("Something wrong");
  EXPECT_NE (door_test::screen_text ().find ("ERROR: Something wrong"), std::string::npos);
  EXPECT_EQ (fake_port.sent, "");
  ASSERT_FALSE (speaker_events ().empty ());
  EXPECT_EQ (speaker_events ().back (), (speaker_event{ speaker_op::delay, 2000 }));
}

TEST_F (control_file_test, invalid_values_end_the_program_with_code_0)
{
  const std::vector<std::string> cases[] = {
    { "BBSTYPE NONE" },
    { "BBSTYPE" },
    { "MAXTIME 30", "STATUS MAYBE" },
    { "STATUS" },
    { "TERMINAL ANSI" },
    { "TERMINAL" },
  };
  for (const auto &lines : cases) {
    SCOPED_TRACE (lines.back ());
    EXPECT_EXIT (
        {
          set_exit_proc (print_screen_at_exit);
          read (lines);
        },
        ::testing::ExitedWithCode (0), "ERROR: Invalid parameter");
  }
}

// The sysop's warnings of the lines the reader takes as designed (a value
// that is no number read as 0, a misspelt key ignored, a log that does not
// open): one each, naming the file as the disk spells it and the line.
std::vector<std::string> warned;

void keep_warning (bool warning, const std::string &record)
{
  if (warning)
    warned.push_back (record);
}

struct warning_case {
  std::vector<std::string> lines;
  std::vector<std::string> warnings;  // after "node 1: "
};

const warning_case warning_cases[] = {
  {{"MAXTIME sixty"}, {"ROLVAN1.CTL:1: MAXTIME sixty: not a number, read as 0"}},
  {{"MAXTIME"}, {"ROLVAN1.CTL:1: MAXTIME: not a number, read as 0"}},
  {{"NODIRECT", "lockbaud fast  "}, {"ROLVAN1.CTL:2: lockbaud fast: not a number, read as 0"}},
  {{"INACTIVITY 6o"}, {"ROLVAN1.CTL:1: INACTIVITY 6o: not a number, read as 0"}},
  {{"COMPORT $2", "MAXTIME -5", "MAXTIME 60 minutes", "STATFORE +3"}, {}},
  {{"; a comment", "INACTIVTY 60"}, {"ROLVAN1.CTL:2: INACTIVTY 60: unknown key, ignored"}},
  {{"MULTINODES"}, {"ROLVAN1.CTL:1: MULTINODES: unknown key, ignored"}},
  {{"inactivty 60"}, {"ROLVAN1.CTL:1: inactivty 60: unknown key, ignored"}},
  {{"MAXTIME=60", "43LINES", "X;FOO", " ;FOO", "   ", "", "SIXTY-ONE"}, {}},
  {{"TURNS twenty", "MONEY 5", "ANSBUL", "ASCBUL x", "BBSPATH C:\\", "MULTINODE", "HTMLBUL x.htm",
    "JSONBUL x.json"},
   {}},
  {{"LEAGUE Slots", "LEAGUEADDR 21:1/101", "LEAGUEHUB 21:1/100", "LEAGUEMEMBER 21:1/102",
    "LEAGUEKEY 21:1/100 s3cret", "LEAGUEOUT /srv/binkd/out", "LEAGUEIN /srv/binkd/in"},
   {}},
  {{"LOGFILE nodir/node1.log"},
   {"ROLVAN1.CTL:1: LOGFILE nodir/node1.log: No such file or directory"}},
  {{"LOGFILE node1.log"}, {}},
};

TEST_F (control_file_test, lines_taken_as_designed_are_warned_of)
{
  set_system_log_sink (keep_warning);
  system_log_name_node ("1");
  for (const warning_case &c : warning_cases) {
    SCOPED_TRACE (c.lines.front ());
    warned.clear ();
    read (c.lines);
    std::vector<std::string> expected;
    for (const std::string &w : c.warnings)
      expected.push_back ("node 1: " + w);
    EXPECT_EQ (warned, expected);
  }
  system_log_forget_node ();
  set_system_log_sink (nullptr);
}

// The stop for a value no row has names the file, the line and the key.
TEST_F (control_file_test, invalid_values_name_the_line)
{
  const std::pair<std::vector<std::string>, const char *> cases[] = {
    {{"NODIRECT", "BBSTYPE NONE"}, "ROLVAN1.CTL:2: BBSTYPE NONE: not a BBS type"},
    {{"terminal ansi"}, "ROLVAN1.CTL:1: terminal ansi: not a terminal \\(CP437, UTF8 or AUTO\\)"},
    {{"STATUS MAYBE"}, "ROLVAN1.CTL:1: STATUS MAYBE: neither ON nor OFF"},
  };
  for (const auto &[lines, detail] : cases) {
    SCOPED_TRACE (lines.back ());
    EXPECT_EXIT (read (lines), ::testing::ExitedWithCode (0), detail);
  }
}

TEST_F (control_file_test, missing_file_ends_the_program_with_code_0)
{
  EXPECT_EXIT (
      {
        set_exit_proc (print_screen_at_exit);
        read_control_file ("rolvan7.CTL");
      },
      ::testing::ExitedWithCode (0),
      "ERROR: Configuration file, rolvan7.CTL, is missing!");
}

}  // namespace

namespace {

TEST_F (control_file_test, two_files_of_its_name_end_the_program_naming_both)
{
  write_lines ("ROLVAN7.ctl", {"BBSTYPE LOCAL"});
  write_lines ("ROLVAN7.CTL", {"MULTINODE"});
  EXPECT_EXIT (
      {
        set_exit_proc (print_screen_at_exit);
        read_control_file ("rolvan7.CTL");
      },
      ::testing::ExitedWithCode (0),
      "ERROR: Configuration file, rolvan7.CTL, is more than one file!.*\n"
      ".*ROLVAN7.CTL and ROLVAN7.ctl differ only in case: keep one of them");
}

}  // namespace
