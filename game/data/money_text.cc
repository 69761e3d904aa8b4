// Dollar amounts with their digits in groups of three.
#include "game/data/money_text.h"

// n in decimal with a comma between each group of three digits.
std::string money_text (long n)
{
  // The sign stays in front of the groups ("-100", not "-,100").
  std::string sign = n < 0 ? "-" : "";
  std::string s = std::to_string (n);
  if (n < 0)
    s.erase (0, 1);
  std::string r;
  while (!s.empty ()) {
    if (s.size () < 4) {
      r = s + r;
      s.clear ();
    } else {
      r = "," + s.substr (s.size () - 3) + r;
      s.erase (s.size () - 3);
    }
  }
  return sign + r;
}
