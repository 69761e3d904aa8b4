// Handing the league's waiting files to the mailer: a file is named in the
// outbound's file-attach list for its board (<net><node>.flo, normal
// flavour) by a line "^" and its absolute path (sent, then deleted), under
// the board's busy flag <net><node>.bsy, as every FidoNet tosser hands files
// to binkd.
#pragma once

#include <string>

#include "game/data/league_settings.h"

// The latest league file waiting in waiting_dir (the highest sequence among
// the names of league files) is named in out_dir's file-attach list for the
// board, once; every older one waiting there is deleted and its line
// dropped from the list. Nothing is done while the board's busy flag is
// there (the mailer is in a session with it): the files wait for the next
// pass. Returns how many files were newly named (0 or 1); a list or flag
// that cannot be written is reported through sysop_warning.
int league_attach_waiting (const std::string &out_dir, const fido_address &board,
                           const std::string &waiting_dir);
