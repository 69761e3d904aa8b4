// A fixture for the door runtime's unit tests: a fresh Door state and call
// log, fake port, keyboard, screen and working directory per test, and readers
// of the local screen (also for death tests, whose screen is printed by an
// exit procedure).
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "door/call_log.h"
#include "door/door_state.h"
#include "door/input.h"
#include "door/output.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/speaker.h"
#include "tests/support/fake_port.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace door_test {

// The unit tests show the local screen nowhere.
inline const bool console_hidden = (setenv ("ROLVAN_CONSOLE", "none", 1), true);

// Row y of the local screen, trailing blanks removed.
inline std::string screen_row (int y)
{
  std::string row;
  for (int x = 1; x <= crt_columns; ++x)
    row.push_back (static_cast<char> (crt_char_at (x, y)));
  row.erase (row.find_last_not_of (' ') + 1);
  return row;
}

// Every row of the local screen, one per line.
inline std::string screen_text ()
{
  std::string all;
  for (int y = 1; y <= crt_rows (); ++y)
    all += screen_row (y) + "\n";
  return all;
}

// An exit procedure that prints the local screen and the carrier flag, so a
// death test can match what the program showed before it ended.
inline void print_screen_at_exit ()
{
  std::fprintf (stderr, "%s[carrier_lost=%d]\n", screen_text ().c_str (),
                door_state.end_reason == call_end::carrier ? 1 : 0);
}

// Sets the command-line parameters after the program name.
inline void set_params (std::vector<std::string> params)
{
  params.insert (params.begin (), "rolvan");
  std::vector<const char *> argv;
  for (const std::string &p : params)
    argv.push_back (p.c_str ());
  set_params_for_test (static_cast<int> (argv.size ()), argv.data ());
}

using test_support::write_lines;

class door_fixture : public ::testing::Test {
 protected:
  void SetUp () override
  {
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    door_state_reset ();
    door_set_page_pause (door_more_prompt);
    call_log_reset ();
    fake_port.reset ();
    delay_set_real (false);
    speaker_clear_events ();
    set_exit_proc (nullptr);
    set_params ({});
    while (kbd_key_pressed ())
      kbd_read_key ();
    crt_set_mode (crt_mode_co80);
    crt_window (1, 1, crt_columns, 25);
    crt_text_attr (0x07);
    crt_clr_scr ();
  }
  void TearDown () override { set_exit_proc (nullptr); }
  test_support::temp_dir dir_ {"door"};
};

}  // namespace door_test
