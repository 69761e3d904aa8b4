// Fuzzes the telnet input decoder, with the window size asked for: whatever
// the peer sends, the data that reaches the program is never longer than the
// input, the protocol's answers stay small, and a window size is there only
// once the client answered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/line_telnet.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, std::size_t size)
{
  telnet_filter filter;
  std::string out, reply;
  filter.ask_window (reply);
  // Split the input into two reads so sequences broken across reads are seen.
  std::size_t half = size / 2;
  filter.take (data, static_cast<int> (half), out, reply);
  filter.take (data + half, static_cast<int> (size - half), out, reply);
  if (out.size () > size || reply.size () > 3 * size + 16)
    __builtin_trap ();
  const telnet_window &w = filter.window ();
  if (!w.answered && (w.cols != 0 || w.rows != 0))
    __builtin_trap ();
  if ((w.cols == 0) != (w.rows == 0) || w.cols > 65535 || w.rows > 65535)
    __builtin_trap ();
  return 0;
}
