// rolvan --check NODE: what a call of the node would read, looked at without
// starting one (no console, no line, nothing written), one line per finding
// on standard output: "ok: ", "warning: " or "error: ", the file or setting,
// and what is wrong.
#pragma once

// Checks the door directory (the current one) for the node in parameter 1;
// the exit code: 0 with no error, 1 with any.
int check_door_directory ();
