// The start script with which the BBS runs the door on the node just set up:
// it changes into the door's directory and starts the door program that
// stands beside the installer, with the node.
#pragma once

#include <string>

// The text quoted for the shell: in single quotes, each ' written as '\''.
std::string shell_quote (const std::string &text);

// The script's name: the door name in lower case and ".sh" (rolvan.sh).
std::string start_script_name ();

// The script's bytes, LF lines: change into door_dir (absolute), then run
// the door program in program_dir (absolute) with the node and the
// script's own arguments.
std::string start_script_text (const std::string &door_dir, const std::string &program_dir);

// The script for many nodes: as above, the node being the script's first
// argument (first_node when it has none), which the door's run does not get
// a second time.
std::string start_script_text_for_nodes (const std::string &door_dir,
                                         const std::string &program_dir, int first_node);

// The door's directory (the current one) and the program's, both absolute,
// for a script's text; 0, or a DOS error code with why set.
int start_script_directories (std::string &door_dir, std::string &program_dir, std::string &why);

// Writes the script's bytes into the current directory under its name,
// executable; 0, or a DOS error code with why set (the file and what failed).
int write_start_script_checked (const std::string &text, std::string &why);

// Offers the start script and, on Y, writes it into the current directory,
// executable.
void write_sample_batch ();
