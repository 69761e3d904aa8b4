// The in-use flag, the farewells and the ways out through game_exit.
#include "game/game_exit.h"

#include <gmock/gmock.h>
#include <memory>
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "door/door_state.h"
#include "game/game_values.h"
#include "game/player_visit.h"
#include "platform/runtime.h"
#include "tests/game/players_fixture.h"
#include "tests/support/lock_holder.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

bool handed_on = false;
void previous_exit () { handed_on = true; }

// The end of the program, thrown by the process end hook.
struct program_ended {
  int code;
};
[[noreturn]] void end_hook (int code) { throw program_ended {code}; }

class game_exit_test : public players_test {
 protected:
  void SetUp () override
  {
    players_test::SetUp ();
    handed_on = false;
    run.player_name = "JOHN SMITH";
    run.node_number = 3;
    set_process_end_hook (end_hook);
  }
  void TearDown () override
  {
    // An end with code 0 leaves the exit code clean for the next test.
    set_exit_proc (nullptr);
    try {
      halt (0);
    } catch (const program_ended &) {
    }
    set_process_end_hook (nullptr);
    players_test::TearDown ();
  }

  // Starts the game's part of a run: in_use_check with game_exit installed.
  // Returns the exit code when the program ended, -1 when it plays on.
  static int start_game ()
  {
    set_exit_proc (previous_exit);
    install_game_exit ();
    try {
      in_use_check ();
    } catch (const program_ended &e) {
      return e.code;
    }
    return -1;
  }
};

