// The drop-file readers, one per drop-file kind, and what they share with
// the DOOR32.SYS reader and the console logons: the name rule, the missing
// file's message and the drop-file error. Each reader puts the file's values
// into the Door state as they stand; read_drop_file normalises them.
#pragma once

#include <cstdint>
#include <string>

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

// The message shown when the drop file of a BBS type cannot be opened.
std::string drop_file_missing_message (int bbs_type);

// The configuration error's form with the message and its detail (which
// file, and why); then the program ends with exit code 0.
[[noreturn]] void drop_file_error (const std::string &message, const std::string &detail);

// The control file's COMPORT (or FORCECOM), kept by read_drop_file before it
// clears com_port: the PCBoard 12 record names no port.
extern uint8_t control_file_com_port;
