// The steps of a local call at the main menu that several end-to-end tests
// take alike, on the sysop's console.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace e2e {

// Q at the menu, no standings either time, ENTER at the farewell back to
// the board of that name: the door ends with 0.
inline void quit_from_menu (program_t &door, const std::string &bbs)
{
  door.type (console, "q");
  ASSERT_TRUE (door.wait_for_text (console, "[Y/n]?")) << door.dump (console);
  door.type (console, "n");
  ASSERT_TRUE (door.wait_for_text (console, "View Weekly Top Winners [Y/n]?")) << door.dump (console);
  door.type (console, "n");
  ASSERT_TRUE (door.wait_for_text (console, "Press ENTER to return to " + bbs)) << door.dump (console);
  door.key (console, key_t::enter);
  EXPECT_EQ (door.wait_exit (), exit_t::code (0)) << door.dump (console);
}

}  // namespace e2e
