// The standings bulletins: the ANSI and plain ones (ANSBUL, ASCBUL) and the
// web page and JSON forms (HTMLBUL, JSONBUL), all written from the Score
// table as rvscore.dat holds it and the hall of fame, each file in one
// atomic rewrite; a file the write rule refuses is named and the program
// goes on. Under the game and rolvan-admin alike.
#pragma once

#include <string>
#include <vector>

#include "game/data/player_record.h"

// The bulletins' paths as the control file gives them (DOS paths, drive
// letters mapped); an empty path writes no such bulletin.
struct bulletin_paths {
  std::string ansi;   // ANSBUL; without it neither ANSI nor plain is written
  std::string plain;  // ASCBUL
  std::string html;   // HTMLBUL
  std::string json;   // JSONBUL
};

// The bulletin keys of the game's control file, read by its column rule:
// when the line holds one, its path is taken and the result is true.
bool take_bulletin_key (const std::string &line, bulletin_paths &paths);

// Writes every bulletin that has a path; the hall of fame is read from
// rvhof.dat only for the forms that show it. The paths written, in the
// order above; one the write rule refused is left out.
std::vector<std::string> write_standings_bulletins (const bulletin_paths &paths, const std::string &bbs_name,
                                const std::vector<player_record> &table);
