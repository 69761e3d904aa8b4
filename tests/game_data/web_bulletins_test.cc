// The standings page and JSON: escaping, code page 437, control bytes, empty
// tables, dates, and a JSON document valid for any bytes a name holds.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/bulletins.h"
#include "game/data/dates.h"
#include "game/data/html_bulletin.h"
#include "game/data/json_bulletin.h"
#include "game/data/standings_view.h"
#include "tests/game_data/data_fixture.h"

namespace {

// A strict JSON checker (RFC 8259): true when the whole text is one value,
// its strings valid UTF-8 with no raw control character.
class json_checker {
 public:
  explicit json_checker (const std::string &text) : s_ (text) {}
  bool valid ()
  {
    return value () && (space (), at_ == s_.size ());
  }

 private:
  const std::string &s_;
  std::size_t at_ = 0;

  int peek () const { return at_ < s_.size () ? static_cast<unsigned char> (s_[at_]) : -1; }
  void space ()
  {
    while (peek () == ' ' || peek () == '\n' || peek () == '\r' || peek () == '\t')
      ++at_;
  }
  bool literal (const char *word)
  {
    const std::string w = word;
    if (s_.compare (at_, w.size (), w) != 0)
      return false;
    at_ += w.size ();
    return true;
  }
  bool value ()
  {
    space ();
    switch (peek ()) {
    case '{': return members ('}', true);
    case '[': return members (']', false);
    case '"': return string ();
    case 't': return literal ("true");
    case 'f': return literal ("false");
    case 'n': return literal ("null");
    default: return number ();
    }
  }
  bool members (char close, bool object)
  {
    ++at_;
    space ();
    if (peek () == close)
      return ++at_, true;
    for (;;) {
      if (object) {
        space ();
        if (!string ())
          return false;
        space ();
        if (peek () != ':')
          return false;
        ++at_;
      }
      if (!value ())
        return false;
      space ();
      if (peek () == close)
        return ++at_, true;
      if (peek () != ',')
        return false;
      ++at_;
    }
  }
  bool number ()
  {
    const std::size_t start = at_;
    if (peek () == '-')
      ++at_;
    if (peek () == '0')
      ++at_;
    else if (peek () >= '1' && peek () <= '9')
      while (peek () >= '0' && peek () <= '9')
        ++at_;
    else
      return false;
    return at_ > start;
  }
  bool string ()
  {
    if (peek () != '"')
      return false;
    ++at_;
    for (;;) {
      const int c = peek ();
      if (c < 0x20)
        return false;  // the end, or a raw control character
      ++at_;
      if (c == '"')
        return true;
      if (c == '\\') {
        const int e = peek ();
        ++at_;
        if (e == 'u') {
          for (int i = 0; i < 4; ++i, ++at_)
            if (!std::isxdigit (peek ()))
              return false;
        } else if (std::string ("\"\\/bfnrt").find (static_cast<char> (e)) == std::string::npos) {
          return false;
        }
      } else if (c >= 0x80) {
        // UTF-8: a lead byte and its continuation bytes.
        const int more = c >= 0xf0 && c < 0xf5 ? 3 : c >= 0xe0 ? 2 : c >= 0xc2 && c < 0xe0 ? 1 : -1;
        if (more < 0 || c >= 0xf5)
          return false;
        for (int i = 0; i < more; ++i, ++at_)
          if ((peek () & 0xc0) != 0x80)
            return false;
      }
    }
  }
};

local_moment moment (int offset_minutes)
{
  return local_moment {dos_date {2027, 1, 3, 0}, dos_time {19, 5, 7, 0}, offset_minutes};
}

using web_bulletins_test = data_test;

TEST (html_text, escapes_markup_and_converts_code_page_437)
{
  const struct {
    std::string stored, html;
  } cases[] = {
    {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
    {"\"&'", "&quot;&amp;&#39;"},
    {"Bob & <b>", "Bob &amp; &lt;b&gt;"},
    {"\x01" "A\x1b[2J\x7f", ".A.[2J."},
    {"\xdb\xb0\x82t\xe1", "\u2588\u2591\u00e9t\u00df"},
    {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ (html_text (c.stored), c.html) << c.stored;
}

TEST (json_text, escapes_quotes_backslashes_and_control_bytes)
{
  const struct {
    std::string stored, json;
  } cases[] = {
    {"Bob", "\"Bob\""},
    {"a\"b\\c", "\"a\\\"b\\\\c\""},
    {std::string ("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
    {"\x7f\x82", "\"\x7f\u00e9\""},
    {"<script>", "\"<script>\""},
  };
  for (const auto &c : cases)
    EXPECT_EQ (json_text (c.stored), c.json) << c.stored;
}

TEST (iso_dates, stored_dates_and_mondays)
{
  const struct {
    const char *stored, *iso;
  } cases[] = {
    {"01-03-27", "2027-01-03"}, {"12-31-99", "1999-12-31"}, {"02-29-24", "2024-02-29"},
    {"02-29-23", ""},           {"13-01-20", ""},           {"10-10-9", ""},
    {"", ""},                   {"1x-10-92", ""},           {"10-10-92", "1992-10-10"},
  };
  for (const auto &c : cases)
    EXPECT_EQ (iso_date (c.stored), c.iso) << c.stored;
  // The weeks around today's, each from its Monday.
  const dos_date t = get_date ();
  const int16_t now = week_of_date (t.month, t.day, t.year);
  const std::string monday = iso_monday_of_week (now);
  ASSERT_EQ (monday.size (), 10u);
  const std::string mm_dd_yy = monday.substr (5, 2) + "-" + monday.substr (8, 2) + "-"
                               + monday.substr (2, 2);
  EXPECT_EQ (iso_date (mm_dd_yy), monday);
  const int y = std::stoi (monday.substr (0, 4)), m = std::stoi (monday.substr (5, 2)),
            d = std::stoi (monday.substr (8, 2));
  EXPECT_EQ (week_of_date (m, d, y), now);
  EXPECT_EQ (week_of_date (1, 4, 2027), static_cast<int16_t> (week_of_date (1, 3, 2027) + 1));
  EXPECT_EQ (iso_monday_of_week (static_cast<int16_t> (now + 1)) > monday, true);
}

TEST_F (web_bulletins_test, the_page_and_json_of_empty_tables)
{
  const standings s = standings_of ("", {}, {});
  const std::string html = html_bulletin (s);
  EXPECT_NE (html.find ("<!DOCTYPE html>"), std::string::npos);
  EXPECT_EQ (html.find ("<td"), std::string::npos);
  EXPECT_EQ (html.find ("<script"), std::string::npos);
  const std::string json = json_bulletin (s, moment (0));
  EXPECT_TRUE (json_checker (json).valid ()) << json;
  EXPECT_NE (json.find ("\"top\": []"), std::string::npos) << json;
  EXPECT_NE (json.find ("\"hall_of_fame\": []"), std::string::npos) << json;
  EXPECT_NE (json.find ("\"all_time\": {\"name\": \"\", \"money\": 0, \"date\": null}"),
             std::string::npos) << json;
}

TEST_F (web_bulletins_test, rows_in_order_with_the_bulletins_words)
{
  std::vector<player_record> table = {rec ("ACE", 1234567, 1, "05-06-93"),
                                      rec ("BEE", 500, 2, "10-10-92")};
  for (int i = 0; i < 12; ++i)
    table.push_back (rec ("P" + std::to_string (i), 1000 - i, 9, "12-21-26"));
  const std::vector<player_record> hof = {rec ("Game Began on: ", 0, 0, "10-10-92"),
                                          rec ("WIN", 77000, 3, "01-03-27")};
  const standings s = standings_of ("Night <Owl> BBS", table, hof);
  ASSERT_EQ (s.top.size (), 10u);
  EXPECT_EQ (s.top.back ().name, "P9");

  const std::string html = html_bulletin (s);
  for (const char *text : {"Rolvan SLOT Machine standings", "The all time top Slots score is:",
                           "Last weeks top Slots score was:", "This weeks top ten scores are:",
                           "All Time High Weekly Scores are:", "Night &lt;Owl&gt; BBS",
                           " with a score of", "1,234,567", "Game Began on: ", "77,000",
                           "#FFFF55", "#AAAAAA", "<meta name=\"generator\" content=\"Rolvan "})
    EXPECT_NE (html.find (text), std::string::npos) << text;
  std::size_t at = 0;
  for (int i = 0; i < 10; ++i) {
    at = html.find (">P" + std::to_string (i) + "<", at);
    ASSERT_NE (at, std::string::npos) << i;
  }
  EXPECT_EQ (html.find (">P10<"), std::string::npos);

  const std::string json = json_bulletin (s, moment (-330));
  EXPECT_TRUE (json_checker (json).valid ()) << json;
  for (const char *text : {"\"bbs\": \"Night <Owl> BBS\"", "\"week\": 9",
                           "\"updated\": \"2027-01-03T19:05:07-05:30\"",
                           "{\"place\": 1, \"name\": \"P0\", \"money\": 1000, \"date\": \"2026-12-21\"}",
                           "{\"place\": 10, \"name\": \"P9\"",
                           "\"all_time\": {\"name\": \"ACE\", \"money\": 1234567, \"date\": \"1993-05-06\"}",
                           "\"last_week\": {\"name\": \"BEE\", \"money\": 500, \"date\": \"1992-10-10\"}",
                           "\"hall_of_fame\": [\n    {\"date\": \"2027-01-03\", \"name\": \"WIN\", \"money\": 77000}\n  ]"})
    EXPECT_NE (json.find (text), std::string::npos) << text << "\n" << json;
  EXPECT_EQ (json.find ("\"place\": 11"), std::string::npos);
  EXPECT_NE (json_bulletin (s, moment (60)).find ("+01:00\""), std::string::npos);
}

// Every byte value in the stored names: the JSON stays valid, and the page
// holds no control character and no markup of a name.
TEST_F (web_bulletins_test, any_stored_bytes_in_names)
{
  std::vector<player_record> table = {rec ("A", 1), rec ("B", 1)};
  for (int first = 0; first < 256; first += 32) {
    std::string name;
    for (int b = first; b < first + 32; ++b)
      name += static_cast<char> (b);
    table.push_back (rec (name, 5, 0, name.substr (0, 8)));
  }
  std::vector<player_record> hof = {table[2], table[3]};
  const standings s = standings_of (table[4].name, table, hof);
  const std::string json = json_bulletin (s, moment (0));
  EXPECT_TRUE (json_checker (json).valid ()) << json;
  const std::string html = html_bulletin (s);
  for (char c : html)
    EXPECT_FALSE ((static_cast<unsigned char> (c) < 0x20 && c != '\n') || c == 0x7f);
  EXPECT_EQ (html.find ("<\\"), std::string::npos);
  EXPECT_EQ (html.find ("<=>"), std::string::npos);
  EXPECT_NE (html.find ("&lt;=&gt;"), std::string::npos);
}

TEST_F (web_bulletins_test, each_form_by_its_own_path)
{
  write_bytes ("rvhof.dat", encode_all ({rec ("Game Began on: ", 0, 0, "10-10-92")}));
  const std::vector<player_record> table = {rec ("ACE", 10), rec ("BEE", 5), rec ("CAT", 3)};
  const struct {
    bulletin_paths paths;
    std::vector<const char *> written;
  } cases[] = {
    {{"", "", "", ""}, {}},
    {{"", "b.asc", "b.htm", ""}, {"b.htm"}},
    {{"", "", "", "b.jsn"}, {"b.jsn"}},
    {{"b.ans", "", "b.htm", "b.jsn"}, {"b.ans", "b.htm", "b.jsn"}},
  };
  for (const auto &c : cases) {
    for (const char *n : {"b.ans", "b.asc", "b.htm", "b.jsn"})
      std::filesystem::remove (n);
    const std::vector<std::string> written = write_standings_bulletins (c.paths, "BBS", table);
    EXPECT_EQ (written, std::vector<std::string> (c.written.begin (), c.written.end ()));
    std::vector<std::string> got;
    for (const char *n : {"b.ans", "b.asc", "b.htm", "b.jsn"})
      if (exists (n))
        got.push_back (n);
    EXPECT_EQ (got, std::vector<std::string> (c.written.begin (), c.written.end ()));
  }
  EXPECT_NE (read_bytes ("b.htm").find (">CAT<"), std::string::npos);
  EXPECT_NE (read_bytes ("b.jsn").find ("\"name\": \"CAT\""), std::string::npos);
}

// A page planted as a link out of the directory is named and left; the JSON
// beside it is written and the program goes on.
TEST_F (web_bulletins_test, a_refused_page_is_named_and_the_rest_written)
{
  test_support::temp_dir outside ("outside", test_support::temp_dir::cwd::stay);
  const std::string target = outside.path () + "/page";
  write_bytes (target, "someone else's");
  std::filesystem::create_symlink (target, "b.htm");
  const std::vector<player_record> table = {rec ("ACE", 10), rec ("BEE", 5), rec ("CAT", 3)};
  testing::internal::CaptureStderr ();
  const std::vector<std::string> written =
    write_standings_bulletins ({"", "", "b.htm", "b.jsn"}, "BBS", table);
  const std::string err = testing::internal::GetCapturedStderr ();
  EXPECT_EQ (written, std::vector<std::string> {"b.jsn"});
  EXPECT_NE (err.find ("not written"), std::string::npos) << err;
  EXPECT_EQ (read_bytes (target), "someone else's");
  EXPECT_TRUE (std::filesystem::is_symlink ("b.htm"));
  EXPECT_NE (read_bytes ("b.jsn").find ("\"CAT\""), std::string::npos);
}

}  // namespace
