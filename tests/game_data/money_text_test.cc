// Amounts of money as the screens, bulletins and listings write them.
#include "game/data/money_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST (money_text, groups_of_three_from_the_right)
{
  const struct {
    long n;
    const char *text;
  } cases[] = {
    {0, "0"}, {12, "12"}, {999, "999"}, {1000, "1,000"}, {100000, "100,000"},
    {250000, "250,000"}, {1234567, "1,234,567"}, {INT32_MAX, "2,147,483,647"},
    {-100, "-100"}, {-1000, "-1,000"}, {-1234567, "-1,234,567"},
  };
  for (const auto &c : cases)
    EXPECT_EQ (money_text (c.n), c.text) << c.n;
}

}  // namespace
