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
