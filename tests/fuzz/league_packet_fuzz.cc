// Fuzzes the league packet's reader, with the secret (the HMAC checked) and
// without (the door directory's own copies), and the league files' names:
// whatever the bytes, nothing but a refusal with its reason may come of
// them, and a packet read is written and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/data/league_packet.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, std::size_t size)
{
  fuzz::init ();
  const std::string bytes (reinterpret_cast<const char *> (data), size);
  const std::string secret = "fuzz secret";
  parse_league_file_name (bytes);
  parse_league_file_name (bytes.substr (0, bytes.find ('\n')));
  league_read_result keyed = read_league_packet (bytes, &secret);
  league_read_result unkeyed = read_league_packet (bytes, nullptr);
  // A packet, or a refusal with its reason: never both, never neither.
  if (keyed.packet.has_value () != keyed.why.empty ()
      || unkeyed.packet.has_value () != unkeyed.why.empty ())
    std::abort ();
  if (keyed.packet && !unkeyed.packet)
    std::abort ();
  if (unkeyed.packet) {
    const std::string again = league_packet_text (*unkeyed.packet, secret);
    league_read_result back = read_league_packet (again, &secret);
    if (!back.packet || league_packet_text (*back.packet, secret) != again)
      std::abort ();
  }
  return 0;
}
