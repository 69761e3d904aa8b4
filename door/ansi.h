// The local ANSI interpreter: draws ANSI screens and plays ANSI music on the
// local screen while a file is shown. Bytes in, screen cells (and speaker
// calls) out.
#pragma once

#include <string>

void ansi_install ();
void ansi_write (const std::string &text);
void ansi_play (const std::string &music);
