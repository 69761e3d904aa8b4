// The ALT-key table: its standard bindings, and scan codes to letters.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "door/alt_keys.h"
#include "door/sysop_keys.h"
#include "door/door_state.h"

namespace {

std::string letters_run;

template <int letter> void record () { letters_run.push_back (static_cast<char> ('A' + letter)); }

template <int... i> void bind_all (std::integer_sequence<int, i...>)
{
  ((door_state.alt_keys[i].proc = record<i>), ...);
}

class alt_keys_test : public ::testing::Test {
 protected:
  void SetUp () override
  {
    door_state_reset ();
    letters_run.clear ();
  }
};

TEST_F (alt_keys_test, standard_bindings)
{
  door_state.alt_keys[0].name = "left over";
  door_setup_alt_keys ();
  std::string named;
  for (int i = 0; i < 26; ++i) {
    const alt_key_entry &e = door_state.alt_keys[i];
    EXPECT_EQ (e.proc != nullptr, !e.name.empty ()) << char ('A' + i);
    if (!e.name.empty ())
      named += std::string (1, static_cast<char> ('A' + i)) + "=" + e.name + ";";
  }
  EXPECT_EQ (named, "C=Forced Chat;D=Drop To Dos;H=Help;I=System Info;");
}

struct scan_case {
  int scan_code;
  char letter; // 0: no letter
};

const scan_case scan_cases[] = {
    {16, 'Q'}, {17, 'W'}, {18, 'E'}, {19, 'R'}, {20, 'T'}, {21, 'Y'}, {22, 'U'}, {23, 'I'},
    {24, 'O'}, {25, 'P'}, {30, 'A'}, {31, 'S'}, {32, 'D'}, {33, 'F'}, {34, 'G'}, {35, 'H'},
    {36, 'J'}, {37, 'K'}, {38, 'L'}, {44, 'Z'}, {45, 'X'}, {46, 'C'}, {47, 'V'}, {48, 'B'},
    {49, 'N'}, {50, 'M'}, {0, 0},    {1, 0},    {15, 0},   {26, 0},   {29, 0},   {39, 0},
    {43, 0},   {51, 0},   {59, 0},   {72, 0},   {80, 0},   {255, 0},
};

TEST_F (alt_keys_test, scan_codes_to_letters)
{
  bind_all (std::make_integer_sequence<int, 26> ());
  for (const scan_case &c : scan_cases) {
    letters_run.clear ();
    uint8_t key = static_cast<uint8_t> (c.scan_code);
    door_alt_key_dispatch (static_cast<uint8_t> (c.scan_code), key);
    if (c.letter != 0) {
      EXPECT_EQ (letters_run, std::string (1, c.letter)) << c.scan_code;
      EXPECT_EQ (key, 0) << c.scan_code;
    } else {
      EXPECT_EQ (letters_run, "") << c.scan_code;
      EXPECT_EQ (key, c.scan_code) << c.scan_code;
    }
  }
}

// ALT-X has no binding: the key reaches the game as 45.
TEST_F (alt_keys_test, unbound_letter_leaves_key)
{
  door_setup_alt_keys ();
  uint8_t key = 45;
  door_alt_key_dispatch (45, key);
  EXPECT_EQ (key, 45);
}

// ALT-C pressed again inside the chat does not start a second chat.
int nested_runs = 0;
void reenter ()
{
  ++nested_runs;
  uint8_t key = 46;
  door_alt_key_dispatch (46, key);
  EXPECT_EQ (key, 0);
}

TEST_F (alt_keys_test, same_key_inside_its_procedure_is_used_up)
{
  door_state.alt_keys['C' - 'A'].proc = reenter;
  nested_runs = 0;
  uint8_t key = 46;
  door_alt_key_dispatch (46, key);
  EXPECT_EQ (nested_runs, 1);
  door_alt_key_dispatch (46, key);
  EXPECT_EQ (nested_runs, 2);
}

} // namespace