TEST_F (game_exit_test, farewell_texts)
{
  struct {
    farewell_kind kind;
    std::string text;
  } cases[] = {
      {farewell_kind::normal, "\r\n\r\n\r\nNormal Termination of Rolvan, Back to Test BBS we go! "},
      {farewell_kind::normal_with_line_end,
       "\r\n\r\n\r\nNormal Termination of Rolvan, Back to Test BBS we go! \r\n"},
      {farewell_kind::carrier,
       "\r\n\r\n\r\nUser dropped carrier \r\nRolvan\r\n, Back to \r\nTest BBS\r\n we go!\r\n \r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.text);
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

TEST_F (game_exit_test, a_held_flag_keeps_the_caller_out_and_names_its_holder)
{
  struct {
    std::string flag_text, farewell;
  } cases[] = {
      {"JOHN SMITH 3\r\n", "\r\n\r\n\r\nSorry, Rolvan, is being used by JOHN SMITH on node  3.\r\n"
                           "         Back to Test BBS we go!\r\n \r\n"},
      {"JOHN SMITH 12\r\n", "Sorry, Rolvan, is being used by JOHN SMITH  on node 12.\r\n"
                            "         Back to Test BBS we go!\r\n \r\n"},
      // Only the first line counts.
      {"ANN LEE 4\r\nMORE TEXT\r\n", "is being used by ANN LEE on node  4.\r\n"
                                    "         Back to Test BBS we go!\r\n \r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.flag_text);
    lock_holder holder ("rvinuse.flg", c.flag_text);
    ASSERT_TRUE (holder.held ());
    fake_port.sent.clear ();
    handed_on = false;
    EXPECT_EQ (start_game (), 0);
    EXPECT_THAT (caller_text (), EndsWith (c.farewell));
    EXPECT_TRUE (handed_on);
    EXPECT_EQ (read_bytes ("rvinuse.flg"), c.flag_text);
  }
}

TEST_F (game_exit_test, a_flag_nobody_holds_is_taken_over)
{
  struct {
    const char *what;
    bool killed_holder;
  } cases[] = {{"left after a kill -9", true}, {"left with no lock at all", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    if (c.killed_holder) {
      lock_holder holder ("rvinuse.flg", "OTHER PLAYER WITH A LONGER NAME 17\r\n");
      ASSERT_TRUE (holder.held ());
      holder.kill ();
    } else {
      write_bytes ("rvinuse.flg", "OTHER PLAYER WITH A LONGER NAME 17\r\n");
    }
    fake_port.sent.clear ();
    ASSERT_EQ (start_game (), -1);
    EXPECT_EQ (read_bytes ("rvinuse.flg"), "JOHN SMITH 3\r\n");
    game_exit ();
    EXPECT_FALSE (exists ("rvinuse.flg"));
    EXPECT_THAT (caller_text (), Not (HasSubstr ("Sorry")));
  }
}

TEST_F (game_exit_test, a_flag_that_is_not_a_file_is_neither_shown_nor_followed)
{
  write_bytes ("secret.txt", "SECRET TEXT 9\r\n");
  struct {
    const char *what;
    void (*make) ();
  } cases[] = {
      {"a link to a file", [] { ASSERT_EQ (symlink ("secret.txt", "rvinuse.flg"), 0); }},
      {"a dangling link", [] { ASSERT_EQ (symlink ("nowhere/rvinuse.flg", "rvinuse.flg"), 0); }},
      {"a directory", [] { ASSERT_EQ (mkdir ("rvinuse.flg", 0755), 0); }},
      {"a pipe", [] { ASSERT_EQ (mkfifo ("rvinuse.flg", 0644), 0); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    std::filesystem::remove_all ("rvinuse.flg");
    c.make ();
    fake_port.sent.clear ();
    ::testing::internal::CaptureStderr ();
    EXPECT_EQ (start_game (), 5);
    EXPECT_THAT (::testing::internal::GetCapturedStderr (),
                 HasSubstr ("ERROR: rvinuse.flg is not a regular file"));
    EXPECT_THAT (caller_text (), Not (HasSubstr ("SECRET")));
    EXPECT_THAT (caller_text (), Not (HasSubstr ("Sorry")));
    EXPECT_EQ (read_bytes ("secret.txt"), "SECRET TEXT 9\r\n");
    EXPECT_TRUE (std::filesystem::symlink_status ("rvinuse.flg").type ()
                 != std::filesystem::file_type::regular);
    EXPECT_FALSE (exists ("nowhere"));
  }
}

TEST_F (game_exit_test, under_multinode_only_the_same_player_on_another_node_is_kept_out)
{
  game_settings.multinode = true;
  const std::string mine = "rvinuse.d/4A4F484E20534D495448";  // JOHN SMITH
  struct {
    const char *what;
    std::string held_flag, held_text;
    bool holder_killed;
    std::string farewell;  // empty: he plays
  } cases[] = {
      {"no flag at all, no directory yet", "", "", false, ""},
      {"the one-node game's flag held", "rvinuse.flg", "ANN LEE 4\r\n", false, ""},
      {"another player's own flag held", "rvinuse.d/414E4E204C4545", "ANN LEE 4\r\n", false, ""},
      {"his own flag left by a killed game", mine, "JOHN SMITH 1\r\n", true, ""},
      {"his own flag held on node 1", mine, "JOHN SMITH 1\r\n", false,
       "Sorry, Rolvan, is being used by JOHN SMITH on node  1.\r\n"
       "         Back to Test BBS we go!\r\n \r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    std::filesystem::remove_all ("rvinuse.d");
    std::filesystem::remove ("rvinuse.flg");
    if (c.held_flag.starts_with ("rvinuse.d/"))
      std::filesystem::create_directory ("rvinuse.d");
    std::unique_ptr<lock_holder> holder;
    if (!c.held_flag.empty ()) {
      holder = std::make_unique<lock_holder> (c.held_flag, c.held_text);
      ASSERT_TRUE (holder->held ());
      if (c.holder_killed)
        holder->kill ();
    }
    fake_port.sent.clear ();
    if (!c.farewell.empty ()) {
      EXPECT_EQ (start_game (), 0);
      EXPECT_THAT (caller_text (), EndsWith (c.farewell));
      EXPECT_EQ (read_bytes (mine), c.held_text);
      continue;
    }
    ASSERT_EQ (start_game (), -1);
    EXPECT_EQ (read_bytes (mine), "JOHN SMITH 3\r\n");
    game_exit ();
    EXPECT_FALSE (exists (mine));
    EXPECT_THAT (caller_text (), Not (HasSubstr ("Sorry")));
    if (!c.held_flag.empty () && c.held_flag != mine) {
      EXPECT_EQ (read_bytes (c.held_flag), c.held_text);
    }
  }
  EXPECT_FALSE (exists ("rvinuse.flg"));

  // Anything but a directory in the flags' place stops the game.
  std::filesystem::remove_all ("rvinuse.d");
  write_bytes ("rvinuse.d", "not a directory");
  ::testing::internal::CaptureStderr ();
  EXPECT_EQ (start_game (), 5);
  EXPECT_THAT (::testing::internal::GetCapturedStderr (),
               HasSubstr ("ERROR: rvinuse.d is not a directory the game may use"));
  EXPECT_EQ (read_bytes ("rvinuse.d"), "not a directory");
}

// A flag left behind because its directory takes no removal is named as it
// is: rvinuse.flg, or under MULTINODE the player's own in rvinuse.d/.
TEST_F (game_exit_test, a_flag_that_cannot_be_removed_is_named_by_its_own_name)
{
  struct {
    bool multinode;
    const char *directory;
    std::string message;
  } cases[] = {
      {false, ".", "rvinuse.flg: cannot be removed"},
      {true, "rvinuse.d", "rvinuse.d/4A4F484E20534D495448: cannot be removed"},
  };
  std::filesystem::create_directory ("rvinuse.d");
  for (const auto &c : cases) {
    SCOPED_TRACE (c.message);
    game_settings.multinode = c.multinode;
    EXPECT_EXIT (
        {
          set_process_end_hook (nullptr);
          // Root removes from any directory: the game plays as nobody, in a
          // directory of his own.
          if (geteuid () == 0) {
            const uid_t nobody = 65534;
            if (chmod (".", 0755) != 0 || chown (c.directory, nobody, nobody) != 0
                || setgid (nobody) != 0 || setuid (nobody) != 0)
              _exit (90);
            prctl (PR_SET_DUMPABLE, 1);
          }
          set_exit_proc (previous_exit);
          install_game_exit ();
          in_use_check ();
          if (chmod (c.directory, 0555) != 0)
            _exit (91);
          game_exit ();
        },
        ::testing::ExitedWithCode (5), c.message);
    // The child (in a directory of its own below this one when the death
    // test runs the program again) left its directory read-only: every
    // directory writable again for the next case and the clean-up.
    ASSERT_EQ (chmod (".", 0755), 0);
    for (const auto &e : std::filesystem::recursive_directory_iterator ("."))
      if (e.is_directory ()) {
        ASSERT_EQ (chmod (e.path ().c_str (), 0755), 0) << e.path ();
      }
  }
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
  // Each way ends the program as the call would: halt with the reason the
  // watchdog or the quit path names, or the run-time error stop.
  struct {
    const char *what;
    call_end reason;
    int error;  // the run-time error stop's code; 0: halt (0)
    bool has_played, saved;
    std::string ending;
  } cases[] = {
      {"quit before playing", call_end::quit, 0, false, false, "we go! \r\n"},
      {"quit after playing (saved by the menu)", call_end::quit, 0, true, false, "we go! "},
      {"time limit before playing", call_end::time_limit, 0, false, false, "we go! \r\n"},
      {"time limit after playing", call_end::time_limit, 0, true, true, "we go! "},
      {"inactivity after playing", call_end::inactivity, 0, true, true, "we go! "},
      {"carrier lost before playing", call_end::carrier, 0, false, false, ""},
      {"carrier lost after playing", call_end::carrier, 0, true, true, ""},
      {"run-time error before playing", call_end::none, 201, false, false, "we go! \r\n"},
      {"run-time error after playing", call_end::none, 201, true, false, "we go! "},
      {"run-time error in the quit path", call_end::quit, 201, true, false, "we go! "},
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
    door_state.end_reason = c.reason;
    handed_on = false;
    set_exit_proc (previous_exit);
    install_game_exit ();
    in_use_check ();
    ASSERT_TRUE (exists ("rvinuse.flg"));
    fake_port.sent.clear ();

    int code = -1;
    try {
      if (c.error != 0)
        run_error (c.error);
      halt (0);
    } catch (const program_ended &e) {
      code = e.code;
    }

    EXPECT_EQ (code, c.error);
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
