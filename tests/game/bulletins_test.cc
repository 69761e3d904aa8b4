// The standings bulletins, line for line, and when they are written.
#include "game/bulletins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/game_values.h"
#include "game/player_visit.h"
#include "tests/game/players_fixture.h"

namespace {

class bulletins_test : public players_test {
 protected:
  void write_score (std::vector<player_record> players)
  {
    std::vector<player_record> file = {rec ("ACE", 1234567, 1, "05-06-93"),
                                       rec ("BEE", 0, 2, "10-10-92")};
    file.insert (file.end (), players.begin (), players.end ());
    write_bytes ("rvscore.dat", encode_all (file));
  }

  static std::vector<player_record> many (int n)
  {
    std::vector<player_record> players;
    for (int i = 0; i < n; ++i)
      players.push_back (rec ("P" + std::to_string (i), 1000 - i, 0, "12-21-26"));
    return players;
  }

  static std::string head_ansi ()
  {
    return " \r\n"
           "\x1b[0;1;33m                    Rolvan SLOT Machine standings\r\n"
           " \r\n"
           "\x1b[0;32;1;40m               The all time top Slots score is:\r\n"
           "\x1b[31m          ACE\x1b[37m with a score of\x1b[33m $\x1b[35m1,234,567"
           "\x1b[37m on \x1b[33m05-06-93\r\n"
           "\r\n"
           "\x1b[32m               Last weeks top Slots score was:\r\n"
           "\x1b[31m          BEE\x1b[37m with a score of\x1b[33m $\x1b[35m0"
           "\x1b[37m on \x1b[33m10-10-92\r\n"
           "\r\n"
           "\x1b[32m               This weeks top ten scores are:\r\n"
           "\x1b[36m          Date:     Name:                              Score:\r\n";
  }

  static std::string head_plain ()
  {
    return " \r\n"
           "                    Rolvan SLOT Machine standings\r\n"
           " \r\n"
           "               The all time top Slots score is:\r\n"
           "          ACE with a score of $1,234,567 on 05-06-93\r\n"
           "\r\n"
           "               Last weeks top Slots score was:\r\n"
           "          BEE with a score of $0 on 10-10-92\r\n"
           "\r\n"
           "               This weeks top ten scores are:\r\n"
           "          Date:     Name:                              Score:\r\n";
  }

