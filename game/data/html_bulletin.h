// The standings as one HTML5 page (HTMLBUL): UTF-8, no script and no outside
// file, the ANSI bulletin's colours in a small inline style sheet.
#pragma once

#include <string>

#include "game/data/standings_view.h"

// A stored text for the page: control characters as dots (as the bulletins
// write them), code page 437 as UTF-8, and < > & " ' as their references.
std::string html_text (const std::string &cp437);

// The whole page.
std::string html_bulletin (const standings &s);
