// The game's data records and dates: the 63-byte record's layout, dates and
// week numbers, the data files created when missing.
#include <gtest/gtest.h>

#include "game/data/dates.h"
#include "tests/game_data/data_fixture.h"

namespace {

// Days since 1 January of year 1 by an independent civil-calendar method.
long days_from_civil (long y, long m, long d)
{
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

int16_t reference_week (int y, int m, int d)
{
  long n = days_from_civil (y, m, d) - days_from_civil (1, 1, 1);
  return static_cast<int16_t> (static_cast<uint16_t> (n / 7));
}

struct date_case {
  int year, month, day;
};

TEST (week_of_date, known_values_and_week_boundaries)
{
  // The week is kept in 16 bits: 38389 is stored, read back as signed.
  EXPECT_EQ (static_cast<uint16_t> (week_of_date (10, 10, 1992)), 38389);
  // Sunday 11 and Monday 12 October 1992 lie in consecutive weeks; the week
  // runs from Monday 12 to Sunday 18.
  EXPECT_EQ (week_of_date (10, 12, 1992), week_of_date (10, 11, 1992) + 1);
  EXPECT_EQ (week_of_date (10, 12, 1992), week_of_date (10, 18, 1992));
  EXPECT_EQ (week_of_date (10, 19, 1992), week_of_date (10, 18, 1992) + 1);
  // 1 January of year 1 is a Monday, the first day of week 0.
  EXPECT_EQ (week_of_date (1, 1, 1), 0);
  EXPECT_EQ (week_of_date (1, 7, 1), 0);
  EXPECT_EQ (week_of_date (1, 8, 1), 1);
}

TEST (week_of_date, matches_the_civil_calendar)
{
  const date_case cases[] = {
      {2000, 2, 28}, {2000, 2, 29}, {2000, 3, 1},   {1900, 2, 28}, {1900, 3, 1},
      {1996, 2, 29}, {1996, 3, 4},  {1997, 3, 3},   {2024, 2, 29}, {2024, 3, 4},
      {2024, 12, 31}, {2025, 1, 6}, {2100, 3, 1},   {1992, 1, 1},  {2026, 12, 21},
      {1600, 3, 1},  {1700, 3, 1},  {1999, 12, 31}, {1993, 1, 4},  {1904, 12, 31},
  };
  for (const date_case &c : cases)
    EXPECT_EQ (week_of_date (c.month, c.day, c.year), reference_week (c.year, c.month, c.day))
        << c.year << "-" << c.month << "-" << c.day;
}

TEST (date_string, month_day_and_two_year_digits)
{
  struct {
    int year, month, day;
    const char *text;
  } cases[] = {
      {1992, 10, 10, "10-10-92"}, {2026, 1, 5, "01-05-26"}, {2000, 12, 31, "12-31-00"},
      {2009, 3, 9, "03-09-09"},   {1999, 11, 30, "11-30-99"},
  };
  for (const auto &c : cases)
    EXPECT_EQ (date_string (c.year, c.month, c.day), c.text);
  EXPECT_EQ (today_string ().size (), 8u);
}

TEST (player_record, layout_of_the_63_bytes)
{
  player_record r;
  r.week_number = static_cast<int16_t> (38389);  // stored as its low 16 bits
  r.date = "10-10-92";
  r.total_won = 70000;
  r.total_lost = -2;
  r.turns_left = 7;
  r.name = "JOHN SMITH";
  r.money = 123456789;
  std::string expected (63, '\0');
  expected.replace (0, 2, "\xf5\x95", 2);
  expected.replace (2, 9, "\x08" "10-10-92");
  expected.replace (13, 4, "\x70\x11\x01\x00", 4);
  expected.replace (17, 4, "\xfe\xff\xff\xff", 4);
  expected.replace (21, 2, "\x07\x00", 2);
  expected.replace (23, 11, "\x0a" "JOHN SMITH");
  expected.replace (59, 4, "\x15\xcd\x5b\x07", 4);
  EXPECT_EQ (encode_player (r), expected);

  player_record back = decode_player (expected);
  EXPECT_EQ (back.week_number, r.week_number);
  EXPECT_EQ (back.date, r.date);
  EXPECT_EQ (back.total_won, r.total_won);
  EXPECT_EQ (back.total_lost, r.total_lost);
  EXPECT_EQ (back.turns_left, r.turns_left);
  EXPECT_EQ (back.name, r.name);
  EXPECT_EQ (back.money, r.money);
}

TEST (player_record, name_is_cut_to_35_characters)
{
  player_record r;
  r.name = std::string (40, 'x');
  EXPECT_EQ (decode_player (encode_player (r)).name, std::string (35, 'x'));
}

using create_data_files_test = data_test;

TEST_F (create_data_files_test, empty_directory_gets_both_files)
{
  create_data_files ();
  EXPECT_EQ (read_bytes ("rvscore.dat"), encode_all (specials ()));
  player_record header = rec ("Game Began on: ", 0, 0, today_string ());
  EXPECT_EQ (read_bytes ("rvhof.dat"), encode_player (header));
}

TEST_F (create_data_files_test, existing_files_are_kept)
{
  write_bytes ("rvscore.dat", "abc");
  write_bytes ("RVHOF.DAT", "xyz");
  create_data_files ();
  EXPECT_EQ (read_bytes ("rvscore.dat"), "abc");
  EXPECT_EQ (read_bytes ("RVHOF.DAT"), "xyz");
  EXPECT_FALSE (exists ("rvhof.dat"));
}

TEST (week_is_later, sixteen_bit_distance)
{
  struct {
    int16_t a, b;
    bool later;
  } cases[] = {
      {1, 0, true},           {0, 1, false},         {5, 5, false},
      {-1, -2, true},         {-2, -1, false},       {0, -1, true},
      {-32768, 32767, true},  {32767, -32768, false},
      {-10000, 32000, true},  {32000, -10000, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ (week_is_later (c.a, c.b), c.later) << c.a << " after " << c.b;
  // 2026 lies in the second half of the 16-bit range: the stored weeks are
  // negative there and still follow each other.
  EXPECT_LT (week_of_date (12, 28, 2026), 0);
  EXPECT_TRUE (week_is_later (week_of_date (12, 28, 2026), week_of_date (12, 27, 2026)));
}

}  // namespace
