// Reads the many-nodes form's parameters: the options and their values, the
// NODES grammar and the --set line's form.
#include "install/nodes_options.h"

#include <algorithm>

namespace {

// A node of one or two digits, 1 to 99; -1 for anything else.
int node_number (const std::string &text)
{
  if (text.empty () || text.size () > 2)
    return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return -1;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= highest_node ? n : -1;
}

bool is_letter (char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_digit (char c)
{
  return c >= '0' && c <= '9';
}

// The options that take a value.
enum class option { nodes, from, set, none };

option option_named (const std::string &name)
{
  if (name == "--nodes")
    return option::nodes;
  if (name == "--from")
    return option::from;
  if (name == "--set")
    return option::set;
  return option::none;
}

}  // namespace

bool parse_node_list (const std::string &text, std::vector<int> &nodes)
{
  std::vector<int> found;
  std::size_t from = 0;
  while (true) {
    std::size_t comma = text.find (',', from);
    std::string item = text.substr (from, comma == std::string::npos ? std::string::npos : comma - from);
    std::size_t dash = item.find ('-');
    int first = node_number (item.substr (0, dash));
    int last = dash == std::string::npos ? first : node_number (item.substr (dash + 1));
    if (first < 0 || last < first)
      return false;
    for (int n = first; n <= last; n++)
      found.push_back (n);
    if (comma == std::string::npos)
      break;
    from = comma + 1;
  }
  std::sort (found.begin (), found.end ());
  found.erase (std::unique (found.begin (), found.end ()), found.end ());
  nodes = found;
  return true;
}

bool valid_set_line (const std::string &text)
{
  if (text.empty () || !is_letter (text[0]))
    return false;
  std::size_t end = 0;
  while (end < text.size () && (is_letter (text[end]) || is_digit (text[end])))
    end++;
  if (end < text.size () && text[end] != ' ')
    return false;
  for (char c : text)
    if (static_cast<unsigned char> (c) < 0x20 || c == 0x7f)
      return false;
  return true;
}

std::string parse_nodes_options (const std::vector<std::string> &args, nodes_request &request)
{
  request = nodes_request ();
  bool nodes_given = false;
  for (std::size_t i = 0; i < args.size (); i++) {
    std::string name = args[i], value;
    std::size_t equals = name.find ('=');
    bool joined = name.compare (0, 2, "--") == 0 && equals != std::string::npos;
    if (joined) {
      value = name.substr (equals + 1);
      name.resize (equals);
    }
    option which = option_named (name);
    if (which == option::none)
      return name.compare (0, 1, "-") == 0 ? "unknown option '" + name + "'"
                                           : "unexpected parameter '" + name + "'";
    if (!joined) {
      if (i + 1 == args.size ())
        return name + " needs a value";
      value = args[++i];
    }
    switch (which) {
      case option::nodes:
        if (nodes_given)
          return "--nodes is given twice";
        if (!parse_node_list (value, request.nodes))
          return "--nodes " + value + ": not a node, a range or a list of nodes 1 to 99";
        nodes_given = true;
        break;
      case option::from:
        if (request.from_given)
          return "--from is given twice";
        if (value.empty ())
          return "--from needs a file";
        request.from_given = true;
        request.from = value;
        break;
      case option::set:
        if (!valid_set_line (value))
          return "--set '" + value + "': not a line KEY VALUE (a key of letters and digits)";
        request.sets.push_back (value);
        break;
      case option::none:
        break;
    }
  }
  if (!nodes_given)
    return "--nodes is missing";
  return "";
}
