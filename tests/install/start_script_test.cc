// The start script: its bytes for given directories (quoting included), and
// writing it on Y with mode 0755 beside the control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "install/screen.h"
#include "install/settings.h"
#include "install/start_script.h"
#include "platform/crt.h"
#include "platform/installer_host.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "tests/install/install_fixture.h"

namespace {

struct quote_case {
  std::string text;
  std::string quoted;
};

class shell_quote_test : public ::testing::TestWithParam<quote_case> {};

TEST_P (shell_quote_test, single_quotes)
{
  EXPECT_EQ (shell_quote (GetParam ().text), GetParam ().quoted);
}

INSTANTIATE_TEST_SUITE_P (texts, shell_quote_test, ::testing::Values (
  quote_case {"", "''"},
  quote_case {"/srv/doors", "'/srv/doors'"},
  quote_case {"/srv/my doors", "'/srv/my doors'"},
  quote_case {"/srv/sam's", "'/srv/sam'\\''s'"},
  quote_case {"''", "''\\'''\\'''"},
  quote_case {"$(rm -rf ~)`x`\"\\", "'$(rm -rf ~)`x`\"\\'"}));

struct script_case {
  const char *name;
  std::string door_dir;
  std::string program_dir;
  std::string door;
  std::string node;
  std::string file;
  std::string text;
};

const script_case script_cases[] = {
  {"plain", "/srv/doors/rolvan", "/opt/rolvan/bin", "ROLVAN", "1", "rolvan.sh",
   "#!/bin/sh\ncd '/srv/doors/rolvan' || exit 1\nexec '/opt/rolvan/bin/rolvan' 1 \"$@\"\n"},
  {"space", "/srv/my doors", "/opt/my bin", "ROLVAN", "12", "rolvan.sh",
   "#!/bin/sh\ncd '/srv/my doors' || exit 1\nexec '/opt/my bin/rolvan' 12 \"$@\"\n"},
  {"single_quote", "/home/sam's/door", "/home/sam's/bin", "ROLVAN", "2", "rolvan.sh",
   "#!/bin/sh\ncd '/home/sam'\\''s/door' || exit 1\nexec '/home/sam'\\''s/bin/rolvan' 2 \"$@\"\n"},
  {"root", "/", "/", "ROLVAN", "1", "rolvan.sh",
   "#!/bin/sh\ncd '/' || exit 1\nexec '/rolvan' 1 \"$@\"\n"},
  {"other_door", "/srv/doors", "/srv/doors", "ABCDEF", "3", "abcdef.sh",
   "#!/bin/sh\ncd '/srv/doors' || exit 1\nexec '/srv/doors/abcdef' 3 \"$@\"\n"},
  {"node_quoted_when_not_plain", "/d", "/b", "ROLVAN", "1;X", "rolvan.sh",
   "#!/bin/sh\ncd '/d' || exit 1\nexec '/b/rolvan' '1;X' \"$@\"\n"},
};

void PrintTo (const script_case &c, std::ostream *os) { *os << c.name; }

class start_script_text_test : public ::testing::TestWithParam<script_case> {};

TEST_P (start_script_text_test, bytes)
{
  const script_case &c = GetParam ();
  inst = install_settings ();
  inst.door_name = c.door;
  inst.node = c.node;
  EXPECT_EQ (start_script_name (), c.file);
  EXPECT_EQ (start_script_text (c.door_dir, c.program_dir), c.text);
}

INSTANTIATE_TEST_SUITE_P (dirs, start_script_text_test, ::testing::ValuesIn (script_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

class start_script_test : public install_test {
 protected:
  void SetUp () override
  {
    install_test::SetUp ();
    // The installer stands in bin/ of the temporary directory.
    std::filesystem::create_directory ("bin");
    put_file ("bin/rolvan-install", "");
    program_ = dir_.path ("bin/rolvan-install");
    const char *argv[] = {program_.c_str (), nullptr};
    set_params_for_test (1, argv);
    inst.door_name = "ROLVAN";
    inst.node = "1";
    draw_install_screen ();
  }

  std::string program_;
};

TEST_F (start_script_test, y_writes_executable_script)
{
  kbd_push_for_test ("xY");
  write_sample_batch ();
  EXPECT_FALSE (kbd_key_pressed ());
  std::string door_dir = std::filesystem::canonical (dir_.path ()).string ();
  EXPECT_EQ (file_bytes ("rolvan.sh"),
             "#!/bin/sh\ncd '" + door_dir + "' || exit 1\nexec '" + door_dir +
             "/bin/rolvan' 1 \"$@\"\n");
  struct stat st;
  ASSERT_EQ (stat ("rolvan.sh", &st), 0);
  EXPECT_EQ (st.st_mode & 07777, 0755u);
}

TEST_F (start_script_test, n_writes_nothing)
{
  kbd_push_for_test ("N");
  write_sample_batch ();
  EXPECT_FALSE (file_there ("rolvan.sh"));
}

TEST_F (start_script_test, question_and_help)
{
  inst.door_name = "ABCDEF";
  inst.node = "3";
  kbd_push_for_test ("n");
  write_sample_batch ();
  std::string prompt = "ABCDEF3.CTL Has been saved, create a sample batch file now?";
  EXPECT_EQ (screen_text (13, 7, prompt.size ()), prompt);
  EXPECT_TRUE (screen_attr_is (13, 7, prompt.size (), attr_light_cyan_on_brown));
  std::string question = "Create sample batchfile (Y/N)?";
  EXPECT_EQ (screen_text (8, 8, 67), question + std::string (67 - question.size (), ' '));
  EXPECT_TRUE (screen_attr_is (8, 8, 67, attr_white_on_brown));
  std::string help = "You may now have a sample batch File created for this door.";
  EXPECT_EQ (screen_text (8, 14, 68), help + std::string (68 - help.size (), ' '));
  EXPECT_EQ (screen_text (8, 16, 68), "needs." + std::string (62, ' '));
  EXPECT_EQ (screen_text (6, 13, 69), std::string (69, ' '));
  EXPECT_EQ (screen_text (6, 21, 69), std::string (69, ' '));
  EXPECT_TRUE (screen_attr_is (6, 21, 69, attr_black_on_light_grey));
}

}  // namespace

namespace {

// The program's directory follows the name it was started by, symbolic links
// resolved; a bare name (found on the search path) falls back on the
// system's record of the running program.
TEST_F (install_test, program_directory_from_started_name)
{
  std::string door_dir = std::filesystem::canonical (dir_.path ()).string ();
  std::filesystem::create_directories ("opt/bin");
  std::filesystem::create_directories ("usr/bin");
  put_file ("opt/bin/rolvan-install", "");
  std::filesystem::create_symlink (door_dir + "/opt/bin/rolvan-install", "usr/bin/rolvan-install");

  struct { std::string argv0, dir; } cases[] = {
    {door_dir + "/opt/bin/rolvan-install", door_dir + "/opt/bin"},
    {"./opt/bin/rolvan-install", door_dir + "/opt/bin"},
    {"usr/bin/rolvan-install", door_dir + "/opt/bin"},
    {"rolvan-install",
     std::filesystem::canonical ("/proc/self/exe").parent_path ().string ()},
  };
  for (const auto &c : cases) {
    const char *argv[] = {c.argv0.c_str (), nullptr};
    set_params_for_test (1, argv);
    EXPECT_EQ (program_directory (), c.dir) << c.argv0;
  }
  EXPECT_EQ (current_directory (), door_dir);
}

}  // namespace