  static std::size_t count_lines (const std::string &text)
  {
    std::size_t n = 0;
    for (std::size_t at = text.find ("\r\n"); at != std::string::npos; at = text.find ("\r\n", at + 2))
      ++n;
    return n;
  }
};

TEST_F (bulletins_test, both_files_line_for_line)
{
  write_score ({rec ("JOHN SMITH", 250000, 0, "12-21-26"),
                rec (std::string (35, 'N'), 12, 0, "12-20-26"), rec ("X", 0, 0, "12-19-26")});
  game_settings.bulletins.ansi = "slots.ans";
  game_settings.bulletins.plain = "slots.asc";
  write_bulletins (read_score_file ());
  EXPECT_EQ (read_bytes ("slots.ans"),
             head_ansi ()
                 + "\x1b[33m          12-21-26\x1b[31m  JOHN SMITH" + std::string (25, ' ')
                 + "\x1b[33m$\x1b[35m250,000\r\n"
                 + "\x1b[33m          12-20-26\x1b[31m  " + std::string (35, 'N')
                 + "\x1b[33m$\x1b[35m12\r\n"
                 + "\x1b[33m          12-19-26\x1b[31m  X" + std::string (34, ' ')
                 + "\x1b[33m$\x1b[35m0\r\n"
                 + "\x1b[0m\r\n");
  EXPECT_EQ (read_bytes ("slots.asc"),
             head_plain () + "          12-21-26  JOHN SMITH" + std::string (25, ' ') + "$250,000\r\n"
                 + "          12-20-26  " + std::string (35, 'N') + "$12\r\n"
                 + "          12-19-26  X" + std::string (34, ' ') + "$0\r\n" + "\r\n");
}

TEST_F (bulletins_test, control_characters_of_stored_names_are_written_as_dots)
{
  const std::vector<control_name> names = control_names ();
  std::vector<player_record> file = {rec (names[0].stored, 9, 1, "05-06-93"),
                                     rec (names[1].stored, 8, 2, "05-06-93")};
  std::string ansi_rows, plain_rows;
  for (const control_name &n : names) {
    file.push_back (rec (n.stored, 7, 3, "12-21-26"));
    const std::string padded = n.shown + std::string (35 - n.shown.size (), ' ');
    ansi_rows += "\x1b[33m          12-21-26\x1b[31m  " + padded + "\x1b[33m$\x1b[35m7\r\n";
    plain_rows += "          12-21-26  " + padded + "$7\r\n";
  }
  write_bytes ("rvscore.dat", encode_all (file));
  game_settings.bulletins.ansi = "slots.ans";
  game_settings.bulletins.plain = "slots.asc";
  write_bulletins (read_score_file ());

  auto ansi_score = [] (const std::string &name, const char *money) {
    return "\x1b[31m          " + name + "\x1b[37m with a score of\x1b[33m $\x1b[35m" + money
           + "\x1b[37m on \x1b[33m05-06-93\r\n";
  };
  EXPECT_EQ (read_bytes ("slots.ans"),
             " \r\n"
             "\x1b[0;1;33m                    Rolvan SLOT Machine standings\r\n"
             " \r\n"
             "\x1b[0;32;1;40m               The all time top Slots score is:\r\n"
                 + ansi_score (names[0].shown, "9") + "\r\n"
                 + "\x1b[32m               Last weeks top Slots score was:\r\n"
                 + ansi_score (names[1].shown, "8") + "\r\n"
                 + "\x1b[32m               This weeks top ten scores are:\r\n"
                   "\x1b[36m          Date:     Name:                              Score:\r\n"
                 + ansi_rows + "\x1b[0m\r\n");
  EXPECT_EQ (read_bytes ("slots.asc"),
             " \r\n"
             "                    Rolvan SLOT Machine standings\r\n"
             " \r\n"
             "               The all time top Slots score is:\r\n"
             "          " + names[0].shown + " with a score of $9 on 05-06-93\r\n"
             "\r\n"
             "               Last weeks top Slots score was:\r\n"
             "          " + names[1].shown + " with a score of $8 on 05-06-93\r\n"
             "\r\n"
             "               This weeks top ten scores are:\r\n"
             "          Date:     Name:                              Score:\r\n"
                 + plain_rows + "\r\n");
}

TEST_F (bulletins_test, rows_listed)
{
  struct {
    int players;
    std::size_t rows;
  } cases[] = {{0, 0}, {1, 1}, {10, 10}, {12, 10}};
  for (const auto &c : cases) {
    SCOPED_TRACE (c.players);
    write_score (many (c.players));
    game_settings.bulletins.ansi = "slots.ans";
    game_settings.bulletins.plain = "slots.asc";
    write_bulletins (read_score_file ());
    const std::string ansi = read_bytes ("slots.ans");
    const std::string plain = read_bytes ("slots.asc");
    EXPECT_EQ (ansi.substr (0, head_ansi ().size ()), head_ansi ());
    EXPECT_EQ (plain.substr (0, head_plain ().size ()), head_plain ());
    EXPECT_EQ (count_lines (ansi), 12 + c.rows);
    EXPECT_EQ (count_lines (plain), 12 + c.rows);
    EXPECT_TRUE (ansi.ends_with ("\r\n\x1b[0m\r\n"));
    EXPECT_TRUE (plain.ends_with ("\r\n\r\n"));
    if (c.rows > 0) {
      EXPECT_NE (plain.find ("P" + std::to_string (c.rows - 1) + " "), std::string::npos);
    }
    EXPECT_EQ (plain.find ("P" + std::to_string (c.rows) + " "), std::string::npos);
  }
}

TEST_F (bulletins_test, which_files_are_written)
{
  struct {
    const char *what;
    std::string ansbul, ascbul;
    std::vector<std::string> files;
  } cases[] = {
      {"both paths", "b.ans", "b.asc", {"b.ans", "b.asc", "rvscore.dat"}},
      {"no ANSI path writes neither", "", "b.asc", {"rvscore.dat"}},
      {"no plain path writes the ANSI one only", "b.ans", "", {"b.ans", "rvscore.dat"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE (c.what);
    for (const auto &e : std::filesystem::directory_iterator ("."))
      std::filesystem::remove (e.path ());
    write_score (many (2));
    game_settings.bulletins.ansi = c.ansbul;
    game_settings.bulletins.plain = c.ascbul;
    write_bulletins (read_score_file ());
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator ("."))
      files.push_back (e.path ().filename ().string ());
    std::sort (files.begin (), files.end ());
    EXPECT_EQ (files, c.files);
  }
}

TEST_F (bulletins_test, an_older_bulletin_is_replaced_completely)
{
  write_bytes ("b.ans", std::string (5000, 'z'));
  write_bytes ("b.asc", std::string (5000, 'z'));
  write_score (many (1));
  game_settings.bulletins.ansi = "b.ans";
  game_settings.bulletins.plain = "b.asc";
  write_bulletins (read_score_file ());
  EXPECT_EQ (read_bytes ("b.ans").find ('z'), std::string::npos);
  EXPECT_EQ (read_bytes ("b.asc").find ('z'), std::string::npos);
}

TEST_F (bulletins_test, dos_paths_through_the_drive)
{
  std::filesystem::create_directories ("drive/bbs");
  const std::string drive = (std::filesystem::current_path () / "drive").string ();
  setenv ("ROLVAN_DRIVE_C", drive.c_str (), 1);
  write_score (many (1));
  game_settings.bulletins.ansi = "C:\\BBS\\Slots.Ans";
  game_settings.bulletins.plain = "C:\\BBS\\SLOTS.ASC";
  write_bulletins (read_score_file ());
  unsetenv ("ROLVAN_DRIVE_C");
  EXPECT_EQ (read_bytes ("drive/bbs/Slots.Ans").substr (0, head_ansi ().size ()), head_ansi ());
  EXPECT_EQ (read_bytes ("drive/bbs/SLOTS.ASC").substr (0, head_plain ().size ()), head_plain ());
}

TEST_F (bulletins_test, a_missing_directory_stops_with_runtime_error_3)
{
  write_score (many (1));
  game_settings.bulletins.ansi = "nowhere/b.ans";
  game_settings.bulletins.plain = "b.asc";
  EXPECT_EXIT (write_bulletins (read_score_file ()), ::testing::ExitedWithCode (3), "");
}

}  // namespace
