// A fixture for the data files' tests: a fresh temporary directory as the
// current directory, and helpers to make records and to write and read the
// data files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/data/data_files.h"
#include "game/data/player_record.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

class data_test : public ::testing::Test {
 protected:
  void SetUp () override { GTEST_FLAG_SET (death_test_style, "threadsafe"); }

  static void write_bytes (const std::string &name, const std::string &bytes)
  {
    test_support::write_file (name, bytes);
  }

  static std::string read_bytes (const std::string &name) { return test_support::read_file (name); }

  static bool exists (const std::string &name) { return std::filesystem::exists (name); }

  static std::string encode_all (const std::vector<player_record> &records)
  {
    return encode_table (records);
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

 private:
  test_support::temp_dir dir_ {"data"};
};
