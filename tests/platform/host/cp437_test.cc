// Code page 437 against Unicode: glyphs out, and the way back.
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/host/cp437.h"

namespace {

// Checks chosen codes against their Unicode values, then a full round trip for the upper half,
// which also shows those 128 glyphs to be distinct.
TEST (cp437_test, glyphs_and_the_way_back)
{
  struct {
    int code;
    uint32_t unicode;
  } cases[] = {
    {0, 0x20}, {1, 0x263a}, {'A', 'A'}, {127, 0x2302}, {0x80, 0xc7}, {0xb3, 0x2502},
    {0xc4, 0x2500}, {0xdb, 0x2588}, {0xe1, 0xdf}, {0xfe, 0x25a0}, {0xff, 0xa0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ (cp437_to_unicode (static_cast<uint8_t> (c.code)), c.unicode) << c.code;
    // Code 0 shows as 0x20, which belongs to code 32, so the way back is not asked of control
    // codes.
    if (c.code >= 32 && c.code != 127) {
      EXPECT_EQ (cp437_from_unicode (c.unicode), c.code) << c.code;
    }
  }
  for (int code = 128; code < 256; code++)
    EXPECT_EQ (cp437_from_unicode (cp437_to_unicode (static_cast<uint8_t> (code))), code);
  EXPECT_EQ (cp437_from_unicode (0x20ac), -1);
}

}  // namespace
