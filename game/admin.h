// rolvan-admin, the sysop's tool for the door's data files in the current
// directory (or the one -C names): the week's players, the hall of fame,
// removing a player, turning the week now and writing the bulletins. It reads and
// writes the files with the game's own record code, each change one atomic
// rewrite, and changes nothing while a game holds the in-use flag.
#pragma once

#include <string>
#include <vector>

// What a command printed and how it ended.
struct admin_result {
  int code = 0;      // 0 done, 1 refused or failed, 2 not understood
  std::string out;   // for standard output
  std::string err;   // for standard error
};

// Runs one command: its words as given after the program's name (options
// before and after the command, -- ending them).
admin_result admin_run (const std::vector<std::string> &args);

// The usage text, for --help and for a command not understood.
extern const char admin_usage[];
