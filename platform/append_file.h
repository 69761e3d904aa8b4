// Appending to a text file that only ever grows, such as a log: the bytes go
// to its end in one write, and it is created when missing. Only a regular
// file is written to.
#pragma once

#include <string>

// Appends bytes to the end of a file, creating it when it is missing; the
// file is never rewritten. Returns 0 or a DOS error code (dos_access_denied
// for anything but a regular file).
int dos_append_file_checked (const std::string &dos_name, const std::string &bytes);

// True when appending to the name can work: it names a regular file, or
// nothing yet. A device, a pipe or a directory gives false.
bool dos_append_target_ok (const std::string &dos_name);
