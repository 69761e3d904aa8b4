// A log's timestamped lines, their line ends and escapes shown as text.
#include "platform/log_file.h"

#include "platform/append_file.h"
#include "platform/clock.h"
#include "platform/text_conversions.h"

namespace {

std::string two (int n)
{
  std::string s = number_text (n);
  return s.size () < 2 ? "0" + s : s;
}

std::string escaped (const std::string &text)
{
  std::string out;
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\x1b')
      out += "\\x1b";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string log_file_timestamp ()
{
  dos_date d = get_date ();
  dos_time t = get_time ();
  return number_text (d.year) + "-" + two (d.month) + "-" + two (d.day) + " " + two (t.hour)
         + ":" + two (t.minute) + ":" + two (t.second);
}

int log_file_append_line (const std::string &dos_name, const std::string &text)
{
  return dos_append_file_checked (dos_name, log_file_timestamp () + "  " + escaped (text) + "\r\n");
}
