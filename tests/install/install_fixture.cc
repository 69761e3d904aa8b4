// The installer tests' temporary directory and screen readers.
#include "tests/install/install_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "install/settings.h"
#include "platform/crt.h"
#include "platform/keyboard.h"

void install_test::SetUp ()
{
  old_dir_ = std::filesystem::current_path ().string ();
  char tmpl[] = "/tmp/rolvan-install-XXXXXX";
  ASSERT_NE (mkdtemp (tmpl), nullptr);
  dir_ = tmpl;
  std::filesystem::current_path (dir_);
  inst = install_settings ();
  // A death test's keys stay behind in this process: drop them.
  while (kbd_key_pressed ())
    kbd_read_key ();
  crt_window (1, 1, crt_columns, 25);
  crt_text_attr (0x07);
  crt_clr_scr ();
}

void install_test::TearDown ()
{
  std::filesystem::current_path (old_dir_);
  std::filesystem::remove_all (dir_);
}

std::string install_test::screen_text (int x, int y, int n)
{
  std::string s;
  for (int i = 0; i < n; i++)
    s += static_cast<char> (crt_char_at (x + i, y));
  return s;
}

bool install_test::screen_attr_is (int x, int y, int n, uint8_t attr)
{
  for (int i = 0; i < n; i++)
    if (crt_attr_at (x + i, y) != attr)
      return false;
  return true;
}

std::string install_test::file_bytes (const std::string &path)
{
  std::ifstream in (path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf ();
  return s.str ();
}

void install_test::put_file (const std::string &path, const std::string &bytes)
{
  std::ofstream out (path, std::ios::binary);
  out << bytes;
}

bool install_test::file_there (const std::string &path)
{
  return std::filesystem::exists (path);
}
