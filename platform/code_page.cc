// Code page 437 text as UTF-8, through the host's table of glyphs.
#include "platform/code_page.h"

#include "platform/host/line_options.h"

std::string cp437_to_utf8 (const std::string &text)
{
  std::string out;
  for (unsigned char c : text)
    if (c < 0x80)
      out += static_cast<char> (c);
    else
      line_utf8_append (c, out);
  return out;
}
