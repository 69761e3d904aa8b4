// The date string and the week number of a date or of today, and the order
// of two week numbers across the wrap of their 16 bits.
#include "game/data/dates.h"

#include "platform/clock.h"

// MM-DD-YY of a date: month and day padded to two digits, the year's third
// and fourth digits.
std::string date_string (int year, int month, int day)
{
  auto two = [] (int n) {
    std::string s = std::to_string (n);
    return s.size () < 2 ? "0" + s : s;
  };
  std::string y = std::to_string (year);
  y = y.size () > 2 ? y.substr (2, 2) : std::string ();
  return two (month) + "-" + two (day) + "-" + y;
}

// Today's date as MM-DD-YY.
std::string today_string ()
{
  dos_date d = get_date ();
  return date_string (d.year, d.month, d.day);
}

// The week number of a date: the days since 1 January of year 1 (a Monday),
// divided into weeks from Monday to Sunday, kept in 16 bits.
int16_t week_of_date (int month, int day, int year)
{
  static const int correction[12] = {0, 1, -1, 0, 0, 1, 1, 2, 3, 3, 4, 4};
  int32_t y = year - 1;
  int32_t days = 365 * y + y / 4 - y / 100 + y / 400;
  if (month >= 1 && month <= 12)
    days += 30 * (month - 1) + correction[month - 1];
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month > 2 && leap)
    days += 1;
  days += day;
  return static_cast<int16_t> (static_cast<uint16_t> ((days - 1) / 7));
}

// The week number of today.
int16_t week_of_today ()
{
  dos_date d = get_date ();
  return week_of_date (d.month, d.day, d.year);
}

// Week a follows week b when the 16-bit distance from b to a is positive, so
// the order holds across the wrap of the stored week numbers.
bool week_is_later (int16_t a, int16_t b)
{
  return static_cast<int16_t> (static_cast<uint16_t> (a) - static_cast<uint16_t> (b)) > 0;
}

namespace {

// Days from 1 January 1970 of a date of the proleptic Gregorian calendar,
// and back.
int64_t days_from_civil (int64_t y, int m, int d)
{
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::string iso_of_days (int64_t z)
{
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int> (doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int> (mp < 10 ? mp + 3 : mp - 9);
  const int64_t y = yoe + era * 400 + (m <= 2);
  auto two = [] (int n) { return std::string (n < 10 ? "0" : "") + std::to_string (n); };
  return std::to_string (y) + "-" + two (m) + "-" + two (d);
}

}  // namespace

std::string iso_date (const std::string &mm_dd_yy)
{
  const std::string &s = mm_dd_yy;
  auto digits = [&s] (std::size_t at) {
    return s[at] >= '0' && s[at] <= '9' && s[at + 1] >= '0' && s[at + 1] <= '9'
             ? (s[at] - '0') * 10 + (s[at + 1] - '0')
             : -1;
  };
  if (s.size () != 8 || s[2] != '-' || s[5] != '-')
    return "";
  const int m = digits (0), d = digits (3), yy = digits (6);
  if (m < 1 || m > 12 || d < 1 || yy < 0)
    return "";
  const int y = yy >= 69 ? 1900 + yy : 2000 + yy;
  static const int month_days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > month_days[m - 1] || (m == 2 && d == 29 && !leap))
    return "";
  return iso_of_days (days_from_civil (y, m, d));
}

// Week n of the stored count begins 7n days after Monday 1 January of year
// 1; today's full week count says which of the weeks 65,536 apart is meant.
std::string iso_monday_of_week (int16_t week)
{
  const dos_date t = get_date ();
  const int64_t day_one = days_from_civil (1, 1, 1);
  const int64_t today_full_week = (days_from_civil (t.year, t.month, t.day) - day_one) / 7;
  const int16_t distance = static_cast<int16_t> (
    static_cast<uint16_t> (week) - static_cast<uint16_t> (today_full_week & 0xffff));
  return iso_of_days (day_one + (today_full_week + distance) * 7);
}
