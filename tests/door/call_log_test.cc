// The call log's lines: one line per event, whatever the texts in it hold.
#include "door/call_log.h"

#include <regex>
#include <string>
#include <vector>

#include "door/control_file.h"
#include "door/door_state.h"
#include "platform/dos_file.h"
#include "tests/door/door_test_support.h"

namespace {

using door_test::door_fixture;

class call_log_test : public door_fixture {
 protected:
  void SetUp () override
  {
    door_fixture::SetUp ();
    call_log_reset ();
    call_log_open ("node1.log");
  }

  // The lines of the log without their timestamps; every line must have one.
  static std::vector<std::string> logged ()
  {
    const std::regex stamp ("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  ");
    std::string bytes;
    EXPECT_EQ (dos_read_file_checked ("NODE1.LOG", bytes), 0);
    std::vector<std::string> out;
    for (std::size_t at = 0, end; (end = bytes.find ("\r\n", at)) != std::string::npos; at = end + 2) {
      std::string line = bytes.substr (at, end - at);
      EXPECT_TRUE (std::regex_search (line, stamp)) << line;
      out.push_back (line.size () > 21 ? line.substr (21) : line);
    }
    return out;
  }
};

TEST_F (call_log_test, line_ends_and_escapes_are_written_as_text)
{
  const struct {
    std::string text, logged;
  } cases[] = {
    { "EVIL\r\n2026-12-24 10:00:00  End: normal end", "EVIL\\r\\n2026-12-24 10:00:00  End: normal end" },
    { "\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\x07\\x1b[2J" },
    { "lone\rCR and lone\nLF", "lone\\rCR and lone\\nLF" },
    { "C:\\BBS\\NODE1\\DOOR.SYS", "C:\\BBS\\NODE1\\DOOR.SYS" },
  };
  std::vector<std::string> want;
  for (const auto &c : cases) {
    call_log_line (c.text);
    want.push_back (c.logged);
  }
  EXPECT_EQ (logged (), want);
}

TEST_F (call_log_test, a_name_with_a_line_end_gives_one_start_line)
{
  door_state.user_first_name = "EVIL\r\n2026-12-24";
  door_state.user_last_name = "FORGED";
  door_state.node = 1;
  door_state.bbs_type = bbs_doorsys;
  door_state.local_mode = true;
  call_log_start ();
  std::vector<std::string> lines = logged ();
  ASSERT_EQ (lines.size (), 1u);
  EXPECT_TRUE (lines[0].starts_with ("Start: EVIL\\r\\n2026-12-24 FORGED, node 1, ")) << lines[0];
}

}  // namespace
