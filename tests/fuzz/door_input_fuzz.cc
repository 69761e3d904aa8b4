// Fuzzes the key reader and the line editor over a caller's byte stream: the
// caller hangs up when the bytes run out. Nothing a caller sends may run a
// sysop procedure or change the time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/door_state.h"
#include "door/input.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_port.h"

namespace {

[[noreturn]] void sysop_procedure_ran ()
{
  std::abort ();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, std::size_t size)
{
  fuzz::init ();
  if (size < 1)
    return 0;
  door_state_reset ();
  door_state.local_mode = false;
  door_state.status_on = false;
  door_state.colour = true;
  for (auto &entry : door_state.alt_keys)
    entry.proc = sysop_procedure_ran;
  fake_port.reset ();
  fake_port.incoming = fuzz::text (data + 1, size - 1);
  fake_port.hang_up_when_drained = true;

  const bool lines = data[0] & 1;
  const int max_len = 1 + data[0] / 2 % 80;
  int code = fuzz::run_contained ([&] {
    for (;;) {
      if (lines) {
        std::string text;
        door_read_line (text, max_len, data[0] & 2);
        if (static_cast<int> (text.size ()) > max_len)
          std::abort ();
      } else {
        uint8_t key = door_read_key ();
        if (key == 0 || key == 1)
          std::abort ();
      }
    }
  });
  // The caller's bytes ran out: the carrier watch ends the call.
  if (code != 0 || door_state.end_reason != call_end::carrier || door_state.time_adjust != 0)
    std::abort ();
  return 0;
}
