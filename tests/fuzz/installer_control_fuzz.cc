// Fuzzes the installer's loader of an existing control file, line by line,
// and the control file it writes back from what it took.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "install/control_file.h"
#include "install/settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, std::size_t size)
{
  fuzz::init ();
  inst = install_settings ();
  inst.door_name = "ROLVAN";
  inst.node = "1";
  std::istringstream lines (fuzz::text (data, size));
  for (std::string line; std::getline (lines, line);)
    apply_control_line (line);
  std::string text = final_control_file_text ();
  if (text.find ('\n') == std::string::npos)
    std::abort ();
  return 0;
}
