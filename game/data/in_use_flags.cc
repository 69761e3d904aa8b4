// The in-use flags' names and their holder's text, for the game that takes a
// flag and for rolvan-admin, which takes every flag before it changes a file.
#include "game/data/in_use_flags.h"

#include "game/data/player_record.h"
#include "platform/dos_file.h"
#include "platform/text_conversions.h"

// The player's own flag: each byte of his stored name as two hex digits.
std::string player_flag_name (const std::string &player_name)
{
  return std::string (player_flag_directory) + "/" + hex_text (stored_name (player_name));
}

// rvinuse.flg for one node at a time, the player's own under MULTINODE.
std::string in_use_flag_name (bool multinode, const std::string &player_name)
{
  return multinode ? player_flag_name (player_name) : in_use_flag_file;
}

// "NAME node" and a line end.
std::string holder_text (const std::string &name, int node)
{
  return name + " " + std::to_string (node) + "\r\n";
}

// The first line, read as a text file's line.
std::string holder_line (const std::string &text)
{
  text_reader holder;
  holder.open_text (text);
  return holder.read_line ();
}
