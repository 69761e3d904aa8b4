// The sysop's error lines: written once to the local screen, standard error
// and the registered log, the configuration error's bells and wait, the stop
// with error 5; the warnings, kept for a log named later.
#include "platform/sysop_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/speaker.h"

namespace {

std::vector<std::string> logged;
void log_line (const std::string &text) { logged.push_back (text); }

// The characters of the local page's first rows, trailing blanks cut.
std::string screen_row (int y)
{
  std::string s;
  for (int x = 1; x <= 80; ++x)
    s += static_cast<char> (crt_char_at (x, y));
  return s.substr (0, s.find_last_not_of (' ') + 1);
}

class sysop_error_test : public ::testing::Test {
 protected:
  void SetUp () override
  {
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    logged.clear ();
    set_sysop_error_log (log_line);
    delay_set_real (false);
    speaker_clear_events ();
    crt_set_mode (crt_mode_co80);
    crt_window (1, 1, 80, 25);
    crt_clr_scr ();
  }
  void TearDown () override { set_sysop_error_log (nullptr); }
};

TEST_F (sysop_error_test, config_error_shows_logs_and_waits)
{
  ::testing::internal::CaptureStderr ();
  config_error ("Configuration file, ROLVAN1.CTL, is missing!",
                "ROLVAN1.CTL: No such file or directory");
  const std::string err = ::testing::internal::GetCapturedStderr ();
  EXPECT_EQ (screen_row (1), "ERROR: Configuration file, ROLVAN1.CTL, is missing!");
  EXPECT_EQ (screen_row (2), "ROLVAN1.CTL: No such file or directory");
  EXPECT_EQ (logged, (std::vector<std::string> {"Configuration file, ROLVAN1.CTL, is missing!",
                                                "ROLVAN1.CTL: No such file or directory"}));
  EXPECT_NE (err.find ("ERROR: Configuration file, ROLVAN1.CTL, is missing!\n"
                       "ROLVAN1.CTL: No such file or directory\n"),
             std::string::npos)
      << err;
  ASSERT_FALSE (speaker_events ().empty ());
  EXPECT_EQ (speaker_events ().back (), (speaker_event {speaker_op::delay, 2000}));

  // Without a detail: one line everywhere.
  logged.clear ();
  ::testing::internal::CaptureStderr ();
  config_error ("Invalid parameter");
  EXPECT_EQ (::testing::internal::GetCapturedStderr (), "ERROR: Invalid parameter\n");
  EXPECT_EQ (logged, std::vector<std::string> {"Invalid parameter"});
}

TEST_F (sysop_error_test, sysop_stop_names_the_fault_and_stops_with_5)
{
  EXPECT_EXIT (sysop_stop ("rvdata.lck is not a regular file"), ::testing::ExitedWithCode (5),
               "ERROR: rvdata.lck is not a regular file");
}

// A warning goes to standard error and the log, not the local screen; one
// given before a log is named reaches the next one named.
TEST_F (sysop_error_test, warnings_reach_the_log_named_later)
{
  set_sysop_warning_log (nullptr);
  ::testing::internal::CaptureStderr ();
  sysop_warning ("ROLVAN1.CTL:7: TURNS twenty: not a number, read as 0");
  EXPECT_EQ (::testing::internal::GetCapturedStderr (), "ROLVAN1.CTL:7: TURNS twenty: not a number, read as 0\n");
  EXPECT_EQ (screen_row (1), "");
  EXPECT_TRUE (logged.empty ());
  set_sysop_warning_log (log_line);
  ::testing::internal::CaptureStderr ();
  sysop_warning ("ROLVAN1.CTL:9: INACTIVTY 60: unknown key, ignored");
  ::testing::internal::GetCapturedStderr ();
  set_sysop_warning_log (nullptr);
  set_sysop_warning_log (log_line);
  EXPECT_EQ (logged, (std::vector<std::string> {"ROLVAN1.CTL:7: TURNS twenty: not a number, read as 0",
                                                "ROLVAN1.CTL:9: INACTIVTY 60: unknown key, ignored"}));
  set_sysop_warning_log (nullptr);
}

}  // namespace
