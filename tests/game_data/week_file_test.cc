// rvweek.dat: the week of the last roll-over as stored and read back, a
// damaged file read as none, and which week a node plays in and whether it
// may turn the week.
#include "game/data/week_file.h"

#include <gtest/gtest.h>

#include "tests/game_data/data_fixture.h"

namespace {

using week_file_test = data_test;

TEST_F (week_file_test, stored_and_read_back_as_the_records_hold_a_week)
{
  EXPECT_EQ (read_turned_week (), std::nullopt);
  for (int16_t week : {int16_t {0}, int16_t {1234}, int16_t {-27147}, int16_t {32767}}) {
    ASSERT_EQ (write_turned_week (week), 0);
    EXPECT_EQ (read_turned_week (), week);
  }
  ASSERT_EQ (write_turned_week (-27147), 0);
  EXPECT_EQ (read_bytes ("rvweek.dat"), "\xf5\x95");
  // Anything but one week number is none: the next roll-over writes it anew.
  for (const std::string &bytes : {std::string (), std::string ("\x01"), std::string ("\x01\x02\x03")}) {
    write_bytes ("rvweek.dat", bytes);
    EXPECT_EQ (read_turned_week (), std::nullopt) << bytes.size ();
  }
}

TEST_F (week_file_test, the_stored_week_decides)
{
  struct {
    const char *what;
    int16_t own;
    std::optional<int16_t> stored;
    int16_t plays_in;
    bool may_turn;
  } cases[] = {
      {"no week stored", 100, std::nullopt, 100, true},
      {"the week turned to on this node's own week", 100, 100, 100, false},
      {"a week past the stored one", 101, 100, 101, true},
      {"a clock behind the node that turned", 100, 101, 101, false},
      {"across the 16-bit wrap", -32768, 32767, -32768, true},
      {"behind across the wrap", 32767, -32768, -32768, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    EXPECT_EQ (playing_week (c.own, c.stored), c.plays_in);
    EXPECT_EQ (may_turn_week (c.own, c.stored), c.may_turn);
  }
}

}  // namespace
