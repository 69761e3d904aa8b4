// The league packets' HMAC-SHA256 under the secret two boards share, by
// libsodium: the one file that knows the library.
#pragma once

#include <string>

// The HMAC of the content under the secret as 64 lower-case hexadecimal
// digits; empty when the library cannot start.
std::string league_hmac_hex (const std::string &secret, const std::string &content);
// True when hex is 64 lower-case hexadecimal digits of the content's HMAC
// under the secret, compared in constant time.
bool league_hmac_matches (const std::string &secret, const std::string &content,
                          const std::string &hex);
