// The system log's records as the sysop's lines make them: the node's
// prefix, one record per line, errors and warnings at their priorities, and
// nothing before a node is named.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime.h"
#include "platform/system_log.h"

namespace {

// Filled by keep in the order the records arrive; the bool is true for a warning, false for an
// error.
std::vector<std::pair<bool, std::string>> sent;

void keep (bool warning, const std::string &record)
{
  sent.emplace_back (warning, record);
}

class system_log : public testing::Test {
protected:
  void SetUp () override
  {
    sent.clear ();
    set_system_log_sink (keep);
  }
  void TearDown () override
  {
    // The node's name outlives a test, so it is dropped here; otherwise
    // nothing_before_a_node_is_named would depend on the order the tests run in.
    system_log_forget_node ();
    set_system_log_sink (nullptr);
  }
};

struct record_case {
  const char *node;
  bool warning;
  const char *text;
  // Left empty when the text must give no record at all.
  std::vector<std::string> records;
};

// The edge cases: blank lines give no record and a leading blank is cut; an empty name shows as
// (none); the escape byte in "1\x1b[2J" becomes a dot; "123456789" is cut to its first eight
// characters; a text that already begins with "node 100: " does not get the prefix twice.
const record_case record_cases[] = {
  {"3", false, "ROLVAN3.CTL: No such file or directory", {"node 3: ROLVAN3.CTL: No such file or directory"}},
  {"100", true, "the control file is ROLVAN10.CTL", {"node 100: the control file is ROLVAN10.CTL"}},
  {"1", false, "Runtime error 2\nROLVAN1.CTL: No such file or directory",
   {"node 1: Runtime error 2", "node 1: ROLVAN1.CTL: No such file or directory"}},
  {"0", false, " Parameters were forgotten", {"node 0: Parameters were forgotten"}},
  {"2", false, "", {}},
  {"2", false, "\n   \n", {}},
  {"", false, "no node", {"node (none): no node"}},
  {"1\x1b[2J", true, "a", {"node 1.[2J: a"}},
  {"123456789", true, "a", {"node 12345678: a"}},
  {"100", true, "node 100: the control file is ROLVAN10.CTL", {"node 100: the control file is ROLVAN10.CTL"}},
};

TEST_F (system_log, records_of_a_named_node)
{
  for (const record_case &c : record_cases) {
    // SetUp runs once for the whole table, so each case must drop the records of the one before.
    sent.clear ();
    system_log_name_node (c.node);
    if (c.warning)
      system_log_warning (c.text);
    else
      system_log_error (c.text);
    std::vector<std::string> records;
    for (const auto &[warning, record] : sent) {
      // Checked per record, so a case without records is judged only by the comparison after the
      // loop.
      EXPECT_EQ (warning, c.warning) << record;
      records.push_back (record);
    }
    EXPECT_EQ (records, c.records) << c.text;
  }
}

TEST_F (system_log, nothing_before_a_node_is_named)
{
  system_log_error ("an error");
  write_standard_error ("an error");
  write_standard_warning ("a warning");
  EXPECT_TRUE (sent.empty ());
}

// The lines for the sysop on standard error are the ones that reach the
// system log, at their priorities.
TEST_F (system_log, standard_error_lines_reach_it)
{
  system_log_name_node ("4");
  write_standard_error ("ERROR: Invalid parameter");
  write_standard_warning ("ROLVAN4.CTL:7: TURNS twenty: not a number, read as 0");
  // Compared as a whole, so the order of the two records counts too.
  std::vector<std::pair<bool, std::string>> expected = {
    {false, "node 4: ERROR: Invalid parameter"},
    {true, "node 4: ROLVAN4.CTL:7: TURNS twenty: not a number, read as 0"},
  };
  EXPECT_EQ (sent, expected);
}

}  // namespace
