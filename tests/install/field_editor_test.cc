// The text field editor and the single-key answers: keys typed in, the text
// returned and what the field shows afterwards.
#include <gtest/gtest.h>

#include "install/field_editor.h"
#include "install/screen.h"
#include "platform/crt.h"
#include "platform/keyboard.h"
#include "tests/install/install_fixture.h"

namespace {

struct edit_case {
  const char *name;
  std::string start;
  int max_len;
  bool upper;
  std::string keys;    // ends with Enter
  std::string result;
  bool after_one_key = false;  // the field follows a one-key answer
};

const edit_case edit_cases[] = {
  {"upper_cases_letters", "", 6, true, "rolvan\r", "ROLVAN"},
  {"seventh_character_ignored", "", 6, true, "rolvanx\r", "ROLVAN"},
  {"upper_only_changes_a_to_z", "", 6, true, "a1-\x82z\r", "A1-\x82Z"},
  {"case_as_typed", "", 32, false, "John Smith\r", "John Smith"},
  {"backspace_on_empty_does_nothing", "", 6, false, "\b\bab\r", "ab"},
  {"backspace_after_maximum", "", 3, false, "abcd\bx\r", "abx"},
  {"start_text_kept_on_enter", "20", 2, false, "\r", "20"},
  {"start_text_edited", "20", 2, false, "\b\b5\r", "5"},
  {"start_longer_than_maximum_kept", "150", 2, false, "9\r", "150"},
  {"start_longer_than_maximum_shortened", "150", 2, false, "\b\r", "15"},
  {"extended_keys_ignored", "", 6, false, std::string ("a\0Hb\0\x3b", 6) + "\r", "ab"},
  {"control_codes_ignored", "", 6, false, "\x1b\t\x01x\n\r", "x"},
  {"code_255_typed", "", 6, false, "\xff\r", "\xff"},
  {"empty_enter", "", 6, true, "\r", ""},
  {"first_enter_after_one_key_ignored", "", 32, false, "\rJohn\r", "John", true},
  {"second_enter_after_one_key_leaves_empty", "", 32, false, "\r\r", "", true},
  {"enter_after_a_typed_key_ends", "", 32, false, "J\r", "J", true},
  {"later_enter_after_backspace_ends", "", 32, false, "J\b\r", "", true},
  {"pre_filled_takes_enter_after_one_key", "Mary", 32, false, "\r", "Mary", true},
};

class edit_field_test : public install_test,
                        public ::testing::WithParamInterface<edit_case> {};

TEST_P (edit_field_test, returns_text_and_shows_it)
{
  const edit_case &c = GetParam ();
  crt_goto_xy (19, 8);
  crt_text_attr (attr_white_on_brown);
  kbd_push_for_test (c.keys);
  EXPECT_EQ (edit_field (c.start, c.max_len, c.upper, attr_yellow_on_brown, c.after_one_key),
             c.result);
  EXPECT_FALSE (kbd_key_pressed ());

  // The field shows the text, then spaces to the end of the field (and one
  // after a full field), all yellow on brown; the cursor stands after the text.
  int width = std::max (c.max_len, static_cast<int> (c.result.size ()) + 1);
  std::string shown = c.result + std::string (width - c.result.size (), ' ');
  EXPECT_EQ (screen_text (19, 8, width), shown);
  EXPECT_TRUE (screen_attr_is (19, 8, width, attr_yellow_on_brown));
  EXPECT_EQ (crt_get_text_attr (), attr_yellow_on_brown);
  // Enter alone leaves the cursor where the field put it: on the last
  // character of a full field, else after the text.
  int len = static_cast<int> (c.result.size ());
  bool enter_only = c.keys == "\r";
  EXPECT_EQ (crt_where_x (), 19 + (enter_only && len >= c.max_len ? len - 1 : len));
  EXPECT_EQ (crt_where_y (), 8);
}

// Cases show by name in failure messages.
void PrintTo (const edit_case &c, std::ostream *os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P (keys, edit_field_test, ::testing::ValuesIn (edit_cases),
                          [] (const auto &info) { return std::string (info.param.name); });

struct yes_no_case {
  std::string keys;
  bool yes;
};

class yes_no_test : public install_test,
                    public ::testing::WithParamInterface<yes_no_case> {};

TEST_P (yes_no_test, takes_first_y_or_n_without_echo)
{
  crt_goto_xy (30, 8);
  kbd_push_for_test (GetParam ().keys);
  EXPECT_EQ (read_yes_no (), GetParam ().yes);
  EXPECT_FALSE (kbd_key_pressed ());
  EXPECT_EQ (screen_text (30, 8, 6), "      ");
  EXPECT_EQ (crt_where_x (), 30);
}

INSTANTIATE_TEST_SUITE_P (keys, yes_no_test, ::testing::Values (
  yes_no_case {"Y", true},
  yes_no_case {"n", false},
  yes_no_case {"xq1\ry", true},
  yes_no_case {std::string ("\0\x15", 2) + "n", false},   // Alt+Y is not Y
  yes_no_case {std::string ("\0\x31", 2) + "Y", true}));  // Alt+N is not N

TEST_F (install_test, extended_key_is_read_as_one_key)
{
  kbd_push_for_test (std::string ("\0\x48", 2) + "a");
  EXPECT_EQ (read_install_key (), extended_key + 0x48);
  EXPECT_EQ (read_install_key (), 'a');
}

}  // namespace
