// Appending to a text file that only ever grows, such as a log: the bytes go
// to its end in one write, and it is created when missing.
#pragma once

#include <string>

// Appends bytes to the end of a file, creating it when it is missing; the
// file is never rewritten. Returns 0 or a DOS error code.
int dos_append_file_checked (const std::string &dos_name, const std::string &bytes);
