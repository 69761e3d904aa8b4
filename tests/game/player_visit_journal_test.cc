// The pending-save journal in the visit's load and save under MULTINODE:
// saves that find the shared files' lock held, a load that cannot take it,
// and the fold by the next game to take it.
#include "game/data/pending_saves.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_values.h"
#include "tests/game/players_fixture.h"
#include "tests/support/lock_holder.h"

namespace {

namespace fs = std::filesystem;

// The journal at work under MULTINODE: saves and a load while another game
// holds the shared files' lock, and the fold by the next game to take it.
class journal_at_work_test : public players_test {
 protected:
  void SetUp () override
  {
    players_test::SetUp ();
    game_settings.multinode = true;
    game_settings.money_text = "500";
    game_settings.turns_text = "20";
    run.player_name = "ME";
  }

  static std::vector<std::string> entries (const std::vector<player_record> &file)
  {
    std::vector<std::string> out;
    for (std::size_t i = 2; i < file.size (); ++i)
      out.push_back (file[i].name + ":" + std::to_string (file[i].money) + ":" + std::to_string (file[i].turns_left));
    return out;
  }

  static std::string journal (const std::string &file) { return std::string (pending_directory_name) + "/" + file; }

  static std::vector<std::string> files ()
  {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator (pending_directory_name))
      names.push_back (e.path ().filename ().string ());
    std::sort (names.begin (), names.end ());
    return names;
  }

  const int16_t now = week_of_today ();
  const player_record nobody = rec ("No One", 0, 0, "10-10-92");
};

TEST_F (journal_at_work_test, saves_that_find_the_lock_held_are_folded_in_by_the_next_holder)
{
  for (bool next_is_a_save : {false, true}) {
    SCOPED_TRACE (next_is_a_save ? "the next holder saves" : "the next holder loads");
    run.player_name = "ME";
    write_bytes ("rvscore.dat", encode_all ({nobody, nobody, rec ("A", 500, now), rec ("ME", 100, now)}));
    load_player ();
    const std::string before = read_bytes ("rvscore.dat");
    {
      lock_holder other ("rvdata.lck", "OTHER 2\r\n");
      ASSERT_TRUE (other.held ());
      for (int32_t money : {300, 700}) {
        play.bankroll = money;
        play.turns_remaining = static_cast<int16_t> (money / 100);
        save_player ();
      }
      EXPECT_EQ (read_bytes ("rvscore.dat"), before);
      EXPECT_EQ (files (), (std::vector<std::string> {"4D45.1", "4D45.2"}));
      EXPECT_EQ (decode_player (read_bytes (journal ("4D45.2"))).money, 700);
      play.turns_remaining = 20;
      if (next_is_a_save) {
        run.player_name = "A";
        load_player ();  // waits, then plays on the file and the journal
      }
    }
    // Another player takes the lock: the journal's saves go in, in their
    // order, before his own work (a new player's load adds no entry).
    if (next_is_a_save) {
      play.bankroll = 800;
      save_player ();
    } else {
      run.player_name = "NEW";
      load_player ();
    }
    std::vector<player_record> file = read_records ("rvscore.dat");
    EXPECT_EQ (entries (file), next_is_a_save ? (std::vector<std::string> {"A:800:20", "ME:700:7"})
                                              : (std::vector<std::string> {"ME:700:7", "A:500:0"}));
    EXPECT_EQ (file[0].name, next_is_a_save ? "A" : "ME");
    EXPECT_TRUE (files ().empty ());
  }
}

TEST_F (journal_at_work_test, a_load_while_the_lock_is_held_plays_on_the_file_and_the_journal_and_turns_no_week)
{
  const int16_t last_week = static_cast<int16_t> (now - 1);
  const std::string score = encode_all ({nobody, nobody, rec ("A", 900, last_week), rec ("ME", 100, last_week)});
  const std::string hof = encode_player (rec (hof_header_name, 0, 0, "10-10-92"));
  write_bytes ("rvscore.dat", score);
  write_bytes ("rvhof.dat", hof);
  ASSERT_EQ (write_pending_save (rec ("ME", 800, last_week, today_string (), 4)), 0);
  lock_holder other ("rvdata.lck", "OTHER 2\r\n");
  ASSERT_TRUE (other.held ());
  load_player ();
  EXPECT_EQ (play.bankroll, 800);
  EXPECT_EQ (play.turns_remaining, 4);
  EXPECT_EQ (read_bytes ("rvscore.dat"), score);
  EXPECT_EQ (read_bytes ("rvhof.dat"), hof);
  EXPECT_EQ (files (), (std::vector<std::string> {"4D45.1"}));
}

}  // namespace
