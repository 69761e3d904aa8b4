// The standings page: the board's name, the all-time and last week's lines
// and this week's top ten in the bulletins' words, the hall of fame in the
// weekly-winners screen's, each text in the colour the ANSI bulletin and the
// screens give it, the 16 PC colours on black.
#include "game/data/html_bulletin.h"

#include "game/data/money_text.h"
#include "game/data/standings_words.h"
#include "platform/code_page.h"
#include "platform/text_conversions.h"
#include "rolvan/version.h"

namespace {

// The PC's 16 colours, by their numbers.
const char *const pc_colours[16] = {
  "000000", "0000AA", "00AA00", "00AAAA", "AA0000", "AA00AA", "AA5500", "AAAAAA",
  "555555", "5555FF", "55FF55", "55FFFF", "FF5555", "FF55FF", "FFFF55", "FFFFFF",
};

// The colours the bulletins give their parts.
constexpr int title_colour = 14, heading_colour = 10, column_colour = 11, name_colour = 12,
              words_colour = 15, date_colour = 14, money_colour = 13;

std::string style_sheet ()
{
  std::string css = "body{background:#000000;color:#AAAAAA;font-family:monospace;margin:1em}\n"
                    "h1,h2{font-size:1em;font-weight:normal;margin:1em 0 0}\n"
                    "p{margin:0}\n"
                    "table{border-collapse:collapse}\n"
                    "th,td{text-align:left;padding:0 2em 0 0;font-weight:normal}\n"
                    "td.money{text-align:right}\n";
  for (int c = 0; c < 16; ++c)
    css += ".c" + std::to_string (c) + "{color:#" + pc_colours[c] + "}\n";
  return css;
}

// A text in a colour; nothing for an empty one (an empty element is no
// valid page's).
std::string span (int colour, const std::string &html)
{
  if (html.empty ())
    return "";
  return "<span class=\"c" + std::to_string (colour) + "\">" + html + "</span>";
}

std::string heading (const char *level, const std::string &text)
{
  return std::string ("<") + level + " class=\"c" + std::to_string (heading_colour) + "\">" + text
         + "</" + level + ">\n";
}

// "name with a score of $money on date".
std::string score_line (const char *id, const player_record &r)
{
  return std::string ("<p id=\"") + id + "\">" + span (name_colour, html_text (r.name))
         + span (words_colour, score_with) + span (date_colour, " $")
         + span (money_colour, money_text (r.money)) + span (words_colour, score_on)
         + span (date_colour, html_text (r.date)) + "</p>\n";
}

// A table of date, name and money rows.
std::string table (const char *id, const std::vector<player_record> &rows)
{
  std::string out = std::string ("<table id=\"") + id + "\">\n<tr class=\"c"
                    + std::to_string (column_colour) + "\"><th>" + date_column + "</th><th>"
                    + name_column + "</th><th>" + score_column + "</th></tr>\n";
  for (const player_record &r : rows)
    out += "<tr><td class=\"c" + std::to_string (date_colour) + "\">" + html_text (r.date)
           + "</td><td class=\"c" + std::to_string (name_colour) + "\">" + html_text (r.name)
           + "</td><td class=\"money\">" + span (date_colour, "$")
           + span (money_colour, money_text (r.money)) + "</td></tr>\n";
  return out + "</table>\n";
}

}  // namespace

std::string html_text (const std::string &cp437)
{
  std::string out;
  for (char c : cp437_to_utf8 (printable_text (cp437))) {
    switch (c) {
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    case '"': out += "&quot;"; break;
    case '\'': out += "&#39;"; break;
    default: out += c;
    }
  }
  return out;
}

std::string html_bulletin (const standings &s)
{
  std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                    "<meta name=\"generator\" content=\"Rolvan " ROLVAN_VERSION "\">\n"
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                    "<title>";
  out += std::string (standings_title) + " - " + html_text (s.bbs_name) + "</title>\n<style>\n"
         + style_sheet () + "</style>\n</head>\n<body>\n";
  out += "<h1 class=\"c" + std::to_string (title_colour) + "\">" + standings_title + "</h1>\n";
  if (!s.bbs_name.empty ())
    out += "<p id=\"bbs\" class=\"c" + std::to_string (money_colour) + "\">"
           + html_text (s.bbs_name) + "</p>\n";
  out += heading ("h2", all_time_heading) + score_line ("all-time", s.all_time);
  out += heading ("h2", last_week_heading) + score_line ("last-week", s.last_week);
  out += heading ("h2", this_week_heading) + table ("top", s.top);
  const std::string began = span (name_colour, html_text (s.hall_of_fame_header.name))
                            + span (date_colour, html_text (s.hall_of_fame_header.date));
  if (!began.empty ())
    out += "<h2>" + began + "</h2>\n";
  out += heading ("h2", hall_of_fame_heading) + table ("hall-of-fame", s.hall_of_fame);
  return out + "</body>\n</html>\n";
}
