// HMAC-SHA256 by libsodium's crypto_auth_hmacsha256, whose key may be of any
// length (a longer one is hashed first), and its comparison in constant time.
#include "game/data/league_hmac.h"

#include <sodium.h>

#include <array>

#include "platform/text_conversions.h"

namespace {

using digest = std::array<unsigned char, crypto_auth_hmacsha256_BYTES>;

// The library started once, before its first use.
bool sodium_ready ()
{
  static const bool ready = sodium_init () >= 0;
  return ready;
}

// The content's HMAC under the secret; false when the library cannot start.
bool hmac_of (const std::string &secret, const std::string &content, digest &out)
{
  if (!sodium_ready ())
    return false;
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init (&state, reinterpret_cast<const unsigned char *> (secret.data ()),
                               secret.size ());
  crypto_auth_hmacsha256_update (&state, reinterpret_cast<const unsigned char *> (content.data ()),
                                 content.size ());
  crypto_auth_hmacsha256_final (&state, out.data ());
  sodium_memzero (&state, sizeof state);
  return true;
}

// A lower-case hexadecimal digit's value; -1 for anything else.
int lower_hex_value (char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string league_hmac_hex (const std::string &secret, const std::string &content)
{
  digest d;
  if (!hmac_of (secret, content, d))
    return "";
  std::string hex = hex_text (std::string (d.begin (), d.end ()));
  for (char &c : hex)
    if (c >= 'A' && c <= 'F')
      c = static_cast<char> (c - 'A' + 'a');
  return hex;
}

bool league_hmac_matches (const std::string &secret, const std::string &content,
                          const std::string &hex)
{
  digest given, expected;
  if (hex.size () != 2 * given.size ())
    return false;
  for (std::size_t i = 0; i < given.size (); ++i) {
    const int high = lower_hex_value (hex[2 * i]), low = lower_hex_value (hex[2 * i + 1]);
    if (high < 0 || low < 0)
      return false;
    given[i] = static_cast<unsigned char> (high << 4 | low);
  }
  return hmac_of (secret, content, expected)
         && sodium_memcmp (given.data (), expected.data (), given.size ()) == 0;
}
