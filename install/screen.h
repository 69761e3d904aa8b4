// The installer's one framed screen: the frame with its data-entry and help
// windows, the colours used in them, and writing a text at a position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Attributes of the installer's screen, foreground on background.
constexpr uint8_t attr_yellow_on_blue = 0x1E;
constexpr uint8_t attr_light_red_on_blue = 0x1C;
constexpr uint8_t attr_black_on_blue = 0x10;
constexpr uint8_t attr_blue_on_brown = 0x61;
constexpr uint8_t attr_light_red_on_brown = 0x6C;
constexpr uint8_t attr_yellow_on_brown = 0x6E;
constexpr uint8_t attr_light_cyan_on_brown = 0x6B;
constexpr uint8_t attr_white_on_brown = 0x6F;
constexpr uint8_t attr_blue_on_light_grey = 0x71;
constexpr uint8_t attr_light_red_on_light_grey = 0x7C;
constexpr uint8_t attr_black_on_light_grey = 0x70;
constexpr uint8_t attr_light_grey_on_black = 0x07;
constexpr uint8_t attr_black = 0x00;

// Rows of the two windows the field screens write into.
constexpr int prompt_row = 7;
constexpr int input_row = 8;
constexpr int help_first_row = 14;

// Clears the screen to black and paints the frame row by row.
void draw_install_screen ();

// Writes text at (x, y) in the attribute; the attribute stays set.
void write_at (int x, int y, uint8_t attr, std::string_view text);

// The text cut or padded with spaces to exactly width characters.
std::string padded (std::string_view text, int width);

// Blanks rows first to last of the help window: 69 spaces at column 6,
// black on light grey.
void blank_help_rows (int first, int last);
