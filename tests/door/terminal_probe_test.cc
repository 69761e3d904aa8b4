// The probe of the caller's terminal: the reports a terminal gives in, what
// the probe sent (its tests and their erasing) and what it found out; the
// port's output form and the log line it sets at start-up.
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

TEST_F (terminal_probe_test, reports_in_findings_and_bytes_out)
{
  struct probe_case {
    const char *name;
    std::string reports;
    bool answered, utf8, form_feed_clears;
    std::string sent;
  };
  const probe_case cases[] = {
    { "BBS terminal: a byte a character, form feed clears",
      "\x1b[5;1R\x1b[5;3R\x1b[1;1R", true, false, true,
      start + test + form_feed },
    { "UTF-8 terminal, form feed a line feed",
      "\x1b[5;1R\x1b[5;2R\x1b[6;2R", true, true, false,
      start + test + form_feed + "\r\x1b[5;1H" },
    { "on the bottom row the form feed scrolls",
      "\x1b[25;1R\x1b[25;3R\x1b[25;2R", true, false, false,
      start + test + form_feed + "\r\x1b[25;1H" },
    { "a form feed ignored is no clear",
      "\x1b[1;1R\x1b[1;3R\x1b[1;2R", true, false, false,
      start + test + form_feed + "\r\x1b[1;1H" },
    { "keys and broken reports around the answers are dropped",
      "a\x1b[5;1Rb\x1b[;2R\x1b[5;x\x1b[5;3R\x1b[99999;1R\x1b[1;1R", true, false, true,
      start + test + form_feed },
    { "no answer: the shown query is erased", "", false, false, false,
      start + "\r    \r" },
    { "no second answer: the test is erased", "\x1b[5;1R", false, false, false,
      start + test + "\r  \r" },
    { "no third answer", "\x1b[5;1R\x1b[5;2R", false, false, false,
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
    EXPECT_EQ (fake_port.sent, c.sent);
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
  };
  const start_case cases[] = {
    { terminal_auto, "\x1b[5;1R\x1b[5;2R\x1b[6;2R", true, true, false,
      "Terminal AUTO: UTF-8, form feed does not clear; UTF-8" },
    { terminal_auto, "\x1b[5;1R\x1b[5;3R\x1b[6;2R", true, false, true,
      "Terminal AUTO: a byte a character, form feed does not clear; code page 437, a clear "
      "after each form feed" },
    { terminal_auto, "\x1b[5;1R\x1b[5;3R\x1b[1;1R", true, false, false,
      "Terminal AUTO: a byte a character, form feed clears; code page 437" },
    { terminal_auto, "", true, false, false,
      "Terminal AUTO: no answer; code page 437" },
    { terminal_cp437, "\x1b[5;1R", false, false, false, nullptr },
    { terminal_utf8, "\x1b[5;1R", false, false, false, nullptr },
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
