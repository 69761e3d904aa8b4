// The control file's keys and the option for today's BBS packages: the
// caller's line (LINE), UTF-8 callers (UTF8, /U), a per-node log (LOGFILE)
// and an inactivity time-out (INACTIVITY). They reach the door through the
// runtime reader's unrecognised-key handler; without them nothing changes.
#pragma once

#include <cstdint>
#include <string>

struct door_extras_t {
  std::string line;         // the caller's line for this node's COM port
  bool utf8 = false;        // code page 437 sent to the caller as UTF-8
  std::string log_file;     // the per-node log; empty: none
  int32_t inactivity = 0;   // seconds without a key before the end; 0: none
};

extern door_extras_t door_extras;

// Before the control file is read: the defaults, the handler, /U.
void door_extras_install ();

// The handler for the keys the runtime reader does not know itself.
void door_extras_key (const std::string &keyword, const std::string &value_word,
                      const std::string &value_text);

// After the drop file is read: the line settings for the caller's port and
// the log's first line.
void door_extras_start ();
