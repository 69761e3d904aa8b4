// The settings of the node being set up, held in memory for the run of the
// installer; the BBS-type word of each digit is the shared vocabulary's
// bbs_type_word.
#pragma once

#include <string>

#include "platform/control_file_words.h"

// One node's settings as the field screens fill them.
struct install_settings {
  std::string door_name;         // upper case, 1 to 6 characters
  std::string node;              // upper case, 1 to 3 characters
  int com_port = 0;              // 0 (from the drop file) or 1 to 9
  std::string sysop_first_name;  // at most 32 characters
  std::string sysop_last_name;   // at most 32 characters
  std::string bbs_name;          // at most 32 characters
  int bbs_type = 1;              // the digit chosen, 0 (DOOR32) to 9
  std::string bbs_path;          // at most 55 characters, case as typed
  bool mono = false;             // local monitor shows no colours
  bool fossil = true;            // the BBS uses a FOSSIL driver
  std::string turns;             // turns per day, as typed
  std::string money;             // money per week, as typed
  std::string ansi_bulletin;     // at most 55 characters, case as typed
  std::string ascii_bulletin;    // at most 55 characters, case as typed
};

// Capacities of the text settings.
constexpr int door_name_length = 6;
constexpr int node_length = 3;
constexpr int name_length = 32;
constexpr int path_length = 55;
constexpr int turns_typed_length = 2;
constexpr int turns_file_length = 3;
constexpr int money_length = 7;

// The settings of this run.
extern install_settings inst;

// The BBS type digit of DOOR32.SYS.
constexpr int door32_digit = 0;

// True when the door being set up is this game, whose own settings are asked
// and written only then.
bool is_game_door ();
