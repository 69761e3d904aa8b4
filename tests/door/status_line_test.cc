// The status line on the bottom row: what it shows, and that it only draws.
#include "door/status_line.h"

#include "platform/clock.h"
#include "tests/door/door_test_support.h"

namespace {

using door_test::door_fixture;
using door_test::screen_row;

class status_line_test : public door_fixture {
 protected:
  void SetUp () override
  {
    door_fixture::SetUp ();
    crt_window (1, 1, crt_columns, 24);
    door_state_t &d = door_state;
    d.user_first_name = "JOHN";
    d.user_last_name = "SMITH";
    d.door_name = "Rolvan";
    d.time_limit = 30;
    start_minutes_ago (0);
  }
  // Puts the call's start the given minutes before now.
  static void start_minutes_ago (int minutes)
  {
    door_state.start_ticks_ms = ticks_ms () - static_cast<uint64_t> (minutes) * 60000;
  }
};

TEST_F (status_line_test, shows_name_door_node_and_time_on_the_bottom_row)
{
  door_state.node = 1;
  door_state.time_adjust = 4;
  start_minutes_ago (5);
  crt_goto_xy (12, 7);
  door_status_update ();
  std::string row = screen_row (25);
  EXPECT_EQ (row.substr (0, 10), "JOHN SMITH");
  EXPECT_EQ (row.substr (32, 15), "Rolvan - Node 1");  // column 40 - 15 div 2
  // 30 - 1 + 4 - 5 minutes; the seconds count down from 60.
  std::string time = row.substr (69);
  EXPECT_TRUE (time == "28:60" || time == "28:59") << time;
  EXPECT_EQ (crt_attr_at (1, 25), 0x70);
  EXPECT_EQ (crt_attr_at (75, 25), 0x70);
  EXPECT_FALSE (door_state.status_pending);
  // Cursor, window and colours as they were.
  EXPECT_EQ (crt_where_x (), 12);
  EXPECT_EQ (crt_where_y (), 7);
  EXPECT_EQ (crt_window_bottom (), 24);
  EXPECT_EQ (crt_get_text_attr (), 0x07);
  EXPECT_EQ (fake_port.sent, "");
}

TEST_F (status_line_test, fixed_part_is_drawn_once)
{
  door_status_update ();
  door_state.user_first_name = "OTHER";
  door_state.node = 9;
  door_status_update ();
  EXPECT_EQ (screen_row (25).substr (0, 10), "JOHN SMITH");
}

TEST_F (status_line_test, status_colours_and_big_screen)
{
  crt_set_mode (crt_mode_font8x8);
  door_state.screen_rows = static_cast<uint8_t> (crt_rows ());
  crt_window (1, 1, crt_columns, crt_rows () - 1);
  door_state.status_fore = 14;
  door_state.status_back = 1;
  door_status_update ();
  EXPECT_EQ (screen_row (crt_rows ()).substr (0, 4), "JOHN");
  EXPECT_EQ (crt_attr_at (1, crt_rows ()), 0x1e);
  EXPECT_EQ (screen_row (25), "");
  EXPECT_EQ (crt_window_bottom (), crt_rows () - 1);
  crt_set_mode (crt_mode_co80);
}

TEST_F (status_line_test, a_long_name_ends_before_the_door_name)
{
  struct name_case {
    std::string first, last, door;
    std::string row;  // the row up to the time
  };
  const std::string first30 (30, 'F'), last30 (30, 'L');
  const name_case cases[] = {
    // The door name starts at column 35; the name keeps a blank before it.
    { first30, last30, "R",
      first30 + " LL R - Node 1" },
    { "JOHN", "SMITH", "Rolvan",
      "JOHN SMITH" + std::string (22, ' ') + "Rolvan - Node 1" },
    { first30, last30, std::string (78, 'D'),
      std::string (68, 'D') },
  };
  for (const name_case &c : cases) {
    SCOPED_TRACE (c.row);
    door_state.user_first_name = c.first;
    door_state.user_last_name = c.last;
    door_state.door_name = c.door;
    door_state.status_pending = true;
    door_status_update ();
    std::string row = screen_row (25).substr (0, 68);
    EXPECT_EQ (row.substr (0, row.find_last_not_of (' ') + 1), c.row);
  }
}

TEST_F (status_line_test, a_huge_time_never_scrolls_the_screen)
{
  door_state.time_adjust = 32000;
  crt_goto_xy (1, 1);
  crt_write ("top row");
  door_status_update ();
  EXPECT_EQ (screen_row (1), "top row");
  std::string time = screen_row (25).substr (69);
  EXPECT_TRUE (time == "32029:60" || time == "32029:59") << time;
  EXPECT_EQ (crt_char_at (80, 25), ' ');
}

TEST_F (status_line_test, shows_a_time_that_is_up_without_ending_the_call)
{
  // The time limit is the watchdogs' to enforce; the status line only draws.
  door_state.time_check_on = true;
  door_state.time_limit = 0;
  door_status_update ();
  std::string time = screen_row (25).substr (69);
  EXPECT_TRUE (time == "-1:60" || time == "-1:59") << time;
}

}  // namespace
