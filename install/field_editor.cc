// The installer's keyboard side: the text field editor and the single-key and
// Y/N answers, over the BIOS keyboard and the text screen.
#include "install/field_editor.h"

#include "platform/crt.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"

namespace {

constexpr int key_backspace = 8;
constexpr int key_enter = 13;

// An interrupted installer ends with this code: nothing more is written.
constexpr int interrupted_exit_code = 1;

char upper_letter (int ch)
{
  return (ch >= 'a' && ch <= 'z') ? static_cast<char> (ch - 'a' + 'A') : static_cast<char> (ch);
}

}  // namespace

int read_install_key ()
{
  // Without a keyboard no answer can come: end rather than wait for ever.
  if (console_hung_up () || !kbd_present ())
    halt (interrupted_exit_code);
  int code = kbd_read_key ();
  if (console_hung_up ())
    halt (interrupted_exit_code);
  if (code == 0)
    return extended_key + kbd_read_key ();
  return code;
}

bool read_yes_no ()
{
  for (;;) {
    int key = read_install_key ();
    if (key >= extended_key)
      continue;
    char ch = upper_letter (key);
    if (ch == 'Y')
      return true;
    if (ch == 'N')
      return false;
  }
}

std::string edit_field (const std::string &text, int max_len, bool upper, uint8_t attr,
                        bool after_one_key)
{
  int x0 = crt_where_x ();
  int y0 = crt_where_y ();
  std::string s = text;

  crt_text_attr (attr);
  crt_write (std::string (max_len, ' '));
  crt_goto_xy (x0, y0);
  crt_write (s + ' ');
  int len = static_cast<int> (s.size ());
  crt_goto_xy (len >= max_len ? x0 + len - 1 : x0 + len, y0);

  bool skip_enter = after_one_key && s.empty ();
  for (;;) {
    int key = read_install_key ();
    if (key == key_enter && skip_enter) {
      skip_enter = false;
      continue;
    }
    skip_enter = false;
    if (key == key_enter)
      break;
    if (key == key_backspace) {
      if (!s.empty ())
        s.pop_back ();
    } else if (key >= 32 && key <= 255) {
      if (static_cast<int> (s.size ()) < max_len)
        s += upper ? upper_letter (key) : static_cast<char> (key);
    }
    crt_goto_xy (x0, y0);
    crt_write (s + ' ');
    crt_goto_xy (x0 + static_cast<int> (s.size ()), y0);
  }
  return s;
}
