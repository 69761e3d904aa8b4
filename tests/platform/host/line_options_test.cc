// The text forms of a line setting, read once for every user; the door's
// choices for a caller's line: the UTF-8 form of code page 437,
// the output form for the caller's terminal, the socket check of a
// handed-over descriptor, and a line setting in place of ROLVAN_COM<n> with
// UTF-8 output on it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/host/line.h"
#include "platform/host/line_options.h"

namespace {

TEST (line_options, text_forms_of_a_setting)
{
  using k = line_kind;
  // One ",telnet" is cut from the end first, which is why "x,telnet,telnet" leaves the device
  // "x,telnet" and ",telnet" alone leaves no line but keeps the flag. The rest is matched in lower
  // case, and what fits no form is a device name. Descriptor numbers take up to nine digits, so
  // 1234567890 is a fault even though it fits an int.
  struct {
    std::string setting;
    line_kind kind;
    std::string device;
    long number;
    bool telnet;
    std::string fault;
  } cases[] = {
      {"/dev/ttyS0", k::device, "/dev/ttyS0", -1, false, ""},
      {"/dev/ttyS0,telnet", k::device, "/dev/ttyS0", -1, true, ""},
      {"bogus:1", k::device, "bogus:1", -1, false, ""},
      {"a,b", k::device, "a,b", -1, false, ""},
      {"x,telnet,telnet", k::device, "x,telnet", -1, true, ""},
      {"stdio", k::stdio, "", -1, false, ""},
      {"stdio,telnet", k::stdio, "", -1, true, ""},
      {"STDIO", k::device, "STDIO", -1, false, ""},
      {"fd:0", k::descriptor, "", 0, false, ""},
      {"fd:7,telnet", k::descriptor, "", 7, true, ""},
      {"fd:999999999", k::descriptor, "", 999999999, false, ""},
      {"fd:1234567890", k::descriptor, "", -1, false, "not a descriptor number"},
      {"fd:", k::descriptor, "", -1, false, "not a descriptor number"},
      {"fd:x", k::descriptor, "", -1, false, "not a descriptor number"},
      {"fd:-1", k::descriptor, "", -1, false, "not a descriptor number"},
      {"fd: 7", k::descriptor, "", -1, false, "not a descriptor number"},
      {"listen:0", k::listen, "", 0, false, ""},
      {"listen:65535,telnet", k::listen, "", 65535, true, ""},
      {"listen:65536", k::listen, "", 65536, false, "not a port number"},
      {"listen:", k::listen, "", -1, false, "not a port number"},
      {"listen:23x", k::listen, "", -1, false, "not a port number"},
      {"", k::none, "", -1, false, "no line given"},
      {",telnet", k::none, "", -1, true, "no line given"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE (c.setting);
    line_form form = line_parse_setting (c.setting);
    EXPECT_EQ (form.kind, c.kind);
    EXPECT_EQ (form.device, c.device);
    // With a fault the number means nothing and goes unchecked, so a user of line_form must look
    // at fault before number.
    if (c.fault.empty ()) {
      EXPECT_EQ (form.number, c.number);
    }
    EXPECT_EQ (form.telnet, c.telnet);
    EXPECT_EQ (form.fault, c.fault);
  }
}

std::string utf8_of (std::initializer_list<int> bytes)
{
  std::string out;
  for (int b : bytes)
    line_utf8_append (uint8_t (b), out);
  return out;
}

TEST (line_options, utf8_translation)
{
  // Bytes 7 to 10, 13 and 27 keep their control meaning, while others below 32, such as 11, become
  // their glyphs. Byte 12 turns into clear screen and cursor home. The zero row needs the counted
  // string constructor, since a plain literal would end at the NUL and expect nothing.
  struct {
    std::initializer_list<int> in;
    std::string out;
  } cases[] = {
      {{'A', 'z', ' ', '~'}, "Az ~"},
      {{7, 8, 9, 10, 13, 27}, "\a\b\t\n\r\x1b"},
      {{0}, std::string (1, '\0')},
      {{12}, "\x1b[2J\x1b[H"},
      {{1, 2, 3}, "☺☻♥"},
      {{11, 14, 15, 16, 24, 25, 26, 31}, "♂♫☼►↑↓→▼"},
      {{127}, "⌂"},
      {{128, 129, 155, 156, 171}, "Çü¢£½"},
      {{176, 177, 178, 219, 220, 221, 222, 223}, "░▒▓█▄▌▐▀"},
      {{196, 179, 218, 191, 192, 217, 205, 186, 201, 188}, "─│┌┐└┘═║╔╝"},
      {{224, 227, 228, 240, 241, 248, 250, 251, 254, 255}, "απΣ≡±°·√■\u00a0"},
  };
  for (auto &c : cases) {
    std::string in;
    for (int b : c.in)
      in += std::to_string (b) + " ";
    EXPECT_EQ (utf8_of (c.in), c.out) << in;
  }
}

TEST (line_options, every_byte_is_one_glyph_or_itself)
{
  // No byte is lost or gives an invalid sequence.
  for (int b = 0; b < 256; b++) {
    std::string out = utf8_of ({b});
    ASSERT_FALSE (out.empty ()) << b;
    // Byte 255 does not occur in valid UTF-8, so translated output holds nothing that telnet would
    // have to double.
    EXPECT_EQ (out.find ('\xff'), std::string::npos) << b;
    if (b >= 128) {
      EXPECT_GE (out.size (), 2u) << b;
    }
  }
}

TEST (line_options, output_form_for_the_terminal)
{
  // Doubling applies to the caller's bytes: 0c ff becomes 0c ff ff. The clear option keeps the
  // form feed and adds seven bytes after it, whereas UTF-8 drops the form feed. In the last row
  // all three flags are set, yet nothing is doubled, because ff has already become c2 a0.
  struct {
    const char *name;
    bool utf8, form_feed_clear, telnet;
    std::string in, out;
  } cases[] = {
      {"as it is", false, false, false, "\x0c\xc4\xff", "\x0c\xc4\xff"},
      {"telnet doubles 255", false, false, true, "\x0c\xff", "\x0c\xff\xff"},
      {"clear after form feed", false, true, false, "a\x0c\xc4",
       "a\x0c\x1b[2J\x1b[H\xc4"},
      {"clear after form feed on telnet", false, true, true, "\x0c\xff",
       "\x0c\x1b[2J\x1b[H\xff\xff"},
      {"UTF-8 clears in place of the form feed", true, true, true, "\x0c\xc4\xff",
       "\x1b[2J\x1b[H─\u00a0"},
  };
  const int n = 9;
  for (auto &c : cases) {
    line_set_utf8 (n, c.utf8);
    line_set_form_feed_clear (n, c.form_feed_clear);
    std::string out;
    for (char b : c.in)
      line_output_append (n, uint8_t (b), c.telnet, out);
    EXPECT_EQ (out, c.out) << c.name;
  }
  line_set_utf8 (n, false);
  line_set_form_feed_clear (n, false);
}

TEST (line_options, handle_is_socket)
{
  int sv[2];
  ASSERT_EQ (socketpair (AF_UNIX, SOCK_STREAM, 0, sv), 0);
  int p[2];
  ASSERT_EQ (pipe (p), 0);
  int dgram[2];
  ASSERT_EQ (socketpair (AF_UNIX, SOCK_DGRAM, 0, dgram), 0);
  // Must come after the other descriptors are made: the system hands out the lowest free number,
  // so a later pipe or socket could take this one over and it would no longer be a closed
  // descriptor.
  int closed = dup (sv[1]);
  close (closed);
  // Only a stream socket counts. The datagram pair is refused like the pipe, and numbers that are
  // negative or not open give false.
  struct {
    long fd;
    bool socket;
  } cases[] = {
      {sv[0], true}, {p[0], false}, {0 + p[1], false}, {dgram[0], false},
      {closed, false}, {-1, false}, {99999999, false},
  };
  for (auto &c : cases)
    EXPECT_EQ (line_handle_is_socket (c.fd), c.socket) << c.fd;
  for (int fd : {sv[0], sv[1], p[0], p[1], dgram[0], dgram[1]})
    close (fd);
}

// Everything the peer receives within a deadline, until want is there.
std::string receive (int fd, const std::string &want)
{
  std::string got;
  // At most 500 rounds of 10 ms, about five seconds. The search covers all of got, so a want split
  // over two reads is still found; on timeout the partial text is returned and shows up in the
  // caller's comparison.
  for (int i = 0; i < 500 && got.find (want) == std::string::npos; i++) {
    // Written bytes may still be queued in the line, and this test has no other loop to push them
    // out.
    line_flush_all ();
    pollfd p {fd, POLLIN, 0};
    if (poll (&p, 1, 10) == 1) {
      char buf[256];
      ssize_t r = read (fd, buf, sizeof buf);
      if (r <= 0)
        break;
      got.append (buf, size_t (r));
    }
  }
  return got;
}

TEST (line_options, setting_takes_the_place_of_the_variable_and_utf8_applies)
{
  int sv[2];
  ASSERT_EQ (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  // The variable names a device that cannot open, so line_open succeeds below only if the setting
  // wins.
  setenv ("ROLVAN_COM8", "/nonexistent/device", 1);
  line_set_setting (8, "fd:" + std::to_string (sv[0]) + ",telnet");
  std::string s;
  ASSERT_TRUE (line_setting (8, s));
  EXPECT_EQ (s, "fd:" + std::to_string (sv[0]) + ",telnet");
  EXPECT_FALSE (line_setting (7, s));
  line_set_utf8 (8, true);
  ASSERT_TRUE (line_open (8));
  for (int b : {12, 0xc4, int ('x'), 0xdb, 0xff, 13, 10})
    line_write (8, uint8_t (b));
  EXPECT_EQ (receive (sv[1], "\r\n"), "\x1b[2J\x1b[H─x█\u00a0\r\n");
  // The telnet filter still takes the peer's negotiation away.
  const char in[] = "\xff\xfd\x01k";
  // Four bytes, not sizeof in, which would also send the literal's closing NUL. They are the
  // telnet command DO ECHO followed by the one data byte k.
  ASSERT_EQ (write (sv[1], in, 4), 4);
  int c = -1;
  // A negative result means nothing has come yet. The first byte read must be k; any of the three
  // command bytes getting through would end the loop early with a wrong value.
  for (int i = 0; i < 500 && c < 0; i++) {
    c = line_read (8);
    if (c < 0)
      usleep (2000);
  }
  EXPECT_EQ (c, 'k');
  unsetenv ("ROLVAN_COM8");
  close (sv[1]);
}

}  // namespace
