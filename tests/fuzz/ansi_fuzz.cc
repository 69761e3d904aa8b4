// Fuzzes the local ANSI interpreter on the virtual screen and the ANSI music
// player with the recording speaker: the first byte chooses which.
#include <cstddef>
#include <cstdint>

#include "door/ansi.h"
#include "platform/crt.h"
#include "platform/speaker.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, std::size_t size)
{
  fuzz::init ();
  if (size < 1)
    return 0;
  std::string text = fuzz::text (data + 1, size - 1);
  static bool installed = false;
  if (!installed) {
    ansi_install ();
    installed = true;
  }
  if (data[0] & 1) {
    ansi_write (text);
    int x = crt_where_x (), y = crt_where_y ();
    if (x < 1 || x > crt_columns || y < 1 || y > crt_rows ())
      std::abort ();
  } else {
    ansi_play (text);
  }
  speaker_clear_events ();
  return 0;
}
