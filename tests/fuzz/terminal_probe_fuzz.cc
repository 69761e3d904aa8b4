// Fuzzes the start-up probe of the caller's terminal over what the terminal
// sends back: the caller hangs up when the bytes run out. Whatever comes, the
// probe ends, sends only its own tests and their erasing, and finds UTF-8 or
// a clearing form feed only from whole reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/door_state.h"
#include "door/terminal_probe.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_port.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, std::size_t size)
{
  fuzz::init ();
  door_state_reset ();
  fake_port.reset ();
  fake_port.incoming = fuzz::text (data, size);
  fake_port.hang_up_when_drained = true;
  terminal_finding found;
  // The probe never ends the program.
  if (fuzz::run_contained ([&] { found = door_probe_terminal (); }) != -1)
    std::abort ();
  // The probe's bytes: its three queries, the test characters and the
  // erasing, with at most one cursor position of four digits a number.
  if (fake_port.sent.size () > 64)
    std::abort ();
  if (!found.answered && (found.utf8 || found.form_feed_clears))
    std::abort ();
  return 0;
}
