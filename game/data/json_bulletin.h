// The standings as JSON (JSONBUL), and the one JSON string form of a stored
// text that rolvan-admin's listings use too.
#pragma once

#include <string>

#include "game/data/standings_view.h"
#include "platform/clock.h"

// A stored text as a JSON string: code page 437 as UTF-8, quotes and
// backslashes escaped, control characters as \u00XX; valid for any bytes.
std::string json_text (const std::string &cp437);

// The whole document, "updated" the given moment.
std::string json_bulletin (const standings &s, const local_moment &updated);
