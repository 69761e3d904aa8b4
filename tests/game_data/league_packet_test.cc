// The league's packets: both kinds written and read back with every byte of
// their texts, the reader's refusals (a changed byte, another key, a cut or
// oversized file, each malformed line of a correctly signed packet), and
// the names of the packets' files.
#include "game/data/league_packet.h"

#include <gtest/gtest.h>

#include "game/data/league_hmac.h"

namespace {

// Tests that alter a packet sign it again with this key; otherwise the reader would stop at the
// HMAC and not reach the fault under test.
const std::string secret = "s3cret key";

// Texts that must come back byte for byte.
const std::string hostile_name = "\x1b[2J%41 100% a\tb";
const std::string high_bytes = "\x80\xff\x7f\x01 Caf\xe9";

league_packet standings_packet ()
{
  league_packet p;
  p.kind = league_kind::standings;
  p.league = "Fido Slots";
  p.from = {21, 1, 101};
  p.bbs = high_bytes;
  p.week_of = "2027-01-04";
  p.sequence = 4294967295u;
  p.players = {
      {1, "ALICE", 2147483647, "01-04-27", {21, 1, 101}, ""},
      {2, hostile_name, -2147483647 - 1, "12-31-99", {21, 1, 101}, ""},
      {3, "%", 0, "02-29-24", {21, 1, 101}, ""},
      {4, std::string (35, 'N'), 5, "01-05-27", {21, 1, 101}, ""},
  };
  return p;
}

// The league's 40 percent signs are each written as %25, 120 characters in all, and must still be
// read back: the cap of 40 counts the decoded bytes.
league_packet list_packet ()
{
  league_packet p;
  p.kind = league_kind::list;
  p.league = std::string (40, '%');
  p.from = {21, 1, 100};
  p.bbs = "";
  p.week_of = "2024-02-29";
  p.sequence = 1;
  // The remainder spreads the players over three boards, which a list may do and standings may
  // not: place 1 is at 21:1/101, place 2 at 21:1/102, place 3 at 21:1/100.
  for (int i = 1; i <= 10; ++i)
    p.players.push_back ({i, "P" + std::to_string (i), 1000 - i, "01-04-27", {21, 1, 100 + i % 3},
                          i % 2 ? high_bytes : std::string (70, 'b')});
  // Seventy spaces must come back without being trimmed or split into fields, and the last board
  // has both its texts empty.
  p.boards = {{{21, 1, 100}, "The Hub", "P1", 999},
              {{21, 1, 101}, std::string (70, ' '), hostile_name, -5},
              {{2, 5020, 1042}, "", "", 0}};
  return p;
}

// A field added to the packet, its players or its boards has to be added here too, or its loss
// between writer and reader goes unnoticed.
void expect_same (const league_packet &a, const league_packet &b)
{
  EXPECT_EQ (a.kind, b.kind);
  EXPECT_EQ (a.league, b.league);
  EXPECT_EQ (a.from, b.from);
  EXPECT_EQ (a.bbs, b.bbs);
  EXPECT_EQ (a.week_of, b.week_of);
  EXPECT_EQ (a.sequence, b.sequence);
  // Asserted, because the loop indexes both vectors by the length of the first.
  ASSERT_EQ (a.players.size (), b.players.size ());
  for (std::size_t i = 0; i < a.players.size (); ++i) {
    SCOPED_TRACE (i);
    EXPECT_EQ (a.players[i].place, b.players[i].place);
    EXPECT_EQ (a.players[i].name, b.players[i].name);
    EXPECT_EQ (a.players[i].money, b.players[i].money);
    EXPECT_EQ (a.players[i].date, b.players[i].date);
    EXPECT_EQ (a.players[i].board, b.players[i].board);
    EXPECT_EQ (a.players[i].bbs, b.players[i].bbs);
  }
  ASSERT_EQ (a.boards.size (), b.boards.size ());
  for (std::size_t i = 0; i < a.boards.size (); ++i) {
    SCOPED_TRACE (i);
    EXPECT_EQ (a.boards[i].address, b.boards[i].address);
    EXPECT_EQ (a.boards[i].bbs, b.boards[i].bbs);
    EXPECT_EQ (a.boards[i].leader, b.boards[i].leader);
    EXPECT_EQ (a.boards[i].money, b.boards[i].money);
  }
}

TEST (league_packet, both_kinds_come_back_byte_for_byte)
{
  for (const league_packet &p : {standings_packet (), list_packet ()}) {
    const std::string bytes = league_packet_text (p, secret);
    // One field per line, printable ASCII without a space inside a field.
    for (char c : bytes)
      EXPECT_TRUE (c == '\n' || (c >= 0x20 && c < 0x7f)) << int (c);
    // With a null key the HMAC is not compared, yet the packet must be the same. The cast gives
    // both elements of the braced list one type, which a bare nullptr would not.
    for (const std::string *key : {&secret, static_cast<const std::string *> (nullptr)}) {
      league_read_result r = read_league_packet (bytes, key);
      ASSERT_TRUE (r.packet) << r.why;
      EXPECT_EQ (r.why, "");
      expect_same (*r.packet, p);
    }
  }
}

// The exact bytes are set down here, because a round trip would still pass if writer and reader
// changed together.
TEST (league_packet, the_format_as_written)
{
  league_packet p = standings_packet ();
  p.bbs = "Joe's BBS";
  p.players.resize (2);
  // The percent sign is itself escaped: the name's %41 goes out as %2541 and reads back as those
  // three characters, not as the letter A. An empty BBS name is written as a lone %, so the line
  // keeps its number of fields.
  const std::string content = "ROLVAN-LEAGUE 1\n"
                              "kind standings\n"
                              "league Fido%20Slots\n"
                              "from 21:1/101\n"
                              "bbs Joe's%20BBS\n"
                              "week_of 2027-01-04\n"
                              "sequence 4294967295\n"
                              "player 1 2147483647 01-04-27 21:1/101 ALICE %\n"
                              "player 2 -2147483648 12-31-99 21:1/101 %1B[2J%2541%20100%25%20a%09b %\n";
  EXPECT_EQ (league_packet_text (p, secret), content + "hmac " + league_hmac_hex (secret, content) + "\n");
  // RFC 4231's first case: a key of 20 bytes 0x0b and "Hi There".
  EXPECT_EQ (league_hmac_hex (std::string (20, '\x0b'), "Hi There"),
             "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  // A key longer than a block is hashed first (RFC 4231's sixth case).
  EXPECT_EQ (league_hmac_hex (std::string (131, '\xaa'),
                              "Test Using Larger Than Block-Size Key - Hash Key First"),
             "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

// Content signed as the writer signs it.
std::string signed_bytes (const std::string &content)
{
  // The HMAC covers the content with its last newline. The line added is 70 bytes: five for the
  // word and its space, 64 hex digits and a newline; the tests below cut and pad by these lengths.
  return content + "hmac " + league_hmac_hex (secret, content) + "\n";
}

// The lines of a standings packet's content with one line replaced (a line
// of the head by its field's name, else appended).
std::string content_with (const std::string &field, const std::string &line)
{
  const std::string bytes = league_packet_text (standings_packet (), secret);
  std::string content = bytes.substr (0, bytes.rfind ("hmac "));
  // The newline in front ties the match to the start of a line, so the same word inside another
  // line's text is not taken. The position found is that newline, hence the later steps add one to
  // it.
  const std::size_t at = content.find ("\n" + field + " ");
  if (field.empty () || at == std::string::npos)
    return content + line + (line.empty () && field.empty () ? "" : "\n");
  const std::size_t end = content.find ('\n', at + 1);
  return content.substr (0, at + 1) + line + (line.empty () ? "" : "\n") + content.substr (end + 1);
}

// The content is signed after it is altered, so the HMAC holds and the refusal must come from the
// lines. A fault in one line carries its number; a missing field, a player of another board or
// boards in standings concern the whole packet and carry none.
TEST (league_packet, malformed_lines_of_a_signed_packet_are_refused)
{
  const std::string ok_player = "player 5 1 01-04-27 21:1/101 X %";
  struct {
    std::string field;  // the head field replaced, or empty: a line appended
    std::string line;
    std::string why;
  } cases[] = {
      {"kind", "", "no kind"},
      {"league", "", "no league"},
      {"from", "", "no from"},
      {"bbs", "", "no bbs"},
      {"week_of", "", "no week_of"},
      {"sequence", "", "no sequence"},
      {"", "league x", "line 12: repeated league"},
      {"", "sequence 5", "line 12: repeated sequence"},
      {"", "hmac 00", "line 12: unknown line"},
      {"", "players 1", "line 12: unknown line"},
      {"", " ", "line 12: unknown line"},
      {"", "\n", "line 12: unknown line"},
      {"kind", "kind lists", "line 2: unknown kind"},
      {"kind", "kind standings x", "line 2: bad kind"},
      {"kind", "kind  standings", "line 2: bad kind"},
      {"league", "league " + std::string (41, 'x'), "line 3: bad league"},
      {"league", "league %4", "line 3: bad league"},
      {"league", "league %G0", "line 3: bad league"},
      {"league", "league a\x80", "line 3: bad league"},
      {"league", "league a\x7f", "line 3: bad league"},
      {"league", "league a\tb", "line 3: bad league"},
      {"league", "league ", "line 3: bad league"},
      {"from", "from 21:1/101.1", "line 4: bad address"},
      {"from", "from 0:1/101", "line 4: bad address"},
      {"bbs", "bbs " + std::string (71, 'b'), "line 5: bad bbs"},
      {"week_of", "week_of 2027-02-29", "line 6: bad date"},
      {"week_of", "week_of 2027-1-04", "line 6: bad date"},
      {"week_of", "week_of 0000-01-03", "line 6: bad date"},
      {"sequence", "sequence 0", "line 7: bad sequence"},
      {"sequence", "sequence 4294967296", "line 7: bad sequence"},
      {"sequence", "sequence 017", "line 7: bad sequence"},
      {"sequence", "sequence -1", "line 7: bad sequence"},
      {"sequence", "sequence +1", "line 7: bad sequence"},
      {"sequence", "sequence 5\r", "line 7: bad sequence"},
      {"", "player 0 1 01-04-27 21:1/101 X %", "line 12: bad place"},
      {"", "player 11 1 01-04-27 21:1/101 X %", "line 12: bad place"},
      {"", "player 5 2147483648 01-04-27 21:1/101 X %", "line 12: bad money"},
      {"", "player 5 -2147483649 01-04-27 21:1/101 X %", "line 12: bad money"},
      {"", "player 5 -0 01-04-27 21:1/101 X %", "line 12: bad money"},
      {"", "player 5 1 13-04-27 21:1/101 X %", "line 12: bad date"},
      {"", "player 5 1 02-29-27 21:1/101 X %", "line 12: bad date"},
      {"", "player 5 1 2027-01-04 21:1/101 X %", "line 12: bad date"},
      {"", "player 5 1 01-04-27 21:1 X %", "line 12: bad address"},
      {"", "player 5 1 01-04-27 21:1/101 " + std::string (36, 'n') + " %", "line 12: bad name"},
      {"", "player 5 1 01-04-27 21:1/101 X " + std::string (71, 'b'), "line 12: bad bbs"},
      {"", "player 5 1 01-04-27 21:1/101 X", "line 12: bad player"},
      {"", ok_player + " %", "line 12: bad player"},
      {"", ok_player + "\n" + ok_player + "\n" + ok_player + "\n" + ok_player + "\n" + ok_player + "\n"
               + ok_player + "\n" + ok_player,
       "line 18: more than 10 players"},
      {"", "player 5 1 01-04-27 21:1/102 X %", "a player of another board in standings"},
      {"", "board 21:1/101 5 B L", "boards in standings"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.field + " / " + c.line);
    league_read_result r = read_league_packet (signed_bytes (content_with (c.field, c.line)), &secret);
    EXPECT_FALSE (r.packet);
    EXPECT_EQ (r.why, c.why);
  }
}

// The case with an empty reason is a line the reader must accept, so the other board lines fail
// for their difference from it. The player line is well formed, but the list already holds ten.
TEST (league_packet, malformed_board_lines_of_a_signed_list_are_refused)
{
  const std::string bytes = league_packet_text (list_packet (), secret);
  const std::string content = bytes.substr (0, bytes.rfind ("hmac "));
  const int next = 21;  // the line after the list's last
  struct {
    std::string line;
    std::string why;
  } cases[] = {
      {"board 21:1/102 5 B L", ""},
      {"board 21:1/102 5 B", "bad board"},
      {"board 21:1/102 5 B L x", "bad board"},
      {"board 21:1 5 B L", "bad address"},
      {"board 21:1/102 5x B L", "bad money"},
      {"board 21:1/102 5 " + std::string (71, 'b') + " L", "bad bbs"},
      {"board 21:1/102 5 B " + std::string (36, 'n'), "bad name"},
      {"player 1 1 01-04-27 21:1/101 X %", "more than 10 players"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.line);
    league_read_result r = read_league_packet (signed_bytes (content + c.line + "\n"), &secret);
    EXPECT_EQ (r.why, c.why.empty () ? "" : "line " + std::to_string (next) + ": " + c.why);
    EXPECT_EQ (bool (r.packet), c.why.empty ());
  }
  // The list's three boards and 997 more are the most.
  std::string many = content;
  for (int i = 0; i < 997; ++i)
    many += "board 21:1/1 0 % %\n";
  EXPECT_TRUE (read_league_packet (signed_bytes (many), &secret).packet);
  EXPECT_EQ (read_league_packet (signed_bytes (many + "board 21:1/1 0 % %\n"), &secret).why,
             "line " + std::to_string (next + 997) + ": more than 1000 boards");
}

TEST (league_packet, anything_but_a_whole_packet_under_its_key_is_refused)
{
  const std::string good = league_packet_text (list_packet (), secret);
  ASSERT_TRUE (read_league_packet (good, &secret).packet);

  // A changed byte anywhere (a bit of it flipped) fails.
  for (std::size_t i = 0; i < good.size (); ++i)
    for (int bit : {0x01, 0x20, 0x80}) {
      std::string changed = good;
      // The three bits give different damage: a neighbouring character (1 for 0), the other case
      // of a letter (A for a, also among the HMAC's digits), and a byte outside ASCII.
      changed[i] = static_cast<char> (changed[i] ^ bit);
      league_read_result r = read_league_packet (changed, &secret);
      EXPECT_FALSE (r.packet) << i << " " << bit;
      EXPECT_FALSE (r.why.empty ());
    }
  // Cut anywhere, it fails.
  for (std::size_t n = 0; n < good.size (); ++n)
    EXPECT_FALSE (read_league_packet (good.substr (0, n), &secret).packet) << n;

  // The first line is 16 bytes with its newline, so substr (16) keeps what follows it. The mail
  // packet's bytes are given with their length, since a zero among them would end a C string. The
  // size is judged before the HMAC line: the oversized case has bytes after that line too, yet its
  // reason is the size.
  struct {
    const char *what;
    std::string bytes;
    std::string why;
  } cases[] = {
      {"another key", good, "wrong HMAC"},
      {"nothing", "", "not a league packet"},
      {"another format", "ROLVAN-LEAGUE 2\n" + good.substr (16), "not a league packet"},
      {"a mail packet", std::string ("\x02\x00\x65\x00", 4) + good, "not a league packet"},
      {"CR LF lines", "ROLVAN-LEAGUE 1\r\n" + good.substr (16), "not a league packet"},
      {"no hmac line", good.substr (0, good.rfind ("hmac ")), "no HMAC"},
      {"no end of the hmac line", good.substr (0, good.size () - 1), "no HMAC"},
      {"bytes after the hmac line", good + "x\n", "no HMAC"},
      {"the hmac in capitals", good.substr (0, good.size () - 65) + std::string (64, 'A') + "\n",
       "bad HMAC"},
      {"the hmac cut", good.substr (0, good.size () - 2) + "\n", "bad HMAC"},
      {"over 64 KB", good + std::string (league_packet_limit, 'x'), "over 64 KB"},
  };
  const std::string other = "another";
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    // Only the first case gets another key, so the rest cannot be refused for the key.
    league_read_result r = read_league_packet (c.bytes, c.why == "wrong HMAC" ? &other : &secret);
    EXPECT_FALSE (r.packet);
    EXPECT_EQ (r.why, c.why);
  }
  // Without a key (the door directory's own copies) the HMAC is not checked,
  // its form still is.
  std::string unsigned_copy = good.substr (0, good.size () - 65) + std::string (64, '0') + "\n";
  EXPECT_TRUE (read_league_packet (unsigned_copy, nullptr).packet);
  EXPECT_FALSE (read_league_packet (unsigned_copy, &secret).packet);
  // At the limit exactly a packet is still read.
  const std::string text = league_packet_text (standings_packet (), secret);
  const std::string content = text.substr (0, text.rfind ("hmac "));
  std::string padded = content;
  // Adding one byte at a time, the loop ends when the content and the 70-byte HMAC line together
  // are exactly the limit. The reason expected is then the first empty line, which shows that the
  // size was accepted.
  while (padded.size () + 70 < league_packet_limit)
    padded += "\n";
  EXPECT_EQ (read_league_packet (signed_bytes (padded), &secret).why, "line 12: unknown line");
}

// The eight hex digits are net, then node: 1 and 101 give 0001 and 0065, 5020 and 32767 give 139c
// and 7fff. Neither may pass 32767, so 80000065 and 00018000 are refused. The sequence is decimal,
// from 1 to 4294967295, without a sign or a leading zero.
TEST (league_file_names, written_and_read_exactly)
{
  EXPECT_EQ (league_file_name ({21, 1, 101}, 17, league_kind::standings), "00010065-17.rvl");
  EXPECT_EQ (league_file_name ({2, 5020, 32767}, 4294967295u, league_kind::list),
             "139c7fff-4294967295.rvs");
  // There is no zone here, since the name does not hold one. Hex digits are read in either case,
  // but the ending only in small letters.
  struct {
    const char *name;
    int net, node;
    uint32_t sequence;
    league_kind kind;
  } cases[] = {
      {"00010065-17.rvl", 1, 101, 17, league_kind::standings},
      {"00010064-1.rvs", 1, 100, 1, league_kind::list},
      {"139C7FFF-4294967295.rvs", 5020, 32767, 4294967295u, league_kind::list},
      {"139c7FfF-9.rvl", 5020, 32767, 9, league_kind::standings},
      {"00000000-1.rvl", 0, 0, 1, league_kind::standings},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.name);
    std::optional<league_file_name_parts> parts = parse_league_file_name (c.name);
    ASSERT_TRUE (parts);
    EXPECT_EQ (parts->net, c.net);
    EXPECT_EQ (parts->node, c.node);
    EXPECT_EQ (parts->sequence, c.sequence);
    EXPECT_EQ (parts->kind, c.kind);
  }
  // Anything else is no league file's name: other mail, a copy, a path.
  for (const char *name : {
      "00010065-0.rvl", "00010065-017.rvl", "00010065-4294967296.rvl", "00010065-+17.rvl",
      "00010065--17.rvl", "00010065-.rvl", "00010065-17.RVL", "00010065-17.Rvs", "00010065-17.pkt",
      "00010065-17.rvl.1", "00010065-17.rvlx", "0001065-17.rvl", "000100650-17.rvl",
      "0001006g-17.rvl", "80000065-17.rvl", "00018000-17.rvl", "00010065_17.rvl",
      "00010065-1 7.rvl", "../00010065-17.rvl", "00010065-17", "00010065.flo", ""})
    EXPECT_FALSE (parse_league_file_name (name)) << name;
}

}  // namespace
