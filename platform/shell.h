// Running the command interpreter for the sysop: COMSPEC, else SHELL, else
// /bin/sh, on the console's terminal in its normal mode, waiting until it ends.
#pragma once

// Runs the interpreter with an empty command line; the screen is shown again
// afterwards. Does nothing with the console "none". Returns false when
// nothing could be run.
bool run_command_interpreter ();
