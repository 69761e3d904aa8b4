// Conversions, the file-exists test and the save and restore of the page.
#include "door/utilities.h"

#include "tests/door/door_test_support.h"

#include "platform/video_bios.h"

namespace {

using door_test::door_fixture;
using door_test::screen_row;

struct int_case {
  const char *text;
  int32_t value;
};

TEST (text_to_int, reads_the_standard_integer_forms)
{
  const int_case cases[] = {
    { "$2", 2 },           { "60min", 0 },       { "-5", -5 },
    { "", 0 },             { "+7", 7 },          { "$ff", 255 },
    { "$FF", 255 },        { "$", 0 },           { "-", 0 },
    { "+", 0 },            { "12 ", 0 },         { " 12", 0 },
    { "sixty", 0 },        { "-$10", -16 },      { "$1G", 0 },
    { "007", 7 },          { "2147483647", 2147483647 },
    { "-2147483648", INT32_MIN },                { "2147483648", 0 },
    { "$FFFFFFFF", -1 },   { "$100000000", 0 },  { "3600.00", 0 },
  };
  for (const int_case &c : cases)
    EXPECT_EQ (text_to_int (c.text), c.value) << '"' << c.text << '"';
}

TEST (exact_decimal, reads_only_numbers_as_our_writers_write_them)
{
  const struct {
    const char *text;
    std::optional<int64_t> value;
  } cases[] = {
    { "0", 0 },          { "17", 17 },           { "-5", -5 },
    { "4294967295", 4294967295 },                { "4294967296", std::nullopt },
    { "007", std::nullopt },  { "-0", std::nullopt },  { "+7", std::nullopt },
    { "", std::nullopt },     { "-", std::nullopt },   { "1 ", std::nullopt },
    { "$10", std::nullopt },  { "12345678901", std::nullopt },
  };
  for (const auto &c : cases)
    EXPECT_EQ (exact_decimal (c.text, -10, 4294967295), c.value) << '"' << c.text << '"';
  EXPECT_EQ (exact_decimal ("-11", -10, 10), std::nullopt);
}

TEST (number_text, writes_decimal_without_padding)
{
  EXPECT_EQ (number_text (-5), "-5");
  EXPECT_EQ (number_text (static_cast<uint16_t> (65535)), "65535");
  EXPECT_EQ (number_text (static_cast<int16_t> (-1)), "-1");
  EXPECT_EQ (number_text (0), "0");
}

TEST (upper_text, changes_only_the_letters_a_to_z)
{
  EXPECT_EQ (upper_text ("mary ann-smith 42 {z}"), "MARY ANN-SMITH 42 {Z}");
  EXPECT_EQ (upper_text ("\x82t\xa4"), "\x82T\xa4");  // code page 437 letters stay
}

TEST (printable_text, control_characters_become_dots)
{
  const struct {
    std::string text, shown;
  } cases[] = {
    { "\x1b]0;title\x07\x1b[2J", ".]0;title..[2J" },
    { "A\r\nB", "A..B" },
    { { "\0\x01\x1f\x7f", 4 }, "...." },
    { "\t \x08", ". ." },
    { " ~!\x80\x94\xff", " ~!\x80\x94\xff" },  // everything from 32 to 126 and above 127 stays
    { "", "" },
  };
  for (const auto &c : cases)
    EXPECT_EQ (printable_text (c.text), c.shown) << testing::PrintToString (c.text);
}

class utilities_test : public door_fixture {};

TEST_F (utilities_test, file_exists_never_creates_or_stops)
{
  door_test::write_lines ("present.txt", { "x" });
  EXPECT_TRUE (file_exists ("PRESENT.TXT"));
  EXPECT_FALSE (file_exists ("absent.txt"));
  EXPECT_FALSE (file_exists ("nodir\\absent.txt"));
  EXPECT_FALSE (file_exists ("absent.txt"));
}

TEST_F (utilities_test, video_services_of_the_colour_adapter)
{
  EXPECT_EQ (adapter_type (), 3);
  EXPECT_EQ (screen_segment (), 0xB800);
  EXPECT_EQ (character_height (), 16);
  crt_set_mode (crt_mode_font8x8);
  EXPECT_EQ (character_height (), 8);
  crt_set_mode (crt_mode_co80);
}

TEST_F (utilities_test, restore_screen_brings_back_the_page_and_cursor)
{
  crt_goto_xy (5, 3);
  crt_write ("saved text");
  crt_goto_xy (7, 9);
  save_screen ();
  crt_clr_scr ();
  crt_write ("other");
  restore_screen ();
  EXPECT_EQ (screen_row (3), "    saved text");
  EXPECT_EQ (screen_row (1), "");
  EXPECT_EQ (crt_where_x (), 7);
  EXPECT_EQ (crt_where_y (), 9);
}

TEST_F (utilities_test, only_the_first_25_rows_are_saved)
{
  crt_set_mode (crt_mode_font8x8);
  crt_window (1, 1, crt_columns, crt_rows ());
  crt_goto_xy (1, 2);
  crt_write ("row two");
  crt_goto_xy (1, 30);
  crt_write ("row thirty");
  save_screen ();
  crt_clr_scr ();
  restore_screen ();
  EXPECT_EQ (screen_row (2), "row two");
  EXPECT_EQ (screen_row (30), "");
  crt_set_mode (crt_mode_co80);
}

}  // namespace
