// Appending to a log: what was there stays, the bytes go to its end, and a
// file in a directory that does not exist is a DOS error.
#include <gtest/gtest.h>

#include <string>

#include "platform/append_file.h"
#include "platform/dos_file.h"
#include "tests/support/temp_dir.h"

namespace {

TEST (append_file, keeps_what_was_there)
{
  test_support::temp_dir dir ("append", test_support::temp_dir::cwd::stay);
  std::string name = dir.path ("node1.log");
  ASSERT_EQ (dos_append_file_checked (name, "one\r\n"), 0);
  ASSERT_EQ (dos_append_file_checked (name, "two\r\n"), 0);
  std::string bytes;
  ASSERT_EQ (dos_read_file_checked (name, bytes), 0);
  EXPECT_EQ (bytes, "one\r\ntwo\r\n");
  EXPECT_EQ (dos_append_file_checked (dir.path ("no/such/dir/x.log"), "x"), 3);
}

}  // namespace
