// The node's control file as the installer reads and writes it: its name, the
// pre-filling of the fields from an existing file, the first file written for
// a new node, and the summary with the final save.
#pragma once

#include <string>
#include <vector>

// True when the name is not empty and a file of that name opens for reading.
bool installer_file_exists (const std::string &name);

// The control file's name: door name, node and ".ctl" (ROLVAN1.ctl).
std::string control_file_name ();

// Takes one line of an existing control file into the settings when it
// begins, in column 1, with one of the keys the fields start from, in upper
// case; the value starts after the key and one more character.
void apply_control_line (const std::string &line);

// The bytes of the first file written for a new node, from the settings.
std::string new_control_file_text ();

// One line the save writes: its key and its whole text.
struct control_line {
  std::string key;
  std::string text;
};

// The lines the save writes, in their order, from the settings.
std::vector<control_line> final_control_lines ();

// The bytes of those lines, each ended by CR LF: a file written from nothing.
std::string final_control_file_text ();

// The control file the save writes over existing bytes: each line of a key
// the save edits takes the key's new line in its place (a second line of the
// same key goes, as does a key no longer written); a key the file lacks goes
// beside its neighbours in the order above; every other line (comments,
// other keys) stays where it is. Lines end with CR LF.
std::string merged_control_file_text (const std::string &existing);

// Which key a line holds, as the save tells it: the door's reading (the
// line's first word), and for BBSPATH and the game's keys also the game's
// (the key in column 1).
bool control_file_line_holds (const std::string &line, const std::string &key);

// The lines of a file's bytes, without their ends (LF, or CR LF).
std::vector<std::string> file_lines (const std::string &bytes);

// The control file with each of the lines in it: a line takes the place of
// the first line that holds its key (its first word), later lines of that key
// go; a key the file lacks is added at the end. Other lines stay as they
// are; lines end with CR LF.
std::string control_file_with_lines (const std::string &existing,
                                     const std::vector<std::string> &lines);

// Fills the settings from the node's control file, or asks whether to create
// one and, on Y, writes the first file at once (on N the program ends).
void load_or_create_control_file ();

// Shows the summary of the settings, asks whether to save them and on Y
// writes the control file anew.
void confirm_and_save_control_file ();
