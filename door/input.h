// Terminal input: keys from the caller's line and the local keyboard, the key
// wait that watches the carrier, the sysop's keys and the status line, the
// translation of ANSI cursor keys, and the line editor with stacked answers.
#pragma once

#include <cstdint>
#include <string>

// Key codes of the caller's cursor keys.
constexpr uint8_t key_up = 5, key_down = 24, key_right = 4, key_left = 19;

bool door_line_char (uint8_t &c);
uint8_t door_wait_key ();
uint8_t door_read_key ();
bool door_key_waiting ();
uint8_t door_read_edit_key ();
void door_read_line (std::string &text, int max_len, bool coloured);
void door_next_stacked (std::string &text);

// The page pause: "<More>" and any key; the caller keeps the word, the local
// screen erases it. door_start names it to door_writeln.
void door_more_prompt ();
