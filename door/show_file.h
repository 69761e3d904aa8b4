// Showing a text file to the caller and on the local screen, with the
// extension chosen by the graphics level, the page prompt and the abort keys.
#pragma once

#include <string>

void door_show_file (const std::string &name);
