// The probe of the caller's terminal: the reports a terminal gives in, what
// the probe sent (its tests and their erasing) and what it found out, the
// window among it; the port's output form, the window's line and the log
// line it sets at start-up.
#include "door/terminal_probe.h"

#include <fstream>
#include <sstream>

#include "comms/port.h"
#include "door/call_log.h"
#include "platform/line_options.h"
#include "tests/door/door_test_support.h"

namespace {

using door_test::door_fixture;

class terminal_probe_test : public door_fixture {};

// What the probe sends before each report it waits for.
const std::string ask = "\x1b[6n";
const std::string start = "\r" + ask;
const std::string test = "\xc3\xa9" + ask;
const std::string form_feed = "\r  \r \x0c" + ask;
const std::string corner = "\x1b[999;999H" + ask;
// The first three reports of a BBS terminal.
const std::string bbs_reports = "\x1b[5;1R\x1b[5;3R\x1b[1;1R";

TEST_F (terminal_probe_test, reports_in_findings_and_bytes_out)
{
  struct probe_case {
    const char *name;
    std::string reports;
    bool answered, utf8, form_feed_clears;
    int cols, rows;
    std::string sent;
  };
  const probe_case cases[] = {
    { "BBS terminal: a byte a character, form feed clears",
      bbs_reports + "\x1b[25;80R", true, false, true, 80, 25,
      start + test + form_feed + corner + "\r\x1b[1;1H" },
    { "UTF-8 terminal, form feed a line feed",
      "\x1b[5;1R\x1b[5;2R\x1b[6;2R\x1b[24;80R", true, true, false, 80, 24,
      start + test + form_feed + corner + "\r\x1b[5;1H" },
    { "on the bottom row the form feed scrolls",
      "\x1b[25;1R\x1b[25;3R\x1b[25;2R\x1b[25;80R", true, false, false, 80, 25,
      start + test + form_feed + corner + "\r\x1b[25;1H" },
    { "a form feed ignored is no clear",
      "\x1b[1;1R\x1b[1;3R\x1b[1;2R\x1b[20;72R", true, false, false, 72, 20,
      start + test + form_feed + corner + "\r\x1b[1;1H" },
    { "keys and broken reports around the answers are dropped",
      "a\x1b[5;1Rb\x1b[;2R\x1b[5;x\x1b[5;3R\x1b[99999;1R\x1b[1;1R\x1b[40;120R", true, false,
      true, 120, 40, start + test + form_feed + corner + "\r\x1b[1;1H" },
    { "no window report: the rest found, the cursor back",
      "\x1b[5;1R\x1b[5;3R\x1b[6;2R", true, false, false, 0, 0,
      start + test + form_feed + corner + "\r\x1b[5;1H" },
    { "no answer: the shown query is erased", "", false, false, false, 0, 0,
      start + "\r    \r" },
    { "no second answer: the test is erased", "\x1b[5;1R", false, false, false, 0, 0,
      start + test + "\r  \r" },
    { "no third answer", "\x1b[5;1R\x1b[5;2R", false, false, false, 0, 0,
      start + test + form_feed + "\r" },
  };
  for (const probe_case &c : cases) {
    SCOPED_TRACE (c.name);
    fake_port.reset ();
    fake_port.incoming = c.reports;
    terminal_finding found = door_probe_terminal ();
    EXPECT_EQ (found.answered, c.answered);
    EXPECT_EQ (found.utf8, c.utf8);
    EXPECT_EQ (found.form_feed_clears, c.form_feed_clears);
    EXPECT_EQ (found.window_cols, c.cols);
    EXPECT_EQ (found.window_rows, c.rows);
    EXPECT_EQ (fake_port.sent, c.sent);
  }
}

// What a terminal may answer to the far corner's query: a report bounded to
// four digits a number, everything else passed over; the caller hangs up
// when the bytes run out.
TEST_F (terminal_probe_test, window_reports)
{
  struct {
    const char *name;
    std::string answer;
    int cols, rows;
  } cases[] = {
    {"72x20", "\x1b[20;72R", 72, 20},
    {"the largest numbers", "\x1b[9999;9999R", 9999, 9999},
    {"beyond four digits", "\x1b[10000;80R", 0, 0},
    {"many digits", "\x1b[" + std::string (40, '9') + ";80R", 0, 0},
    {"zeros", "\x1b[0;0R", 0, 0},
    {"leading zeros", "\x1b[0020;0072R", 72, 20},
    {"a sign", "\x1b[-20;72R", 0, 0},
    {"a third number", "\x1b[20;72;1R", 0, 0},
    {"no column", "\x1b[20R", 0, 0},
    {"cut short", "\x1b[20;7", 0, 0},
    {"another final byte", "\x1b[20;72r", 0, 0},
    {"garbage, then a report", "\x1b[\x1b[[;R\x9b" "20;72R\x1b[2x;1R\x1b[24;132R", 132, 24},
    {"an ESC restarts the report", "\x1b[20\x1b[25;80R", 80, 25},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (c.name);
    fake_port.reset ();
    fake_port.incoming = bbs_reports + c.answer;
    fake_port.hang_up_when_drained = true;
    terminal_finding found = door_probe_terminal ();
    EXPECT_TRUE (found.answered);
    EXPECT_EQ (found.window_cols, c.cols);
    EXPECT_EQ (found.window_rows, c.rows);
  }
}

TEST (terminal_window_note, only_below_80x24)
{
  struct {
    int cols, rows;
    const char *note;
  } cases[] = {
    {72, 20, "Your window is 72x20; Rolvan is drawn for 80x24 or more."},
    {79, 40, "Your window is 79x40; Rolvan is drawn for 80x24 or more."},
    {132, 23, "Your window is 132x23; Rolvan is drawn for 80x24 or more."},
    {80, 24, ""},
    {120, 40, ""},
    {0, 0, ""},
  };
  for (auto &c : cases) {
    terminal_finding found;
    found.answered = true;
    found.window_cols = c.cols;
    found.window_rows = c.rows;
    EXPECT_EQ (door_window_note (found), c.note) << c.cols << "x" << c.rows;
  }
}

TEST_F (terminal_probe_test, a_hang_up_ends_the_probe)
{
  fake_port.carrier = false;
  EXPECT_FALSE (door_probe_terminal ().answered);
}

std::string file_text (const std::string &name)
{
  std::ifstream f (name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf ();
  return s.str ();
}

TEST_F (terminal_probe_test, start_sets_the_port_and_logs_the_finding)
{
  struct start_case {
    uint8_t terminal;
    std::string reports;
    bool probed, utf8, form_feed_clear;
    const char *log;
    const char *note;  // the line the caller gets after the probe, or nullptr
  };
  const start_case cases[] = {
    // The note waits for the caller's key (the last byte here).
    { terminal_auto, "\x1b[5;1R\x1b[5;2R\x1b[6;2R\x1b[20;72R ", true, true, false,
      "Terminal AUTO: UTF-8, form feed does not clear, window 72x20; UTF-8",
      "Your window is 72x20; Rolvan is drawn for 80x24 or more.\r\nPress any key: \r"
      "               \r" },
    { terminal_auto, "\x1b[5;1R\x1b[5;3R\x1b[6;2R\x1b[25;80R", true, false, true,
      "Terminal AUTO: a byte a character, form feed does not clear, window 80x25; code page "
      "437, a clear after each form feed", nullptr },
    { terminal_auto, "\x1b[5;1R\x1b[5;3R\x1b[1;1R\x1b[40;120R", true, false, false,
      "Terminal AUTO: a byte a character, form feed clears, window 120x40; code page 437",
      nullptr },
    { terminal_auto, "\x1b[5;1R\x1b[5;3R\x1b[1;1R", true, false, false,
      "Terminal AUTO: a byte a character, form feed clears; code page 437", nullptr },
    { terminal_auto, "", true, false, false,
      "Terminal AUTO: no answer; code page 437", nullptr },
    { terminal_cp437, "\x1b[5;1R", false, false, false, nullptr, nullptr },
    { terminal_utf8, "\x1b[5;1R", false, false, false, nullptr, nullptr },
  };
  const int port = 7;
  for (const start_case &c : cases) {
    SCOPED_TRACE (c.log ? c.log : "no probe");
    unlink ("node.log");
    call_log_reset ();
    call_log_open ("node.log");
    fake_port.reset ();
    fake_port.incoming = c.reports;
    port_open (port);
    door_state.com_port = port;
    door_state.local_mode = false;
    door_state.terminal = c.terminal;
    door_terminal_start ();
    EXPECT_EQ (!fake_port.sent.empty (), c.probed);
    std::size_t note_at = fake_port.sent.find ("Your window");
    if (c.note) {
      ASSERT_NE (note_at, std::string::npos) << fake_port.sent;
      EXPECT_EQ (fake_port.sent.substr (note_at), c.note);
    } else {
      EXPECT_EQ (note_at, std::string::npos) << fake_port.sent;
    }
    EXPECT_EQ (com_sends_utf8 (port), c.utf8);
    EXPECT_EQ (com_clears_after_form_feed (port), c.form_feed_clear);
    std::string log = file_text ("node.log");
    if (c.log)
      EXPECT_NE (log.find (c.log), std::string::npos) << log;
    else
      EXPECT_EQ (log, "");
  }
  com_send_utf8 (port, false);
  com_clear_after_form_feed (port, false);
  call_log_reset ();
  set_exit_proc (nullptr);
}

TEST_F (terminal_probe_test, no_probe_in_local_play_or_without_a_port)
{
  door_state.terminal = terminal_auto;
  fake_port.incoming = "\x1b[5;1R";
  door_state.local_mode = true;
  port_open (1);
  door_terminal_start ();
  door_state.local_mode = false;
  fake_port.open_ok = false;
  door_terminal_start ();
  EXPECT_EQ (fake_port.sent, "");
}

}  // namespace
