// The installer's main body: one straight pass over the frame, the fields,
// the control file and the start script.
#pragma once

// Runs the installer; ends with exit code 0, leaving the screen as it is.
void run_installer ();
