// The installer's field screens, one per setting, in the order they are
// asked: each writes its help lines, prompt and label, takes its answer and
// stores it into the settings.
#pragma once

#include <string>

void ask_door_name ();
void ask_node ();
void ask_com_port ();
void ask_sysop_first_name ();
void ask_sysop_last_name ();
void ask_bbs_name ();
void ask_bbs_type ();
void ask_bbs_path ();
void ask_mono_monitor ();
void ask_fossil_driver ();
void ask_turns_per_day ();
void ask_money_per_week ();
void ask_ansi_bulletin ();
void ask_ascii_bulletin ();

// A drop-file path as the BBS path field keeps it: a path that is not empty
// and does not end in a separator gets the one it already uses ("/" when it
// has "/" and no "\", else "\"), then the result is cut to 55 characters.
std::string finish_bbs_path (const std::string &path);
