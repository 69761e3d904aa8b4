// The shared control-file vocabulary: the runtime reader's words, the BBS
// type rows and the rule by which each reader tells which key a line holds.
#include "platform/control_file_words.h"

#include <gtest/gtest.h>

namespace {

// Checks how a control-file line is taken apart: into upper-cased words, a value text that keeps
// its case, and a verdict on whether the line holds a given key. Most tests are tables that pair a
// line with its expected result, and a loop runs the rows through the function under test, so a
// new case is usually a new row. Between them, the BBS types are looked up by number and by word,
// also with values that have no row. The last test builds the message for a faulty line and checks
// what it shows.
TEST (config_line, words_value_text_and_word_count)
{
  struct line_case {
    const char *line;
    const char *word1, *word2, *word3, *value_text;
    int count;
  };
  // Only spaces separate words: "MAXTIME=60" and "QUIET\tx" each count as one word. A semicolon
  // anywhere empties the whole line, so "X;NODIRECT" has 0 words, not 1.
  const line_case cases[] = {
    { "SYSOPFIRST   Mary Ann  ", "SYSOPFIRST", "MARY", "ANN", "Mary Ann", 3 },
    { "  maxtime 60 minutes more", "MAXTIME", "60", "MINUTES", "60 minutes more", 3 },
    { "SYSOPFIRST ", "SYSOPFIRST", "", "", "", 1 },
    { "MAXTIME=60", "MAXTIME=60", "", "", "", 1 },
    { "QUIET\tx", "QUIET\tX", "", "", "", 1 },
    { ";NODIRECT", "", "", "", "", 0 },
    { " ;NODIRECT", "", "", "", "", 0 },
    { "X;NODIRECT", "", "", "", "", 0 },
    { ";", "", "", "", "", 0 },
    { "", "", "", "", "", 0 },
    { "     ", "", "", "", "", 0 },
    { "X", "X", "", "", "", 1 },
    { "BBSTYPE doorsys", "BBSTYPE", "DOORSYS", "", "doorsys", 2 },
  };
  for (const line_case &c : cases) {
    SCOPED_TRACE (std::string ("line '") + c.line + "'");
    // Rows with a count of 0 check the count alone; their empty strings are compared with nothing.
    if (c.count > 0) {
      EXPECT_EQ (config_word (c.line, 1), c.word1);
      EXPECT_EQ (config_word (c.line, 2), c.word2);
      EXPECT_EQ (config_word (c.line, 3), c.word3);
      EXPECT_EQ (config_value_text (c.line), c.value_text);
    }
    EXPECT_EQ (config_word_count (c.line), c.count);
  }
}

TEST (config_line, words_and_value_text_are_cut_to_80)
{
  // The limit applies to the word or value itself, not to the line: "K " does not use up any of
  // the 80.
  std::string long_word (100, 'a');
  EXPECT_EQ (config_word ("K " + long_word, 2), std::string (80, 'A'));
  EXPECT_EQ (config_value_text ("K " + long_word), std::string (80, 'a'));
}

TEST (bbs_names, display_and_drop_file_names)
{
  EXPECT_EQ (bbs_type_name (bbs_pcb14), "PCBoard 14");
  EXPECT_EQ (bbs_type_name (bbs_rbbs), "RBBS 16+");
  EXPECT_EQ (bbs_type_name (bbs_2am), "2am-bbs");
  // The second argument is written into the name as it is, with no limit to one digit: 12 gives
  // DORINFO12.DEF.
  EXPECT_EQ (bbs_drop_file_name (bbs_rbbs, 3), "DORINFO3.DEF");
  EXPECT_EQ (bbs_drop_file_name (bbs_rbbs, 12), "DORINFO12.DEF");
  EXPECT_EQ (bbs_drop_file_name (bbs_maint, 1), "n/a");
  EXPECT_EQ (bbs_drop_file_name (bbs_pcb12, 1), "PCBOARD.SYS");
  // A number without a row, such as 3 or 15, gives an empty string and is not an error.
  EXPECT_EQ (bbs_type_name (3), "");
  EXPECT_EQ (bbs_drop_file_name (3, 1), "");
  EXPECT_EQ (bbs_type_name (bbs_door32), "DOOR32");
  EXPECT_EQ (bbs_drop_file_name (bbs_door32, 1), "DOOR32.SYS");
  EXPECT_EQ (bbs_type_name (15), "");
}

TEST (bbs_names, words_and_digits)
{
  // The next line dereferences the result, so a null pointer has to stop the test here.
  ASSERT_NE (bbs_type_of_word ("QUICK"), nullptr);
  EXPECT_EQ (bbs_type_of_word ("QUICK")->type, bbs_rbbs);
  EXPECT_EQ (bbs_type_of_word ("DOOR32")->type, bbs_door32);
  // The match is exact in case, so text from a line must be upper-cased first, as config_word
  // does.
  EXPECT_EQ (bbs_type_of_word ("quick"), nullptr);
  EXPECT_EQ (bbs_type_of_word (""), nullptr);  // the maintenance type has no word
  EXPECT_EQ (bbs_type_of_word ("NONE"), nullptr);
  EXPECT_EQ (bbs_type_word (0), "DOOR32");
  EXPECT_EQ (bbs_type_word (2), "QUICK");
  EXPECT_EQ (bbs_type_word (9), "SPITFIRE");
  EXPECT_EQ (bbs_type_word (-1), "");
  EXPECT_EQ (bbs_type_word (10), "");
}

// Which key a line holds, in each reader's form.
TEST (key_rule, which_key_a_line_holds)
{
  struct rule_case {
    const char *line, *key;
    key_form form;
    bool holds;
  };
  // The word form ignores leading spaces and case but wants the whole first word. The column form
  // wants the exact key at the line's first character and lets "=" follow it. The alone form
  // allows nothing after the key but spaces.
  const rule_case cases[] = {
    { "MAXTIME 60", "MAXTIME", key_form::word, true },
    { "  maxtime 60", "MAXTIME", key_form::word, true },
    { "MAXTIME=60", "MAXTIME", key_form::word, false },
    { "MAXTIMES 60", "MAXTIME", key_form::word, false },
    { ";MAXTIME 60", "MAXTIME", key_form::word, false },
    { " ;MAXTIME 60", "MAXTIME", key_form::word, false },
    { "X;MAXTIME", "MAXTIME", key_form::word, false },
    { "   ", "MAXTIME", key_form::word, false },
    { "TURNS 20", "TURNS", key_form::column, true },
    { "TURNS", "TURNS", key_form::column, true },
    { "TURNS=20", "TURNS", key_form::column, true },
    { "turns 20", "TURNS", key_form::column, false },
    { " TURNS 20", "TURNS", key_form::column, false },
    { "TURN", "TURNS", key_form::column, false },
    { "MULTINODE", "MULTINODE", key_form::alone, true },
    { "MULTINODE   ", "MULTINODE", key_form::alone, true },
    { "MULTINODE ON", "MULTINODE", key_form::alone, false },
    { " MULTINODE", "MULTINODE", key_form::alone, false },
    { "multinode", "MULTINODE", key_form::alone, false },
    { "    ", "MULTINODE", key_form::alone, false },
  };
  for (const rule_case &c : cases)
    EXPECT_EQ (control_line_holds (c.line, c.key, c.form), c.holds)
        << "'" << c.line << "' " << c.key << " form " << static_cast<int> (c.form);
}

TEST (key_rule, column_value_after_one_separating_character)
{
  struct value_case {
    const char *line;
    std::size_t capacity;
    bool taken;
    const char *value;
  };
  // Exactly one character after the key is skipped, whatever it is, and the rest is cut to the
  // capacity: "TURNS 150" with capacity 2 gives "15". Trailing spaces belong to the value.
  const value_case cases[] = {
    { "TURNS 150", 2, true, "15" },
    { "TURNS=20 ", 9, true, "20 " },
    { "TURNS", 2, true, "" },
    { "TURNS ", 2, true, "" },
    { "turns 20", 2, false, "old" },
  };
  for (const value_case &c : cases) {
    // The starting value tells two cases apart: a bare key sets the value to empty, a line without
    // the key leaves it alone.
    std::string value = "old";
    EXPECT_EQ (control_column_value (c.line, "TURNS", c.capacity, value), c.taken) << c.line;
    EXPECT_EQ (value, c.value) << c.line;
  }
}

// A line's fault names the line, except a league secret, which no warning
// shows: LEAGUEKEY's and that of a key that may be it misspelt.
TEST (line_fault, names_the_line_but_never_a_secret)
{
  // Trailing spaces go and the escape character becomes a dot, so a line cannot send commands to
  // the terminal. After LEAGUEKEY a well-formed address such as 21:1/100 stays visible, but 21:1/x
  // is hidden with the rest, since it could be part of the secret.
  const struct {
    const char *line, *shown;
  } cases[] = {
    { "TURNS twenty  ", "TURNS twenty" },
    { "INACTIVTY 60\x1b[2J", "INACTIVTY 60.[2J" },
    { "LEAGUE Fido Slots", "LEAGUE Fido Slots" },
    { "LEAGUEHUB 21:1", "LEAGUEHUB 21:1" },
    { "LEAGUEKEY 21:1/100 topsecret", "LEAGUEKEY 21:1/100 (secret not shown)" },
    { "LEAGUEKEY topsecret", "LEAGUEKEY (secret not shown)" },
    { "LEAGUEKEY 21:1/x topsecret", "LEAGUEKEY (secret not shown)" },
    { "LEAGUEKEY 21:1/100", "LEAGUEKEY 21:1/100" },
    { "LEAGUEKY 21:1/100 topsecret", "LEAGUEKY 21:1/100 (secret not shown)" },
    { "leaguekey\ttopsecret", "leaguekey (secret not shown)" },
  };
  for (const auto &c : cases)
    EXPECT_EQ (control_line_fault ("ROLVAN1.CTL", 7, c.line, "why"),
               std::string ("ROLVAN1.CTL:7: ") + c.shown + ": why");
}

}  // namespace
