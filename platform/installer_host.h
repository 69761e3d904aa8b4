// What the installer needs of the host beyond the PC: the executable mode of
// its start script, the absolute directories of the running program and of
// the current directory; and a file's mode, for rolvan --check.
#pragma once

#include <string>

// Makes a file executable for everyone and writable by its owner (mode 0755).
// Returns 0 or a DOS error code.
int dos_set_executable (const std::string &dos_name);

// The permission bits of a file's mode (0644...), the name followed as an
// open follows it. Returns 0 or a DOS error code.
int dos_file_mode (const std::string &dos_name, unsigned &mode);
// The mode's bit that lets every other user read the file.
constexpr unsigned dos_mode_others_read = 04;

// The absolute directory of the running program's own file (its name as
// started, resolved; the system's record of it when the name was looked up
// on the search path); empty when it cannot be found.
std::string program_directory ();

// The absolute current directory; empty when it cannot be found.
std::string current_directory ();
