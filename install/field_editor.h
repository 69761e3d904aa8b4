// Keys and answers at the installer's console: the one-line text field
// editor, single keys read without echo, and Y/N answers.
#pragma once

#include <cstdint>
#include <string>

// An extended key (0 and a scan code) as read_install_key gives it.
constexpr int extended_key = 0x100;

// Reads one key without echo: its code, or extended_key plus the scan code for
// a key the keyboard delivers as two codes. Ends the program when the
// console's terminal has gone or the sysop interrupted the installer.
int read_install_key ();

// Reads keys, converted to upper case, until one is Y or N; true for Y.
bool read_yes_no ();

// Edits a one-line text field at the cursor: starts from text, takes at most
// max_len characters (upper-cased when upper is set), Backspace deletes the
// last one, Enter ends; keys of two codes are ignored. Returns the text; the
// attribute is left at attr. A field asked right after a one-key answer
// (after_one_key) ignores an Enter typed as its first key when it starts
// empty: that Enter confirmed the one-key answer.
std::string edit_field (const std::string &text, int max_len, bool upper, uint8_t attr,
                        bool after_one_key = false);
