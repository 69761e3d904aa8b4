// The in-use flags: lock files that keep a second caller out of a game being
// played. One node at a time: rvinuse.flg for the whole door; under
// MULTINODE each player's own in rvinuse.d/, named by his stored name in
// hexadecimal so that no name makes a path. A flag holds its holder's text:
// his name and node on one line.
#pragma once

#include <string>

// The one-node game's flag, and the directory of the players' own flags.
constexpr const char *in_use_flag_file = "rvinuse.flg";
constexpr const char *player_flag_directory = "rvinuse.d";

// rvinuse.d/ and the player's stored name in hexadecimal.
std::string player_flag_name (const std::string &player_name);
// The flag a game of this player takes: rvinuse.flg, or under MULTINODE
// his own.
std::string in_use_flag_name (bool multinode, const std::string &player_name);

// What a flag (or the data lock) says while its holder plays: name, a blank,
// the node, CR LF.
std::string holder_text (const std::string &name, int node);
// The first line of a holder's text, as another program shows it.
std::string holder_line (const std::string &text);
