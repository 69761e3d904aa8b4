// The BIOS keyboard: a key-waiting test and a key read that gives a character,
// or 0 followed by a scan code for an extended key; and the console's line
// input, edited as DOS did. Keys come from the console's terminal; with the
// console "none" there is no keyboard.
#pragma once

#include <cstdint>
#include <string>

// True when a key (or the second code of an extended key) is waiting.
bool kbd_key_pressed ();

// True when keys can come: from the console's terminal, or already in the
// buffer (false with the console "none" and nothing typed ahead).
bool kbd_present ();

// Reads one code, waiting for it without spinning.
uint8_t kbd_read_key ();

// Reads a line from the console: typed characters echo on the screen,
// Backspace deletes, Enter ends the line (and moves to the next one).
// Empty at once when there is no keyboard.
std::string kbd_read_line (int max_len);

// True when the console's terminal hung up, or SIGTERM, SIGHUP or SIGINT
// arrived: local play ends as a lost carrier does.
bool console_hung_up ();

// For tests: puts codes into the keyboard buffer as if typed (an extended key
// is 0 followed by its scan code).
void kbd_push_for_test (const std::string &codes);
