// DOOR32.SYS and the keys for today's BBS packages: the reader's fields from
// small files, its handle errors, the keys LINE, UTF8, LOGFILE, INACTIVITY
// and /U through the control file, the call log's lines, and the inactivity
// time-out's warning and end.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "door/call_log.h"
#include "door/caller_port.h"
#include "door/control_file.h"
#include "door/door32.h"
#include "door/door_state.h"
#include "door/drop_file.h"
#include "door/drop_file_readers.h"
#include "door/watchdogs.h"
#include "platform/dos_file.h"
#include "platform/line_options.h"
#include "tests/door/door_test_support.h"

namespace {

using namespace door_test;
using lines = std::vector<std::string>;

class door32_test : public door_fixture {
 protected:
  void TearDown () override
  {
    for (int fd : fds_)
      close (fd);
    door_fixture::TearDown ();
  }
  // One end of a fresh stream socket pair; both ends close after the test.
  int socket_end ()
  {
    int sv[2];
    EXPECT_EQ (socketpair (AF_UNIX, SOCK_STREAM, 0, sv), 0);
    fds_.push_back (sv[0]);
    fds_.push_back (sv[1]);
    return sv[0];
  }
  // The control file with these lines, read by the runtime.
  void read_control (const lines &l)
  {
    write_lines ("ROLVAN1.CTL", l);
    read_control_file ("rolvan1.CTL");
  }
  std::vector<int> fds_;
};

TEST_F (door32_test, fields)
{
  int sock = socket_end ();
  std::string s = std::to_string (sock);
  struct {
    const char *name;
    lines file;
    bool local;
    int com_port;
    uint16_t baud;
    const char *first, *last;
    int level, minutes, graphics, node;
    std::string line;
  } cases[] = {
    {"telnet socket", {"2", s, "38400", "Synchronet 3.19", "7", "John Q Public", "jqp", "90",
                       "45", "1", "3"},
     false, 1, 38400, "John", "QPublic", 90, 45, 3, 3, "fd:" + s + ",telnet"},
    {"local, ASCII", {"0", "0", "0", "Mystic", "1", "mary", "m", "10", "60", "0", "1"},
     true, 0, 0, "mary", "", 10, 60, 1, 1, ""},
    {"serial COM 2, Avatar", {"1", "2", "19200", "WWIV", "1", "Al Bo", "a", "255", "30",
                              "2", "12"},
     false, 2, 19200, "Al", "Bo", 255, 30, 3, 12, ""},
    {"spaces around numbers, fast line", {" 2 ", s + " ", "115200", "", "", "Ann Lee", "", " 50",
                                          "20 ", " 4", " 2"},
     false, 1, 65535, "Ann", "Lee", 50, 20, 3, 2, "fd:" + s + ",telnet"},
    {"short file", {"0", "0", "2400"}, true, 0, 2400, "", "", 0, 0, 1, 0, ""},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (c.name);
    door_state_reset ();
    write_lines ("DOOR32.SYS", c.file);
    read_door32 ();
    const door_state_t &d = door_state;
    EXPECT_EQ (d.local_mode, c.local);
    EXPECT_EQ (d.com_port, c.com_port);
    EXPECT_EQ (d.baud_rate, c.baud);
    EXPECT_EQ (d.user_first_name, c.first);
    EXPECT_EQ (d.user_last_name, c.last);
    EXPECT_EQ (d.access_level, c.level);
    EXPECT_EQ (d.time_limit, c.minutes);
    EXPECT_EQ (d.graphics, c.graphics);
    EXPECT_EQ (d.node, c.node);
    EXPECT_EQ (d.line_setting, c.line);
  }
}

TEST_F (door32_test, through_read_drop_file)
{
  // BBSTYPE DOOR32 with a drop path, names upper-cased, the time cut.
  ASSERT_EQ (mkdir ("bbs", 0755), 0);
  write_lines ("bbs/door32.sys", {"0", "0", "0", "x", "1", "jane doe", "jd", "20", "500",
                                  "1", "0"});
  read_control ({"BBSTYPE door32", "BBSPATH bbs/", "MAXTIME 60"});
  EXPECT_EQ (door_state.bbs_type, bbs_door32);
  read_drop_file ();
  EXPECT_EQ (door_state.user_first_name, "JANE");
  EXPECT_EQ (door_state.user_last_name, "DOE");
  EXPECT_EQ (door_state.time_limit, 60);
  EXPECT_EQ (door_state.node, 1);
  EXPECT_TRUE (door_state.colour);
  EXPECT_TRUE (door_state.local_mode);
}

TEST_F (door32_test, bad_handles_and_missing_file_end_with_exit_code_0)
{
  int p[2];
  ASSERT_EQ (pipe (p), 0);
  fds_.push_back (p[0]);
  fds_.push_back (p[1]);
  struct {
    const char *name;
    lines file;
    const char *message;
  } cases[] = {
    {"a pipe", {"2", std::to_string (p[0])}, "ERROR: Invalid DOOR32.SYS comm handle"},
    {"a closed descriptor", {"2", "917"}, "ERROR: Invalid DOOR32.SYS comm handle"},
    {"no handle", {"2", ""}, "ERROR: Invalid DOOR32.SYS comm handle"},
    {"COM port 0", {"1", "0"}, "ERROR: Invalid DOOR32.SYS comm handle"},
    {"COM port 10", {"1", "10"}, "ERROR: Invalid DOOR32.SYS comm handle"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (c.name);
    write_lines ("DOOR32.SYS", c.file);
    EXPECT_EXIT ((set_exit_proc (print_screen_at_exit), read_door32 ()),
                 ::testing::ExitedWithCode (0), c.message);
    EXPECT_TRUE (fake_port.sent.empty ());
  }
  unlink ("DOOR32.SYS");
  EXPECT_EXIT ((set_exit_proc (print_screen_at_exit), read_door32 ()),
               ::testing::ExitedWithCode (0), "ERROR: Cannot load DOOR32.SYS");
}

TEST_F (door32_test, extra_keys)
{
  struct extras {
    std::string line;
    uint8_t terminal = terminal_cp437;
    std::string log_file;
    int32_t inactivity = 0;
  };
  struct {
    const char *name;
    lines ctl;
    std::vector<std::string> params;
    extras want;
  } cases[] = {
    {"none", {"BBSTYPE DOORSYS"}, {}, {}},
    {"all four", {"LINE fd:7,telnet", "utf8", "LOGFILE Logs\\Node 1.log", "INACTIVITY 300"}, {},
     {"fd:7,telnet", terminal_utf8, "Logs\\Node 1.log", 300}},
    {"UTF8 OFF, later line wins", {"INACTIVITY 90", "INACTIVITY 0", "UTF8", "UTF8 off"}, {},
     {"", terminal_cp437, "", 0}},
    {"malformed and negative seconds", {"INACTIVITY 5min"}, {}, {"", terminal_cp437, "", 0}},
    {"negative seconds", {"INACTIVITY -20"}, {}, {"", terminal_cp437, "", 0}},
    {"/U on the command line", {}, {"1", "/u"}, {"", terminal_utf8, "", 0}},
    {"/U, then UTF8 OFF in the file", {"UTF8 OFF"}, {"1", "/U"}, {"", terminal_cp437, "", 0}},
    {"/U, then TERMINAL AUTO in the file", {"TERMINAL AUTO"}, {"1", "/U"}, {"", terminal_auto, "", 0}},
    {"line with spaces kept", {"LINE   /dev/ttyUSB0  "}, {}, {"/dev/ttyUSB0", terminal_cp437, "", 0}},
    {"comments stay comments", {";LINE stdio", " ;UTF8", "X;INACTIVITY 60"}, {}, {}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (c.name);
    set_params (c.params);
    set_exit_proc (nullptr);
    read_control (c.ctl);
    EXPECT_EQ (door_state.line_setting, c.want.line);
    EXPECT_EQ (door_state.terminal, c.want.terminal);
    EXPECT_EQ (door_state.log_file, c.want.log_file);
    EXPECT_EQ (door_state.inactivity, c.want.inactivity);
    // Without LOGFILE nothing joins the exit procedures.
    EXPECT_EQ (get_exit_proc () == nullptr, c.want.log_file.empty ());
  }
}

TEST_F (door32_test, line_settings_for_the_callers_port)
{
  read_control ({"LINE /dev/null-line", "UTF8"});
  door_state.local_mode = false;
  door_state.com_port = 6;
  door_caller_port_start ();
  EXPECT_EQ (com_given_line (6), "/dev/null-line");
  EXPECT_TRUE (com_sends_utf8 (6));
  // A local call gives no port a line.
  read_control ({"LINE stdio", "UTF8"});
  door_state.local_mode = true;
  door_state.com_port = 5;
  door_caller_port_start ();
  EXPECT_EQ (com_given_line (5), "");
  EXPECT_FALSE (com_sends_utf8 (5));
  com_use_line (6, "");
  com_send_utf8 (6, false);
}

TEST_F (door32_test, call_log_lines_are_appended)
{
  const std::regex stamp ("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  ");
  for (int call = 1; call <= 2; ++call) {
    set_exit_proc (nullptr);
    read_control ({"LOGFILE node1.log"});
    door_state.user_first_name = "JOHN";
    door_state.user_last_name = "SMITH";
    door_state.node = 3;
    door_state.bbs_type = bbs_rbbs;
    door_state.local_mode = false;
    door_state.com_port = 2;
    door_state.baud_rate = 2400;
    door_state.graphics = 3;
    door_state.time_limit = 45;
    door_state.access_level = 20;
    door_state.time_check_on = true;
    call_log_start ();
    call_log_visit_begin (500);
    call_log_bet (400);
    call_log_bet (700);
    call_log_visit_end (700);
    call_log_visit_begin (700);
    call_log_bet (600);
    if (call == 2)
      door_state.end_reason = call_end::carrier;
    // The end line comes from the exit procedure.
    exit_proc p = get_exit_proc ();
    ASSERT_NE (p, nullptr);
    p ();
    EXPECT_EQ (get_exit_proc (), nullptr);
  }
  std::string bytes;
  ASSERT_EQ (dos_read_file_checked ("NODE1.LOG", bytes), 0);
  std::vector<std::string> got;
  for (std::size_t at = 0, end; (end = bytes.find ("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string line = bytes.substr (at, end - at);
    EXPECT_TRUE (std::regex_search (line, stamp)) << line;
    got.push_back (line.size () > 21 ? line.substr (21) : line);
  }
  const std::string start =
      "Start: JOHN SMITH, node 3, RBBS 16+ (DORINFO3.DEF), COM2 at 2400 baud, graphics 3, "
      "45 minutes, level 20";
  std::vector<std::string> want = {
    start,
    "Play: 2 bets, money 500 before, 700 after",
    "Play (unfinished): 1 bet, money 700 before, 600 after",
    "End: normal end, exit code 0",
    start,
    "Play: 2 bets, money 500 before, 700 after",
    "Play (unfinished): 1 bet, money 700 before, 600 after",
    "End: caller hung up, exit code 0",
  };
  EXPECT_EQ (got, want);
}

TEST_F (door32_test, call_log_ways_of_ending_and_errors)
{
  struct {
    const char *name;
    bool started;
    void (*setup) ();
    const char *want;
  } cases[] = {
    {"time limit", true, [] { door_state.end_reason = call_end::time_limit; },
     "End: time limit, exit code 0"},
    {"inactivity", true, [] { door_state.end_reason = call_end::inactivity; },
     "End: inactivity time-out, exit code 0"},
    {"start-up", false, [] {}, "End: ended during start-up, exit code 0"},
    {"configuration error", false, [] { config_error ("Invalid parameter"); },
     "ERROR: Invalid parameter"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (c.name);
    unlink ("call.log");
    set_exit_proc (nullptr);
    read_control ({"LOGFILE call.log"});
    door_state.time_check_on = true;
    door_state.end_reason = call_end::none;
    if (c.started)
      call_log_start ();
    c.setup ();
    get_exit_proc () ();
    std::string bytes;
    ASSERT_EQ (dos_read_file_checked ("call.log", bytes), 0);
    EXPECT_NE (bytes.find ("  " + std::string (c.want) + "\r\n"), std::string::npos) << bytes;
  }
}

TEST_F (door32_test, unwritable_log_is_named_once_and_the_call_goes_on)
{
  read_control ({"LOGFILE no/such/dir/node.log"});
  call_log_line ("one");
  call_log_line ("two");
  std::string screen = screen_text ();
  std::size_t first = screen.find ("Cannot write the log file no/such/dir/node.log (DOS error 3)");
  EXPECT_NE (first, std::string::npos) << screen;
  EXPECT_EQ (screen.find ("Cannot write", first + 1), std::string::npos);
}

TEST (inactivity, warning_comes_30_seconds_before_the_end)
{
  struct {
    int32_t seconds, warning;
  } cases[] = {{60, 30}, {61, 31}, {300, 270}, {40, 20}, {1, 0}};
  for (auto &c : cases)
    EXPECT_EQ (door_inactivity_warning_at (c.seconds), c.warning) << c.seconds;
}

}  // namespace
