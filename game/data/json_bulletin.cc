// The standings as one JSON object: the board, the week and its Monday, the
// time written (RFC 3339, local time with its offset), this week's top ten,
// the all-time and last week's tops and the hall of fame. Dates are ISO 8601
// (null for a stored text that is no date), names UTF-8.
#include "game/data/json_bulletin.h"

#include "game/data/dates.h"
#include "platform/code_page.h"

namespace {

std::string two (int n)
{
  return std::string (n < 10 ? "0" : "") + std::to_string (n);
}

std::string rfc3339 (const local_moment &m)
{
  const int offset = m.utc_offset_minutes < 0 ? -m.utc_offset_minutes : m.utc_offset_minutes;
  return std::to_string (m.date.year) + "-" + two (m.date.month) + "-" + two (m.date.day) + "T"
         + two (m.time.hour) + ":" + two (m.time.minute) + ":" + two (m.time.second)
         + (m.utc_offset_minutes < 0 ? "-" : "+") + two (offset / 60) + ":" + two (offset % 60);
}

std::string json_date (const std::string &stored)
{
  const std::string iso = iso_date (stored);
  return iso.empty () ? "null" : "\"" + iso + "\"";
}

std::string score (const player_record &r)
{
  return "{\"name\": " + json_text (r.name) + ", \"money\": " + std::to_string (r.money)
         + ", \"date\": " + json_date (r.date) + "}";
}

}  // namespace

std::string json_text (const std::string &cp437)
{
  std::string out = "\"";
  for (char c : cp437_to_utf8 (cp437)) {
    unsigned char u = static_cast<unsigned char> (c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string json_bulletin (const standings &s, const local_moment &updated)
{
  std::string out = "{\n  \"bbs\": " + json_text (s.bbs_name) + ",\n  \"week\": "
                    + std::to_string (s.week) + ",\n  \"week_of\": \"" + iso_monday_of_week (s.week)
                    + "\",\n  \"updated\": \"" + rfc3339 (updated) + "\",\n  \"top\": [";
  for (std::size_t i = 0; i < s.top.size (); ++i) {
    const player_record &r = s.top[i];
    out += std::string (i ? "," : "") + "\n    {\"place\": " + std::to_string (i + 1)
           + ", \"name\": " + json_text (r.name) + ", \"money\": " + std::to_string (r.money)
           + ", \"date\": " + json_date (r.date) + "}";
  }
  out += std::string (s.top.empty () ? "" : "\n  ") + "],\n  \"all_time\": " + score (s.all_time)
         + ",\n  \"last_week\": " + score (s.last_week) + ",\n  \"hall_of_fame\": [";
  for (std::size_t i = 0; i < s.hall_of_fame.size (); ++i) {
    const player_record &r = s.hall_of_fame[i];
    out += std::string (i ? "," : "") + "\n    {\"date\": " + json_date (r.date)
           + ", \"name\": " + json_text (r.name) + ", \"money\": " + std::to_string (r.money) + "}";
  }
  return out + (s.hall_of_fame.empty () ? "" : "\n  ") + "]\n}\n";
}
