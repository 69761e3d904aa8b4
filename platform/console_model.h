// The PC as the host's console sees it: the text page and its cursor to
// show, and the key decoder that turns the bytes typed there into BIOS codes.
#pragma once

#include <string>

// Starts the console with the page and the key decoder, and gives the lines
// the page for what they show while waiting.
void console_model_start ();

// Moves the keys decoded so far (BIOS codes) to codes; never waits.
void console_model_take_keys (std::string &codes);
