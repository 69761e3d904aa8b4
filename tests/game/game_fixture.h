// A fixture for tests of the game's screens: a fresh Door state for a caller
// on the fake line, a clean 80x25 local page, the game values at their start,
// and a scratch directory as the door's directory.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "door/door_state.h"
#include "door/input.h"
#include "door/output.h"
#include "game/game_values.h"
#include "game/reels.h"
#include "platform/crt.h"
#include "platform/speaker.h"
#include "tests/support/fake_port.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

class game_fixture : public ::testing::Test {
 protected:
  void SetUp () override
  {
    door_state_reset ();
    door_set_page_pause (door_more_prompt);
    fake_port.reset ();
    door_state.local_mode = false;
    door_state.colour = true;
    door_state.graphics = 3;
    door_state.status_on = false;
    delay_set_real (false);
    speaker_clear_events ();
    crt_set_mode (crt_mode_co80);
    crt_window (1, 1, 80, 24);
    crt_text_attr (7);
    crt_clr_scr ();
    play = play_values_t ();
    run = run_values_t ();
    run.sound_on = true;
    run.player_name = "TEST PLAYER";
    game_settings = game_settings_t ();
    setup_reels ();
    for (int &s : reel_stop)
      s = 0;
  }

  static void write_file (const std::string &name, const std::string &bytes)
  {
    test_support::write_file (name, bytes);
  }

  // The characters of a row of the local page, columns 1-80.
  static std::string row_text (int y)
  {
    std::string s;
    for (int x = 1; x <= 80; ++x)
      s += static_cast<char> (crt_char_at (x, y));
    return s;
  }

  // What the caller received, without its ESC [ ... sequences.
  static std::string sent_text () { return fake_port.sent_text (); }

  // How often a text occurs in what the caller received.
  static int sent_count (const std::string &text)
  {
    int n = 0;
    for (std::size_t p = fake_port.sent.find (text); p != std::string::npos;
         p = fake_port.sent.find (text, p + 1))
      ++n;
    return n;
  }

  test_support::temp_dir dir_ {"game"};
};
