// The file display: the extension chosen by the graphics level, the page
// prompt of plain files and its answers, the abort keys with the purge of
// pending output, and the missing-file message.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "door/door_state.h"
#include "door/show_file.h"
#include "platform/crt.h"
#include "platform/speaker.h"
#include "tests/support/fake_port.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string prompt = "Continue,Stop,Non-stop ? ";

class show_file_test : public ::testing::Test {
 protected:
  void SetUp () override
  {
    door_state_reset ();
    fake_port.reset ();
    door_state.local_mode = false;
    door_state.status_on = false;
    door_state.graphics = 3;
    delay_set_real (false);
    crt_set_mode (crt_mode_co80);
    crt_window (1, 1, 80, 24);
    crt_clr_scr ();
  }
  static void write_file (const std::string &name, const std::string &bytes)
  {
    test_support::write_file (name, bytes);
  }
  // n lines "line 1" ... "line n", each ended by CR LF.
  static std::string numbered_lines (int n)
  {
    std::string s;
    for (int i = 1; i <= n; ++i)
      s += "line " + std::to_string (i) + "\r\n";
    return s;
  }
  // What the caller received, colour sequences removed.
  static std::string sent_text () { return fake_port.sent_text (); }
  test_support::temp_dir dir_ {"show"};
};

TEST_F (show_file_test, extension_follows_the_graphics_level)
{
  const struct {
    int graphics;
    std::vector<std::string> files;
    const char *shown;  // nullptr: the missing-file message
  } cases[] = {
    {3, {"MENU.ANS", "MENU.ASC"}, "MENU.ANS"},
    {1, {"MENU.ANS", "MENU.ASC"}, nullptr},
    {2, {"MENU", "MENU.ASC", "MENU.ANS"}, "MENU.ASC"},
    {4, {"MENU.ANS", "MENU.MUS"}, "MENU.MUS"},
    {4, {"MENU.ANS"}, "MENU.ANS"},
    {3, {"MENU"}, "MENU"},
    {0, {"MENU", "MENU.ASC"}, "MENU"},
    {3, {"menu.ans"}, "menu.ans"},
    {3, {}, nullptr},
  };
  for (const auto &c : cases) {
    std::system ("rm -f ./*");
    for (const auto &f : c.files)
      write_file (f, "this is " + f + "\r\n");
    door_state.graphics = static_cast<uint8_t> (c.graphics);
    fake_port.sent.clear ();
    door_show_file ("MENU");
    std::string want = c.shown ? std::string ("this is ") + c.shown + "\r\n"
                               : "File MENU missing - please inform sysop\r\n";
    EXPECT_EQ (sent_text (), want) << c.graphics << " " << (c.shown ? c.shown : "none");
  }
}

TEST_F (show_file_test, a_name_with_an_extension_is_shown_as_it_is)
{
  write_file ("HELP.TXT", numbered_lines (30));
  write_file ("HELP.TXT.ANS", "wrong\r\n");
  door_state.pending_key = 'N';
  door_show_file ("HELP.TXT");
  EXPECT_EQ (sent_text (), numbered_lines (23) + prompt + std::string (26, '\b') +
                             numbered_lines (30).substr (numbered_lines (23).size ()));
}

TEST_F (show_file_test, page_prompt_answers)
{
  const std::string all = numbered_lines (30);
  const std::string first_page = numbered_lines (23);
  const std::string rest = all.substr (first_page.size ());
  const std::string asked = first_page + prompt + std::string (26, '\b');
  const struct {
    uint8_t key;
    std::string shown;
  } cases[] = {
    {'N', asked + rest},
    {'n', asked + rest},
    {' ', asked + rest},
    {'S', asked},
    {'s', asked},
  };
  write_file ("slotsh", all);
  for (const auto &c : cases) {
    door_state.graphics = 1;
    fake_port.sent.clear ();
    door_state.pending_key = c.key;
    door_show_file ("slotsh");
    EXPECT_EQ (sent_text (), c.shown) << c.key;
  }
}

TEST_F (show_file_test, ansi_and_plain_text_files_never_pause)
{
  const std::string all = numbered_lines (60);
  write_file ("slotsh.ANS", all);
  write_file ("slotsh.ASC", all);
  for (int graphics : {2, 3}) {
    door_state.graphics = static_cast<uint8_t> (graphics);
    fake_port.sent.clear ();
    door_show_file ("slotsh");
    EXPECT_EQ (sent_text (), all) << graphics;
  }
}

TEST_F (show_file_test, abort_keys_purge_pending_output)
{
  write_file ("slotsh.ANS", numbered_lines (10));
  const struct {
    const char *keys;
    bool aborted;
  } cases[] = {
    {"\x0b", true},
    {"\x03", true},
    {"\x13x", false},   // Ctrl-S pauses until the next key
    {"q", false},
  };
  for (const auto &c : cases) {
    fake_port.reset ();
    fake_port.incoming = c.keys;
    door_state.more_on = true;
    door_state.local_ansi = false;
    door_show_file ("slotsh");
    EXPECT_EQ (fake_port.purges, c.aborted ? 1 : 0) << int (c.keys[0]);
    EXPECT_EQ (sent_text (), c.aborted ? "\r\n" : numbered_lines (10)) << int (c.keys[0]);
    EXPECT_TRUE (door_state.more_on);
    EXPECT_FALSE (door_state.local_ansi);
  }
}

TEST_F (show_file_test, missing_file_names_the_base_name_and_restores_the_switches)
{
  door_state.more_on = true;
  door_state.local_ansi = false;
  door_show_file ("slotsh");
  EXPECT_EQ (sent_text (), "File slotsh missing - please inform sysop\r\n");
  EXPECT_TRUE (door_state.more_on);
  EXPECT_FALSE (door_state.local_ansi);
}

TEST_F (show_file_test, lines_ended_by_lf_alone_reach_the_caller_with_cr_lf)
{
  write_file ("slotsh.ANS", "one\ntwo\r\nthree\n\x1a" "after the end\n");
  door_show_file ("slotsh");
  EXPECT_EQ (sent_text (), "one\r\ntwo\r\nthree\r\n");
}

TEST_F (show_file_test, local_play_touches_no_port)
{
  door_state.local_mode = true;
  write_file ("slotsh.ANS", numbered_lines (3));
  door_show_file ("slotsh");
  EXPECT_EQ (fake_port.sent, "");
  EXPECT_EQ (fake_port.purges, 0);
  EXPECT_EQ (crt_char_at (1, 3), 'l');
}

}  // namespace
