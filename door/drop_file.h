// Reading the BBS's drop file for the configured BBS type (or running a
// console logon), then normalising the Door state: names in upper case,
// node 0 as 1, colour from graphics, time cut to the maximum.
#pragma once

#include <string>

void read_drop_file ();

// The readers, one per drop-file kind.
void read_dorinfo ();
void read_pcboard12 ();
void read_pcboard14 ();
void read_info_bbs ();
void read_chain_txt ();
void read_callinfo_bbs ();
void read_door_sys ();
void read_sfdoors_dat ();
void read_jumper_dat ();

// Text before the first space is the first name; every later non-space
// character goes to the last name.
void split_user_name (const std::string &name, std::string &first, std::string &last);

[[noreturn]] void drop_file_error (int kind);
