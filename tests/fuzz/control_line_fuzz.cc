// Fuzzes the runtime's line functions of the control file on one line: the
// word count, the words and the value text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/control_file.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, std::size_t size)
{
  std::string line (reinterpret_cast<const char *> (data), size);
  int words = config_word_count (line);
  if (words < 0 || words > 3)
    std::abort ();
  for (int n = 1; n <= 3; ++n) {
    std::string w = config_word (line, n);
    if (w.size () > 80 || (n > words && !w.empty () && words != 0))
      std::abort ();
  }
  if (config_value_text (line).size () > 80)
    std::abort ();
  return 0;
}
