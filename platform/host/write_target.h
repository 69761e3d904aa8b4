// Inside the host: the names of a path's directory and file, and the owner a
// file written as root takes. The rule for where a file may be written is
// host_write_target in host.h.
#pragma once

#include <string>

// The directory part of a path ("." for a bare name) and its last component.
std::string host_dir_of (const std::string &path);
std::string host_base_of (const std::string &path);

// Run as root, a file the program makes belongs to the owner and group of the
// directory it is in, and a file it replaces keeps the owner and group of the
// one it replaces (replaced: that file's path); otherwise nothing is changed.
void host_give_owner (int fd, const std::string &path, bool replacing);
