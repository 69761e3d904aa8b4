// The in-use flag, the farewells and the ways out through game_exit.
#include "game/game_exit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/game_values.h"
#include "game/player_file.h"
#include "platform/runtime.h"
#include "tests/game/players_fixture.h"

namespace {

using ::testing::EndsWith;

bool handed_on = false;
void previous_exit () { handed_on = true; }

class game_exit_test : public players_test {
 protected:
  void SetUp () override
  {
    players_test::SetUp ();
    handed_on = false;
    run.player_name = "JOHN SMITH";
    run.node_number = 3;
  }
};

TEST_F (game_exit_test, farewell_texts)
{
  struct {
    farewell_kind kind;
    std::string flag_line;
    std::string text;
  } cases[] = {
      {farewell_kind::in_use, "JOHN SMITH 3",
       "\r\n\r\n\r\nSorry, Rolvan, is being used by JOHN SMITH on node  3.\r\n"
       "         Back to Test BBS we go!\r\n \r\n"},
      {farewell_kind::in_use, "JOHN SMITH 12",
       "\r\n\r\n\r\nSorry, Rolvan, is being used by JOHN SMITH  on node 12.\r\n"
       "         Back to Test BBS we go!\r\n \r\n"},
      {farewell_kind::normal, "", "\r\n\r\n\r\nNormal Termination of Rolvan, Back to Test BBS we go! "},
      {farewell_kind::normal_with_line_end, "",
       "\r\n\r\n\r\nNormal Termination of Rolvan, Back to Test BBS we go! \r\n"},
      {farewell_kind::carrier, "",
       "\r\n\r\n\r\nUser dropped carrier \r\nRolvan\r\n, Back to \r\nTest BBS\r\n we go!\r\n \r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.text);
    if (!c.flag_line.empty ())
      write_bytes ("rvinuse.flg", c.flag_line + "\r\n");
    fake_port.sent.clear ();
    farewell (c.kind);
    EXPECT_THAT (caller_text (), EndsWith (c.text));
  }
}

TEST_F (game_exit_test, in_use_check_writes_the_flag_line)
{
  struct {
    std::string name;
    int16_t node;
    std::string line;
  } cases[] = {{"JOHN SMITH", 3, "JOHN SMITH 3\r\n"}, {"A B", 12, "A B 12\r\n"}, {"LOCAL ONE", 0, "LOCAL ONE 0\r\n"}};
  for (const auto &c : cases) {
    std::filesystem::remove ("rvinuse.flg");
    run.player_name = c.name;
    run.node_number = c.node;
    in_use_check ();
    EXPECT_EQ (read_bytes ("rvinuse.flg"), c.line);
  }
}

TEST_F (game_exit_test, a_game_in_use_ends_and_leaves_the_flag)
{
  write_bytes ("rvinuse.flg", "OTHER PLAYER 7\r\n");
  set_exit_proc (previous_exit);
  install_game_exit ();
  EXPECT_EXIT (in_use_check (), ::testing::ExitedWithCode (0), "");
  EXPECT_EQ (read_bytes ("rvinuse.flg"), "OTHER PLAYER 7\r\n");
}

TEST_F (game_exit_test, installed_twice_still_hands_on)
{
  set_exit_proc (previous_exit);
  install_game_exit ();
  install_game_exit ();
  in_use_check ();
  game_exit ();
  EXPECT_EQ (get_exit_proc (), previous_exit);
}

TEST_F (game_exit_test, ways_out)
{
  struct {
    const char *what;
    bool carrier_lost, has_played, quit, saved;
    std::string ending;
  } cases[] = {
      {"quit before playing", false, false, true, false, "we go! \r\n"},
      {"quit after playing (saved by the menu)", false, true, true, false, "we go! "},
      {"time limit before playing", false, false, false, false, "we go! \r\n"},
      {"time limit after playing", false, true, false, true, "we go! "},
      {"carrier lost before playing", true, false, false, false, ""},
      {"carrier lost after playing", true, true, false, true, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    std::filesystem::remove ("rvscore.dat");
    std::filesystem::remove ("rvhof.dat");
    play = play_values_t ();
    play.bankroll = 1000;
    play.turns_remaining = play.turns_today = 10;
    load_player ();
    play.bankroll = 777;
    play.turns_remaining = 4;
    run.has_played = c.has_played;
    run.quit_requested = c.quit;
    door_state.carrier_lost = c.carrier_lost;
    handed_on = false;
    set_exit_proc (previous_exit);
    install_game_exit ();
    in_use_check ();
    ASSERT_TRUE (exists ("rvinuse.flg"));
    fake_port.sent.clear ();

    game_exit ();
    while (exit_proc p = get_exit_proc ()) {
      set_exit_proc (nullptr);
      p ();
    }

    EXPECT_TRUE (handed_on);
    EXPECT_FALSE (exists ("rvinuse.flg"));
    std::vector<player_record> file = read_records ("rvscore.dat");
    ASSERT_EQ (file.size (), c.saved ? 3u : 2u);
    if (c.saved) {
      EXPECT_EQ (file[2].money, 777);
      EXPECT_EQ (file[2].turns_left, 4);
    }
    if (!c.ending.empty ()) {
      EXPECT_THAT (caller_text (), EndsWith (c.ending));
    }
  }
}

}  // namespace
