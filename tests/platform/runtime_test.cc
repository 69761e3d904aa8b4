// The exit-procedure chain, halt and the run-time error stop (in death
// tests, since they end the process), parameters and the environment.
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/runtime.h"

namespace {

exit_proc saved_a, saved_b;

void say (const char *s)
{
  [[maybe_unused]] ssize_t n = write (2, s, strlen (s));
}

void proc_a ()
{
  say ("[a]");
  set_exit_proc (saved_a);
}

void proc_b ()
{
  say ("[b]");
  set_exit_proc (saved_b);
}

void proc_b_halts ()
{
  say ("[b]");
  set_exit_proc (saved_b);
  halt (7);
}

void proc_b_fails ()
{
  say ("[b]");
  set_exit_proc (saved_b);
  run_error (5);
}

void proc_shows_code ()
{
  say (("[code " + std::to_string (exit_code ()) + "]").c_str ());
}

// Installs a, then b in front of it, as the game puts its exit procedure in
// front of the door's.
void install (exit_proc b)
{
  saved_a = get_exit_proc ();
  set_exit_proc (proc_a);
  saved_b = get_exit_proc ();
  set_exit_proc (b);
}

TEST (exit_chain_death_test, halt_runs_the_chain_newest_first)
{
  EXPECT_EXIT ((install (proc_b), halt (3)), ::testing::ExitedWithCode (3), "^\\[b\\]\\[a\\]$");
}

TEST (exit_chain_death_test, halt_inside_an_exit_procedure_sets_the_code_and_goes_on)
{
  EXPECT_EXIT ((install (proc_b_halts), halt (0)), ::testing::ExitedWithCode (7), "^\\[b\\]\\[a\\]$");
}

TEST (exit_chain_death_test, run_error_inside_an_exit_procedure_goes_on)
{
  EXPECT_EXIT ((install (proc_b_fails), halt (0)), ::testing::ExitedWithCode (5),
               "^\\[b\\]\\[a\\]Runtime error 5\n$");
}

TEST (exit_chain_death_test, halt_after_a_run_error_ends_without_its_line)
{
  EXPECT_EXIT ((install (proc_b_halts), run_error (2)), ::testing::ExitedWithCode (7), "^\\[b\\]\\[a\\]$");
}

TEST (exit_chain_death_test, run_error_shows_its_line_after_the_chain)
{
  EXPECT_EXIT ((install (proc_b), run_error (2)), ::testing::ExitedWithCode (2),
               "^\\[b\\]\\[a\\]Runtime error 2\n$");
}

TEST (exit_chain_death_test, run_error_with_a_detail_shows_it_on_the_next_line)
{
  EXPECT_EXIT ((install (proc_b), run_error_with (2, "ROLVAN1.CTL: No such file or directory")),
               ::testing::ExitedWithCode (2),
               "^\\[b\\]\\[a\\]Runtime error 2\nROLVAN1.CTL: No such file or directory\n$");
  // The exit procedures see the detail of the stop under way.
  EXPECT_EXIT ((set_exit_proc ([] { say (("[" + run_error_detail () + "]").c_str ()); }), run_error_with (5, "X: why")),
               ::testing::ExitedWithCode (5), "^\\[X: why\\]Runtime error 5\nX: why\n$");
}

TEST (exit_chain_death_test, stop_with_message_runs_the_chain_then_shows_its_line)
{
  EXPECT_EXIT ((install (proc_b), stop_with_message (1, "Run it in a terminal.")),
               ::testing::ExitedWithCode (1), "^\\[b\\]\\[a\\]Run it in a terminal.\n$");
  EXPECT_EXIT ((install (proc_b_halts), stop_with_message (1, "Not shown.")),
               ::testing::ExitedWithCode (7), "^\\[b\\]\\[a\\]$");
}

TEST (exit_chain_death_test, a_run_error_gives_notice_before_the_chain)
{
  EXPECT_EXIT ((install (proc_b), set_error_stop_notice ([] { say ("[notice]"); }), run_error (100)),
               ::testing::ExitedWithCode (100), "^\\[notice\\]\\[b\\]\\[a\\]Runtime error 100\n$");
  // A halt is no error stop.
  EXPECT_EXIT ((install (proc_b), set_error_stop_notice ([] { say ("[notice]"); }), halt (0)),
               ::testing::ExitedWithCode (0), "^\\[b\\]\\[a\\]$");
}

TEST (exit_chain_death_test, exit_procedures_see_the_exit_code)
{
  EXPECT_EXIT ((set_exit_proc (proc_shows_code), halt (4)), ::testing::ExitedWithCode (4),
               "^\\[code 4\\]$");
  EXPECT_EXIT ((set_exit_proc (proc_shows_code), run_error (101)), ::testing::ExitedWithCode (101),
               "^\\[code 101\\]Runtime error 101\n$");
}

TEST (exit_chain_death_test, a_procedure_that_does_not_hand_on_ends_the_chain)
{
  EXPECT_EXIT ((saved_a = nullptr, set_exit_proc (proc_a), set_exit_proc (proc_shows_code), halt (0)),
               ::testing::ExitedWithCode (0), "^\\[code 0\\]$");
}

TEST (runtime_test, parameters)
{
  const char *argv[] = {"/opt/rolvan/rolvan", "1", "/L", ""};
  set_params_for_test (4, argv);
  EXPECT_EQ (param_count (), 3);
  struct {
    int n;
    const char *value;
  } cases[] = {{0, "/opt/rolvan/rolvan"}, {1, "1"}, {2, "/L"}, {3, ""}, {4, ""}, {-1, ""}};
  for (const auto &c : cases)
    EXPECT_EQ (param_str (c.n), c.value) << c.n;
  set_params_for_test (1, argv);
  EXPECT_EQ (param_count (), 0);
}

TEST (runtime_test, environment)
{
  setenv ("ROLVAN_TEST_SET", "C:\\COMMAND.COM", 1);
  setenv ("ROLVAN_TEST_EMPTY", "", 1);
  unsetenv ("ROLVAN_TEST_UNSET");
  EXPECT_EQ (get_env ("ROLVAN_TEST_SET"), "C:\\COMMAND.COM");
  EXPECT_TRUE (env_is_set ("ROLVAN_TEST_EMPTY"));
  EXPECT_EQ (get_env ("ROLVAN_TEST_EMPTY"), "");
  EXPECT_FALSE (env_is_set ("ROLVAN_TEST_UNSET"));
  EXPECT_EQ (get_env ("ROLVAN_TEST_UNSET"), "");
}

}  // namespace
