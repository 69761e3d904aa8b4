// What a descriptor, a path or a line setting is connected to: the terminal
// device (the controlling terminal for /dev/tty), else the file, pipe or
// socket itself. Two names of one terminal have one identity.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct terminal_identity {
  bool known = false, device = false;
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator== (const terminal_identity &o) const
  {
    return known && o.known && device == o.device && dev == o.dev && ino == o.ino;
  }
};

// What descriptor fd is connected to; unknown when it is not open.
terminal_identity identity_of_descriptor (int fd);

// What a line setting (in the forms of ROLVAN_COM<n>) is connected to, seen
// before it is connected: standard input and output, an inherited
// descriptor, a device; nothing for a caller still to come on a port.
std::vector<terminal_identity> identities_of_setting (const std::string &setting);

// True when one of ids is id.
bool identity_among (const std::vector<terminal_identity> &ids, const terminal_identity &id);
