// The telnet side of a line: bytes from the peer in, data and answers out;
// bytes for the peer escaped.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/line_telnet.h"

namespace {

// Feeds byte sequences to telnet_filter and compares the two strings it appends to: data for the
// program and reply for the peer. The filter keeps its place in a command, the last carriage
// return and the options already answered between calls, so each case starts with a new one and
// cut input must give the same result as whole input. ask_window has to come before the bytes that
// answer it. The sequences are built from numbers here, so NUL bytes survive.
std::string bytes (std::initializer_list<int> list)
{
  std::string s;
  for (int b : list)
    s.push_back (char (b));
  return s;
}

TEST (line_telnet, input_filter)
{
  // A refusal is sent once: 255 251 31 gets 255 254 31, and the repeat gets nothing, which keeps
  // two sides from answering each other forever. DO for options 1 and 3 is silent because the
  // greeting has already offered both. Inside a subnegotiation 255 255 is a data byte; 255 240
  // ends it.
  struct {
    const char *name;
    std::string in, data, reply;
  } cases[] = {
      {"plain text", "abc", "abc", ""},
      {"IAC IAC is 255", bytes ({'a', 255, 255, 'b'}), bytes ({'a', 255, 'b'}), ""},
      {"CR NUL is CR", bytes ({'a', 13, 0, 'b'}), bytes ({'a', 13, 'b'}), ""},
      {"CR LF is CR", bytes ({13, 10, 13, 10}), bytes ({13, 13}), ""},
      {"LF alone stays", bytes ({10, 'x'}), bytes ({10, 'x'}), ""},
      {"CR then IAC IAC", bytes ({13, 255, 255}), bytes ({13, 255}), ""},
      {"DO ECHO and DO SGA accepted silently", bytes ({255, 253, 1, 255, 253, 3, 'k'}), "k",
       ""},
      {"WILL NAWS refused once", bytes ({255, 251, 31, 'x', 255, 251, 31}), "x",
       bytes ({255, 254, 31})},
      {"DO TTYPE refused", bytes ({255, 253, 24}), "", bytes ({255, 252, 24})},
      {"binary accepted both ways", bytes ({255, 251, 0, 255, 253, 0, 200}), bytes ({200}),
       bytes ({255, 253, 0, 255, 251, 0})},
      {"subnegotiation skipped", bytes ({'a', 255, 250, 31, 0, 80, 255, 255, 0, 24, 255, 240, 'b'}),
       "ab", ""},
      {"NOP and GA dropped", bytes ({255, 241, 'a', 255, 249}), "a", ""},
  };
  for (auto &c : cases) {
    telnet_filter f;
    std::string data, reply;
    f.take (reinterpret_cast<const uint8_t *> (c.in.data ()), int (c.in.size ()), data, reply);
    EXPECT_EQ (data, c.data) << c.name;
    EXPECT_EQ (reply, c.reply) << c.name;
  }
}

TEST (line_telnet, sequences_split_across_reads)
{
  // Nine bytes give ten cuts, with an empty read at either end. Cut 3 parts the command from its
  // option, cut 5 parts CR from the NUL to be dropped, and cut 7 parts the doubled 255.
  std::string in = bytes ({'a', 255, 251, 31, 13, 0, 255, 255, 'z'});
  for (size_t cut = 0; cut <= in.size (); cut++) {
    telnet_filter f;
    std::string data, reply;
    f.take (reinterpret_cast<const uint8_t *> (in.data ()), int (cut), data, reply);
    f.take (reinterpret_cast<const uint8_t *> (in.data ()) + cut, int (in.size () - cut), data,
            reply);
    EXPECT_EQ (data, bytes ({'a', 13, 255, 'z'})) << "cut at " << cut;
    EXPECT_EQ (reply, bytes ({255, 254, 31})) << "cut at " << cut;
  }
}

// The client's window (NAWS): taken only once the line asked for it, with
// 255 doubled in the sizes; anything else in the subnegotiation is no size.
// Every case is also cut in two reads at every byte.
TEST (line_telnet, window_size_by_naws)
{
  const std::string naws_do = bytes ({255, 253, 31});
  // Wraps a body as a window size report. The body goes in as it is, so a row must double a 255
  // itself.
  auto sb = [] (std::initializer_list<int> body) {
    return bytes ({255, 250, 31}) + bytes (body) + bytes ({255, 240});
  };
  // Sizes are two bytes each, high byte first: 1, 4 is 256 + 4 = 260 columns. answered and the
  // size are separate: a refusal or a zero size counts as an answer with 0 by 0, while a report of
  // the wrong length is no answer. In the empty subnegotiation the 255 must not be taken for the
  // option, or the x after it would be swallowed.
  struct {
    const char *name;
    bool asked;
    std::string in, data, reply;
    bool answered;
    int cols, rows;
  } cases[] = {
      {"not asked: WILL refused, the size ignored",
       false, bytes ({255, 251, 31}) + sb ({0, 72, 0, 20}), "", bytes ({255, 254, 31}), false, 0, 0},
      {"asked: WILL taken without an answer, the size kept",
       true, "a" + bytes ({255, 251, 31}) + sb ({0, 72, 0, 20}) + "b", "ab", naws_do, true, 72, 20},
      {"255 doubled in a size", true, sb ({0, 255, 255, 0, 40}), "", naws_do, true, 255, 40},
      {"high bytes", true, sb ({1, 4, 0, 50}), "", naws_do, true, 260, 50},
      {"the last report counts", true, sb ({0, 72, 0, 20}) + sb ({0, 132, 0, 60}), "", naws_do,
       true, 132, 60},
      {"a zero: answered, no size", true, sb ({0, 0, 0, 24}), "", naws_do, true, 0, 0},
      {"refused", true, bytes ({255, 252, 31}), "", naws_do, true, 0, 0},
      {"too short", true, sb ({0, 72, 0}), "", naws_do, false, 0, 0},
      {"too long", true, sb ({0, 72, 0, 20, 0, 0, 0, 0, 0, 9}), "", naws_do, false, 0, 0},
      {"another option's subnegotiation", true,
       bytes ({255, 250, 24, 0, 72, 0, 20, 255, 240}), "", naws_do, false, 0, 0},
      {"a command inside is dropped", true, sb ({0, 72, 255, 241, 0, 20}), "", naws_do, true, 72,
       20},
      {"an empty subnegotiation", true, bytes ({255, 250, 255, 240, 'x'}), "x", naws_do, false, 0,
       0},
  };
  for (auto &c : cases) {
    for (size_t cut = 0; cut <= c.in.size (); cut++) {
      SCOPED_TRACE (std::string (c.name) + ", cut at " + std::to_string (cut));
      telnet_filter f;
      std::string data, reply;
      if (c.asked) {
        // The request goes into the same reply string as later answers, so each asked row expects
        // it there. The client's WILL then adds nothing, being the answer to this request.
        f.ask_window (reply);
        f.ask_window (reply);  // asked once only
      }
      const auto *in = reinterpret_cast<const uint8_t *> (c.in.data ());
      f.take (in, int (cut), data, reply);
      f.take (in + cut, int (c.in.size () - cut), data, reply);
      EXPECT_EQ (data, c.data);
      EXPECT_EQ (reply, c.reply);
      EXPECT_EQ (f.window ().asked, c.asked);
      EXPECT_EQ (f.window ().answered, c.answered);
      EXPECT_EQ (f.window ().cols, c.cols);
      EXPECT_EQ (f.window ().rows, c.rows);
    }
  }
}

TEST (line_telnet, output_doubles_iac)
{
  // Only 255 changes on the way out. CR and NUL pass as given, so the filter's handling of CR on
  // input has no counterpart here.
  std::string out;
  for (int b : {int ('a'), 255, 13, 0})
    telnet_escape (uint8_t (b), out);
  EXPECT_EQ (out, bytes ({'a', 255, 255, 13, 0}));
  // Offers options 1 and 3, echo and suppress go-ahead, as the server's side.
  EXPECT_EQ (telnet_greeting (), bytes ({255, 251, 1, 255, 251, 3}));
}

}  // namespace
