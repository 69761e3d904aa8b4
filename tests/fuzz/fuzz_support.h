// What every fuzz target shares: a private working directory, the end of the
// program (halt, the run-time error stop) unwinding back to the target instead
// of ending the process, and writing an input into a file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/runtime.h"
#include "platform/speaker.h"

namespace fuzz {

struct program_ended {
  int code;
};

[[noreturn]] inline void end_hook (int code)
{
  throw program_ended {code};
}

// Once per process: no console, no real waits, a fresh directory to work in.
inline void init ()
{
  static bool done = false;
  if (done)
    return;
  done = true;
  setenv ("ROLVAN_CONSOLE", "none", 1);
  delay_set_real (false);
  set_process_end_hook (end_hook);
  char templ[] = "/tmp/rolvan-fuzz-XXXXXX";
  if (mkdtemp (templ) == nullptr || chdir (templ) != 0)
    std::abort ();
}

// Runs f; returns the exit code when the program ended inside it, -1 otherwise.
template <class F>
int run_contained (F f)
{
  try {
    f ();
  } catch (const program_ended &e) {
    return e.code;
  }
  return -1;
}

inline void write_file (const std::string &name, const uint8_t *data, std::size_t size)
{
  std::ofstream f (name, std::ios::binary | std::ios::trunc);
  f.write (reinterpret_cast<const char *> (data), static_cast<std::streamsize> (size));
}

inline std::string text (const uint8_t *data, std::size_t size)
{
  return std::string (reinterpret_cast<const char *> (data), size);
}

// Exit codes the program may end with; anything else is a finding.
inline void expect_exit_code (int code, std::initializer_list<int> allowed)
{
  if (code == -1)
    return;
  for (int a : allowed)
    if (code == a)
      return;
  std::abort ();
}

}  // namespace fuzz
