// The keys for today's BBS packages at the start of a call: the caller's line
// (LINE) and its output (TERMINAL UTF8, also UTF8 and /U) given to the
// caller's port, TERMINAL AUTO left to the probe once the port is open, and the
// per-node log (LOGFILE) started. The runtime's reader puts their values in
// the Door state; without them nothing changes.
#pragma once

// After the drop file is read: the line settings for the caller's port and
// the log's first line.
void door_extras_start ();
