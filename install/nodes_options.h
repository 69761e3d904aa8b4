// The command line of the installer's form for many nodes: the NODES list
// (a node, a range, a list), --from FILE and the --set lines, checked before
// anything is read or written. What the form writes is install/nodes_form.*'s.
#pragma once

#include <string>
#include <vector>

// What the form is asked to do.
struct nodes_request {
  std::vector<int> nodes;         // ascending, each once, 1 to 99
  bool from_given = false;
  std::string from;               // the file every control file starts from
  std::vector<std::string> sets;  // the --set lines, in their order
};

// The highest node the door reads a control file for (two characters).
constexpr int highest_node = 99;

// Reads NODES: a node "3", a range "1-4", or a list of both "1,3,5-8"; every
// node 1 to 99 (one or two digits), a range not downwards. The nodes come
// out ascending, each once. False for anything else.
bool parse_node_list (const std::string &text, std::vector<int> &nodes);

// True when the text is a --set line: a key of letters and digits beginning
// with a letter, in column 1, then nothing or a space and the value; no
// control characters.
bool valid_set_line (const std::string &text);

// Reads the parameters after the program's name ("--nodes NODES" or
// "--nodes=NODES", likewise --from and --set). Returns empty with the request
// filled, or what is wrong ("unknown option '--bogus'").
std::string parse_nodes_options (const std::vector<std::string> &args, nodes_request &request);
