// What the installer's tests share: a fresh temporary directory as the
// current directory, fresh settings, and readers of the text screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

class install_test : public ::testing::Test {
 protected:
  void SetUp () override;

  // Text of n cells of row y from column x.
  static std::string screen_text (int x, int y, int n);
  // True when n cells of row y from column x all have the attribute.
  static bool screen_attr_is (int x, int y, int n, uint8_t attr);
  // A file's bytes, empty when it cannot be read.
  static std::string file_bytes (const std::string &path) { return test_support::read_file (path); }
  // Writes a file's bytes.
  static void put_file (const std::string &path, const std::string &bytes)
  {
    test_support::write_file (path, bytes);
  }
  static bool file_there (const std::string &path);

  test_support::temp_dir dir_ {"install"};
};
