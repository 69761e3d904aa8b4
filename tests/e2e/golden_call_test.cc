// One whole call, byte for byte: a DOOR.SYS caller on a pseudo-terminal plays
// bets and every command at the machine and the menu and quits, with the clock
// stopped so that the random generator's seed and every date are fixed. The
// bytes the caller received and the data files must equal the recorded ones
// in tests/e2e/golden/; ROLVAN_GOLDEN_RECORD=1 records them anew.
#include "tests/e2e/harness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace e2e {
namespace {

const char *const control =
  "SYSOPFIRST Dana\r\nSYSOPLAST Whitlock\r\nBBSNAME Rolvan Demo BBS\r\nBBSTYPE DOORSYS\r\n"
  "BBSPATH NODE1\\\r\nTURNS 20\r\nMONEY 500000\r\nANSBUL ROLVAN.ANS\r\nASCBUL ROLVAN.ASC\r\n";

const char *const drop =
  "COM1:\r\n19200\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\nmary smith\r\nSpringfield, IL\r\n"
  "217 555-0134\r\n217 555-0199\r\n\r\n30\r\n12\r\n12-21-26\r\n2700\r\n45\r\nGR\r\n25\r\nN\r\n"
  "1,2,3\r\n1\r\n12-31-99\r\n1\r\nY\r\n0\r\n0\r\n0\r\n999\r\n";

std::string golden_path (const std::string &name)
{
  return std::string (ROLVAN_SOURCE_DIR) + "/tests/e2e/golden/" + name;
}

std::string read_golden (const std::string &name)
{
  std::ifstream f (golden_path (name), std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf ();
  return s.str ();
}

void write_golden (const std::string &name, const std::string &bytes)
{
  std::ofstream (golden_path (name), std::ios::binary) << bytes;
}

// The first place where two byte strings differ, for the failure message.
std::string first_difference (const std::string &got, const std::string &want)
{
  std::size_t i = 0;
  while (i < got.size () && i < want.size () && got[i] == want[i])
    ++i;
  if (i == got.size () && i == want.size ())
    return "";
  auto around = [i] (const std::string &s) {
    std::size_t from = i < 40 ? 0 : i - 40;
    std::string part = s.substr (from, 80), shown;
    for (unsigned char c : part)
      shown += c >= 32 && c < 127 ? std::string (1, static_cast<char> (c))
                                  : "\\x" + std::string (1, "0123456789abcdef"[c >> 4]) +
                                      "0123456789abcdef"[c & 15];
    return shown;
  };
  return "sizes " + std::to_string (got.size ()) + " and " + std::to_string (want.size ()) +
         ", first difference at byte " + std::to_string (i) + "\n got:  " + around (got) +
         "\n want: " + around (want);
}

TEST (golden_call, a_whole_call_sends_the_recorded_bytes_and_writes_the_recorded_files)
{
  temp_dir_t dir;
  dir.copy_demo ();
  dir.write ("ROLVAN1.CTL", control);
  dir.write ("node1/door.sys", drop);
  launch_t how;
  how.args = {"1"};
  how.line = line_t::pty;
  how.console = console_t::named;
  how.faketime = "2026-12-22 10:00:00";
  how.env = {{"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
  program_t door (dir, how);

  // Each step: keys typed by the caller, then a text that the door sends
  // next (looked for in the bytes sent after the keys, so that the next keys
  // go only to the prompt that asks for them).
  struct step_t {
    const char *keys;
    const char *then;
  };
  const char *const bet = "(0=Quit): ";
  const char *const menu = "Please enter your selection";
  const step_t steps[] = {
    {"", "Press ENTER"},
    {"\r", menu},
    {"p", "to last you until next monday."},
    {"\r", bet},
    {"1000\r", bet},
    {"\r", bet},
    {"25000\r", bet},
    {"S\r", bet},
    {"S\r", bet},
    {"O\r", "Press ENTER"},
    {"\r", bet},
    {"R\r", bet},
    {"x\r", bet},
    {"7\r", bet},
    {"0\r", menu},
    {"t", "Press ENTER"},
    {"\r", menu},
    {"w", "Press ENTER"},
    {"\r", menu},
    {"o", "Press ENTER"},
    {"\r", menu},
    {"q", "View Top Scores for this week"},
    {"y", "View Weekly Top Winners"},
    {"y", "Press ENTER to return to"},
    {"\r", "we go!"},
  };
  for (const step_t &s : steps) {
    std::size_t before = door.caller_bytes ().size ();
    if (*s.keys)
      door.type (caller, s.keys);
    auto deadline = std::chrono::steady_clock::now () + std::chrono::seconds (10);
    while (door.caller_bytes ().find (s.then, before) == std::string::npos &&
           std::chrono::steady_clock::now () < deadline)
      std::this_thread::sleep_for (std::chrono::milliseconds (5));
    ASSERT_NE (door.caller_bytes ().find (s.then, before), std::string::npos)
      << "after \"" << s.keys << "\"\n" << door.dump (caller);
  }
  ASSERT_EQ (door.wait_exit (), exit_t::code (0));

  const std::pair<std::string, std::string> results[] = {
    {"call.bytes", door.caller_bytes ()},
    {"rvscore.dat", dir.read ("rvscore.dat").value_or ("(none)")},
    {"ROLVAN.ANS", dir.read ("ROLVAN.ANS").value_or ("(none)")},
    {"ROLVAN.ASC", dir.read ("ROLVAN.ASC").value_or ("(none)")},
  };
  if (std::getenv ("ROLVAN_GOLDEN_RECORD")) {
    for (const auto &[name, bytes] : results)
      write_golden (name, bytes);
    GTEST_SKIP () << "recorded in " << golden_path ("");
  }
  for (const auto &[name, bytes] : results)
    EXPECT_EQ (first_difference (bytes, read_golden (name)), "") << name;
}

}  // namespace
}  // namespace e2e
