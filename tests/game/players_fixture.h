// A fixture for the tests of the player's visit: the data files' fixture
// (a fresh temporary directory, records written and read) with fresh game
// values and Door state, and the caller's output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_state.h"
#include "door/input.h"
#include "door/output.h"
#include "game/game_values.h"
#include "game/player_visit.h"
#include "platform/runtime.h"
#include "tests/game_data/data_fixture.h"
#include "tests/support/fake_port.h"

class players_test : public data_test {
 protected:
  void SetUp () override
  {
    data_test::SetUp ();
    door_state_reset ();
    door_set_page_pause (door_more_prompt);
    door_state.door_name = "Rolvan";
    door_state.bbs_name = "Test BBS";
    door_state.more_on = false;
    door_state.colour = true;
    door_state.graphics = 3;
    fake_port.reset ();
    fake_port.open_port = 1;
    play = play_values_t ();
    run = run_values_t ();
    game_settings = game_settings_t ();
    score_table.clear ();
    set_exit_proc (nullptr);
  }

  // Names holding control characters, as a drop file of an earlier version
  // could have left them in the data files, and as they are shown.
  struct control_name {
    std::string stored, shown;
  };
  static std::vector<control_name> control_names ()
  {
    return {
        {"\x1b]0;owned\x07\x1b[2JEVIL", ".]0;owned..[2JEVIL"},
        {"CR\r\nLF", "CR..LF"},
        {std::string ("NUL\0DEL\x7fTAB\tUS\x1f", 15), "NUL.DEL.TAB.US."},
        {"J\x94RG \x8e", "J\x94RG \x8e"},  // code page 437 letters stay
    };
  }

  // What the caller was sent, without ANSI sequences and form feeds.
  static std::string caller_text ()
  {
    std::string out = fake_port.sent_text ();
    std::erase (out, '\f');
    return out;
  }
};
