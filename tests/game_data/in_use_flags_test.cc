// The in-use flags' names and their holder's text, as the game writes them
// and as the game and rolvan-admin read them back.
#include "game/data/in_use_flags.h"

#include <gtest/gtest.h>

namespace {

std::string hex_a (int count)
{
  std::string out;
  for (int i = 0; i < count; ++i)
    out += "41";
  return out;
}

TEST (in_use_flags, names_one_node_and_each_players_own)
{
  struct {
    bool multinode;
    std::string player, flag;
  } cases[] = {
      {false, "JOHN SMITH", "rvinuse.flg"},
      {true, "JOHN SMITH", "rvinuse.d/4A4F484E20534D495448"},
      // Every byte in hexadecimal, so that no name makes a path.
      {true, "../x\\y", "rvinuse.d/2E2E2F785C79"},
      {true, std::string ("A\0B", 3), "rvinuse.d/410042"},
      // Only the stored name's 35 characters.
      {true, std::string (35, 'A') + "XYZ", "rvinuse.d/" + hex_a (35)},
  };
  for (const auto &c : cases)
    EXPECT_EQ (in_use_flag_name (c.multinode, c.player), c.flag) << c.player;
}

TEST (in_use_flags, holder_text_and_its_first_line)
{
  EXPECT_EQ (holder_text ("JOHN SMITH", 3), "JOHN SMITH 3\r\n");
  EXPECT_EQ (holder_text ("rolvan-admin", 0), "rolvan-admin 0\r\n");
  struct {
    std::string text, line;
  } cases[] = {
      {"JOHN SMITH 3\r\n", "JOHN SMITH 3"},
      {"ANN LEE 4\r\nMORE TEXT\r\n", "ANN LEE 4"},
      {"LF ONLY 5\nNEXT\n", "LF ONLY 5"},
      {"NO LINE END 6", "NO LINE END 6"},
      {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ (holder_line (c.text), c.line) << c.text;
}

}  // namespace
