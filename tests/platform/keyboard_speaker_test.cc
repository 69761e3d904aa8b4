// The keyboard buffer and line input without a console terminal, the speaker
// record, and the random generator.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace {

void drain_keys ()
{
  while (kbd_key_pressed ())
    kbd_read_key ();
}

TEST (keyboard_test, pushed_codes_come_out_in_order)
{
  drain_keys ();
  EXPECT_FALSE (kbd_key_pressed ());
  kbd_push_for_test (std::string ("a\0H\r", 4));
  std::vector<int> got;
  while (kbd_key_pressed ())
    got.push_back (kbd_read_key ());
  EXPECT_EQ (got, (std::vector<int> {'a', 0, 72, 13}));
}

TEST (keyboard_test, line_input_edits_as_dos)
{
  struct {
    const char *name;
    std::string typed;
    int max_len;
    std::string line;
    std::string echo;
  } cases[] = {
    {"plain", "mary\r", 20, "mary", "mary"},
    {"backspace", "marx\by\r", 20, "mary", "mary"},
    {"backspace on empty", "\b\bab\r", 20, "ab", "ab"},
    {"too long", "abcdef\r", 3, "abc", "abc"},
    {"extended key ignored", std::string ("a\0Kb\r", 5), 20, "ab", "ab"},
    {"no enter", "abc", 20, "abc", "abc"},
    {"nothing typed", "", 20, "", ""},
  };
  for (const auto &c : cases) {
    drain_keys ();
    crt_set_mode (crt_mode_co80);
    kbd_push_for_test (c.typed);
    EXPECT_EQ (kbd_read_line (c.max_len), c.line) << c.name;
    std::string shown;
    for (int x = 1; x <= 20; x++)
      shown += static_cast<char> (crt_char_at (x, 1));
    EXPECT_EQ (shown.substr (0, shown.find_last_not_of (' ') + 1), c.echo) << c.name;
    bool ended = c.typed.find ('\r') != std::string::npos;
    EXPECT_EQ (crt_where_y (), ended ? 2 : 1) << c.name;
  }
}

TEST (keyboard_test, without_a_keyboard_a_read_does_not_wait)
{
  drain_keys ();
  EXPECT_EQ (kbd_read_key (), 27);
  EXPECT_EQ (kbd_read_line (10), "");
}

TEST (speaker_test, sounds_and_delays_are_recorded_in_order)
{
  delay_set_real (false);
  speaker_clear_events ();
  sound (440);
  delay (125);
  no_sound ();
  delay (0);
  EXPECT_EQ (speaker_events (), (std::vector<speaker_event> {{speaker_op::sound, 440},
                                                            {speaker_op::delay, 125},
                                                            {speaker_op::no_sound, 0},
                                                            {speaker_op::delay, 0}}));
  speaker_clear_events ();
  EXPECT_TRUE (speaker_events ().empty ());
}

TEST (speaker_test, a_real_delay_waits)
{
  delay_set_real (true);
  uint64_t start = ticks_ms ();
  delay (30);
  EXPECT_GE (ticks_ms () - start, 30u);
  delay_set_real (false);
}

TEST (clock_test, random_numbers_stay_in_range_and_follow_the_seed)
{
  EXPECT_EQ (random_int (0), 0);
  EXPECT_EQ (random_int (-3), 0);
  std::set<int> seen;
  for (int i = 0; i < 2000; i++) {
    int v = random_int (25);
    ASSERT_GE (v, 0);
    ASSERT_LT (v, 25);
    seen.insert (v);
  }
  EXPECT_EQ (seen.size (), 25u);
  randomize_with (42);
  std::vector<int> a, b;
  for (int i = 0; i < 10; i++)
    a.push_back (random_int (1000000));
  randomize_with (42);
  for (int i = 0; i < 10; i++)
    b.push_back (random_int (1000000));
  EXPECT_EQ (a, b);
  randomize ();
  std::vector<int> c;
  for (int i = 0; i < 10; i++)
    c.push_back (random_int (1000000));
  EXPECT_NE (a, c);
}

TEST (clock_test, date_and_time_fields_are_in_range)
{
  dos_date d = get_date ();
  dos_time t = get_time ();
  EXPECT_GE (d.year, 2000);
  EXPECT_TRUE (d.month >= 1 && d.month <= 12);
  EXPECT_TRUE (d.day >= 1 && d.day <= 31);
  EXPECT_TRUE (d.day_of_week >= 0 && d.day_of_week <= 6);
  EXPECT_TRUE (t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59);
  EXPECT_TRUE (t.second >= 0 && t.second <= 60 && t.hundredths >= 0 && t.hundredths <= 99);
  uint64_t a = ticks_ms ();
  EXPECT_GE (ticks_ms (), a);
}

}  // namespace
