// A fixture for the player-file tests: a fresh temporary directory as the
// current directory, fresh game values, and helpers to write and read the
// data files and the caller's output.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "door/door_state.h"
#include "door/input.h"
#include "door/output.h"
#include "game/game_values.h"
#include "game/player_file.h"
#include "platform/runtime.h"
#include "tests/support/fake_port.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

class players_test : public ::testing::Test {
 protected:
  void SetUp () override
  {
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    door_state_reset ();
    door_set_page_pause (door_more_prompt);
    door_state.door_name = "Rolvan";
    door_state.bbs_name = "Test BBS";
    door_state.more_on = false;
    door_state.colour = true;
    door_state.graphics = 3;
    fake_port.reset ();
    fake_port.open_port = 1;
    play = play_values_t ();
    run = run_values_t ();
    game_settings = game_settings_t ();
    score_table.clear ();
    set_exit_proc (nullptr);
  }

  static void write_bytes (const std::string &name, const std::string &bytes)
  {
    test_support::write_file (name, bytes);
  }

  static std::string read_bytes (const std::string &name) { return test_support::read_file (name); }

  static bool exists (const std::string &name) { return std::filesystem::exists (name); }

  static std::string encode_all (const std::vector<player_record> &records)
  {
    std::string bytes;
    for (const player_record &r : records)
      bytes += encode_player (r);
    return bytes;
  }

  static std::vector<player_record> read_records (const std::string &name)
  {
    std::string bytes = read_bytes (name);
    std::vector<player_record> records;
    for (std::size_t at = 0; at + player_record_size <= bytes.size (); at += player_record_size)
      records.push_back (decode_player (bytes.substr (at, player_record_size)));
    return records;
  }

  static player_record rec (const std::string &name, int32_t money, int16_t week = 0,
                            const std::string &date = "01-01-80", int16_t turns = 0)
  {
    player_record r;
    r.name = name;
    r.money = money;
    r.week_number = week;
    r.date = date;
    r.turns_left = turns;
    return r;
  }

  // The two special entries of a new file.
  static std::vector<player_record> specials ()
  {
    return {rec ("No One", 0, 0, "10-10-92"), rec ("No One", 0, 0, "10-10-92")};
  }

  // Names holding control characters, as a drop file of an earlier version
  // could have left them in the data files, and as they are shown.
  struct control_name {
    std::string stored, shown;
  };
  static std::vector<control_name> control_names ()
  {
    return {
        {"\x1b]0;owned\x07\x1b[2JEVIL", ".]0;owned..[2JEVIL"},
        {"CR\r\nLF", "CR..LF"},
        {std::string ("NUL\0DEL\x7fTAB\tUS\x1f", 15), "NUL.DEL.TAB.US."},
        {"J\x94RG \x8e", "J\x94RG \x8e"},  // code page 437 letters stay
    };
  }

  // What the caller was sent, without ANSI sequences and form feeds.
  static std::string caller_text ()
  {
    std::string out = fake_port.sent_text ();
    std::erase (out, '\f');
    return out;
  }

 private:
  test_support::temp_dir dir_ {"players"};
};
