// Dates and weeks as the data files hold them: the date as MM-DD-YY and the
// week number, counted in 16 bits from Monday 1 January of year 1.
#pragma once

#include <cstdint>
#include <string>

// A date as MM-DD-YY; today_string is this for the system date.
std::string date_string (int year, int month, int day);
std::string today_string ();
int16_t week_of_date (int month, int day, int year);
int16_t week_of_today ();
// True when week a comes after week b, counted in 16 bits with wrap-around.
bool week_is_later (int16_t a, int16_t b);

// A stored MM-DD-YY date as ISO 8601 (YYYY-MM-DD, years 69-99 of the 1900s,
// 00-68 of the 2000s); empty when the text is no such date.
std::string iso_date (const std::string &mm_dd_yy);
// The ISO 8601 date of the Monday a week number begins on, the week taken
// as the one nearest today among those its 16 bits stand for.
std::string iso_monday_of_week (int16_t week);
