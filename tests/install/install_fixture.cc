// The installer tests' temporary directory and screen readers.
#include "tests/install/install_fixture.h"

#include <filesystem>

#include "install/settings.h"
#include "platform/crt.h"
#include "platform/keyboard.h"

void install_test::SetUp ()
{
  inst = install_settings ();
  // A death test's keys stay behind in this process: drop them.
  while (kbd_key_pressed ())
    kbd_read_key ();
  crt_window (1, 1, crt_columns, 25);
  crt_text_attr (0x07);
  crt_clr_scr ();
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

bool install_test::file_there (const std::string &path)
{
  return std::filesystem::exists (path);
}
