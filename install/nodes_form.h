// The installer's form for many nodes, without a screen: the control file of
// every node asked for, each from one file, the node's own or a new node's
// lines, with the --set lines in it, and one start script for every node.
// The command line is install/nodes_options.*'s; the control file's lines
// and the script's text are install/control_file.*'s and install/start_script.*'s.
#pragma once

#include <string>
#include <vector>

#include "install/nodes_options.h"

// A --set line as written for the node: its key in upper case, every "%N"
// after the key replaced by the node.
std::string set_line_for_node (const std::string &set, int node);

// One node's control file: the base bytes with the node's --set lines in it.
std::string node_control_text (const std::string &base, const std::vector<std::string> &sets,
                               int node);

// What the form printed and how it ended.
struct nodes_result {
  std::string out;  // the files written, one name a line
  std::string err;  // "ERROR: " and the file not written and why
  int code = 0;     // 0, or 1 when a file was not read or not written
};

// Writes the files of the request in the current directory: every file
// checked first (the write rule, a name more than one file answers to), and
// nothing written when one is refused; an existing file keeps its name.
nodes_result write_nodes (const nodes_request &request);
