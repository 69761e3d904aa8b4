// The terminal key decoder as a table: bytes in (fed whole, then byte by
// byte), BIOS codes out, with and without the Esc time-out.
#include <string>

#include <gtest/gtest.h>

#include "platform/key_decoder.h"

namespace {

std::string ext (int scan)
{
  return std::string (1, '\0') + static_cast<char> (scan);
}

struct decoder_case {
  const char *name;
  std::string bytes;
  std::string codes;      // after the bytes, before any time-out
  std::string after_timeout;  // what the time-out adds
};

const decoder_case cases[] = {
  {"letters", "ab1", "ab1", ""},
  {"enter", "\r", "\r", ""},
  {"line feed is enter", "\n", "\r", ""},
  {"backspace bs", "\b", "\b", ""},
  {"backspace del", "\x7f", "\b", ""},
  {"ctrl-a", "\x01", "\x01", ""},
  {"up csi", "\x1b[A", ext (72), ""},
  {"up ss3", "\x1bOA", ext (72), ""},
  {"down", "\x1b[B", ext (80), ""},
  {"right", "\x1b[C", ext (77), ""},
  {"left", "\x1bOD", ext (75), ""},
  {"home xterm", "\x1b[H", ext (71), ""},
  {"home vt", "\x1b[1~", ext (71), ""},
  {"home rxvt", "\x1b[7~", ext (71), ""},
  {"end xterm", "\x1bOF", ext (79), ""},
  {"end vt", "\x1b[4~", ext (79), ""},
  {"pgup", "\x1b[5~", ext (73), ""},
  {"pgdn", "\x1b[6~", ext (81), ""},
  {"ins", "\x1b[2~", ext (82), ""},
  {"del", "\x1b[3~", ext (83), ""},
  {"f1 xterm", "\x1bOP", ext (59), ""},
  {"f1 vt", "\x1b[11~", ext (59), ""},
  {"f1 linux", "\x1b[[A", ext (59), ""},
  {"f4 xterm", "\x1bOS", ext (62), ""},
  {"f5", "\x1b[15~", ext (63), ""},
  {"f5 linux", "\x1b[[E", ext (63), ""},
  {"f6", "\x1b[17~", ext (64), ""},
  {"f9", "\x1b[20~", ext (67), ""},
  {"f10", "\x1b[21~", ext (68), ""},
  {"alt q", "\x1bq", ext (16), ""},
  {"alt p", "\x1bP", ext (25), ""},
  {"alt a", "\x1b" "a", ext (30), ""},
  {"alt l", "\x1bl", ext (38), ""},
  {"alt z", "\x1bz", ext (44), ""},
  {"alt m", "\x1bM", ext (50), ""},
  {"alt h", "\x1bh", ext (35), ""},
  {"meta c", "\xe3" "x", ext (46) + "x", ""},
  {"meta q at the end", "\xf1", "", ext (16)},
  {"esc alone", "\x1b", "", "\x1b"},
  {"esc then digit", "\x1b" "1", "\x1b" "1", ""},
  {"esc esc", "\x1b\x1b", "\x1b", "\x1b"},
  {"esc o alone is alt o", "\x1bO", "", ext (24)},
  {"esc bracket alone", "\x1b[", "", "\x1b["},
  {"unknown sequence dropped", "\x1b[1;5Ax", "x", ""},
  {"unknown ss3 dropped", "\x1bOzx", "x", ""},
  {"partial sequence waits", "\x1b[1", "", "\x1b[1"},
  {"sequence broken by esc", "\x1b[1\x1b[A", "1" + ext (72), ""},
  {"linux bracket without a key", "\x1b[[xq", "xq", ""},
  {"esc before utf-8", "\x1b\xc3\xa9", "\x1b\x82", ""},
  {"keys in a row", "\x1b[Aa\x1b[B\r", ext (72) + "a" + ext (80) + "\r", ""},
  {"utf-8 e acute", "\xc3\xa9", "\x82", ""},
  {"utf-8 block", "\xe2\x96\x88", "\xdb", ""},
  {"utf-8 without a code", "\xe2\x82\xac" "a", "a", ""},
  {"utf-8 cut short is a meta key", "\xe2\x96", "", ext (48)},
};

TEST (key_decoder_test, bytes_to_bios_codes)
{
  for (const decoder_case &c : cases) {
    key_decoder whole;
    std::string got;
    whole.feed (c.bytes, got);
    EXPECT_EQ (got, c.codes) << c.name;
    std::string more;
    whole.expire (more);
    EXPECT_EQ (more, c.after_timeout) << c.name;
    EXPECT_FALSE (whole.pending ()) << c.name;

    key_decoder bytewise;
    std::string got_bytewise;
    for (char b : c.bytes)
      bytewise.feed (std::string (1, b), got_bytewise);
    EXPECT_EQ (got_bytewise, c.codes) << c.name << " byte by byte";
  }
}

}  // namespace
