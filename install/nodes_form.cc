// Writes the control files of many nodes and their one start script: every
// name checked, every file's bytes made, then the files written.
#include "install/nodes_form.h"

#include "install/control_file.h"
#include "install/settings.h"
#include "install/start_script.h"
#include "platform/control_file_words.h"
#include "platform/dos_file.h"

namespace {

// The name the file has on the disk (an existing file's own), without its directory.
std::string name_on_disk (const std::string &dos_name)
{
  std::string path;
  if (dos_resolve (dos_name, path) != dos_ok)
    return dos_name;
  std::size_t slash = path.rfind ('/');
  return slash == std::string::npos ? path : path.substr (slash + 1);
}

// Checks that a file may be written: none other answers to its name, and
// the write rule allows it; else the words of the refusal.
std::string refusal_of (const std::string &dos_name)
{
  std::string clash = dos_names_clash (dos_name);
  if (!clash.empty ())
    return clash;
  return dos_write_target_checked (dos_name) == dos_ok ? "" : dos_failure_detail ();
}

// The bytes a node's file starts from: FILE's, else the node's own file's,
// else a new node's lines. False, with why set, when a file cannot be read.
bool base_text (const nodes_request &request, const std::string &from_bytes,
                const std::string &name, std::string &bytes, std::string &why)
{
  if (request.from_given) {
    bytes = from_bytes;
    return true;
  }
  int code = dos_read_file_checked (name, bytes, dos_small_file_limit);
  if (code == dos_file_not_found) {
    bytes = new_control_file_text ();
    return true;
  }
  if (code != dos_ok)
    why = dos_failure_detail ();
  return code == dos_ok;
}

nodes_result failed (nodes_result result, const std::string &why)
{
  result.err += "ERROR: " + why + "\n";
  result.code = 1;
  return result;
}

}  // namespace

std::string set_line_for_node (const std::string &set, int node)
{
  std::string key = config_word (set, 1);
  std::string rest = set.substr (std::min (key.size (), set.size ()));
  const std::string number = std::to_string (node);
  for (std::size_t at = rest.find ("%N"); at != std::string::npos; at = rest.find ("%N", at + number.size ()))
    rest.replace (at, 2, number);
  return key + rest;
}

std::string node_control_text (const std::string &base, const std::vector<std::string> &sets,
                               int node)
{
  std::vector<std::string> lines;
  for (const std::string &set : sets)
    lines.push_back (set_line_for_node (set, node));
  return control_file_with_lines (base, lines);
}

nodes_result write_nodes (const nodes_request &request)
{
  nodes_result result;
  if (request.nodes.empty ())
    return failed (result, "no node to write");
  inst = install_settings ();
  inst.door_name = "ROLVAN";

  struct node_file {
    std::string name;
    std::string bytes;
  };
  std::vector<node_file> files;
  for (int node : request.nodes) {
    inst.node = std::to_string (node);
    files.push_back ({control_file_name (), ""});
  }
  files.push_back ({start_script_name (), ""});
  for (const node_file &f : files) {
    std::string why = refusal_of (f.name);
    if (!why.empty ())
      return failed (result, why);
  }

  std::string from_bytes, door_dir, program_dir, why;
  if (request.from_given && dos_read_file_checked (request.from, from_bytes, dos_small_file_limit) != dos_ok)
    return failed (result, dos_failure_detail ());
  for (std::size_t i = 0; i < request.nodes.size (); i++) {
    std::string base;
    if (!base_text (request, from_bytes, files[i].name, base, why))
      return failed (result, why);
    files[i].bytes = node_control_text (base, request.sets, request.nodes[i]);
  }
  if (start_script_directories (door_dir, program_dir, why) != dos_ok)
    return failed (result, why);

  for (std::size_t i = 0; i < request.nodes.size (); i++) {
    if (dos_rewrite_file_checked (files[i].name, files[i].bytes) != dos_ok)
      return failed (result, dos_failure_detail ());
    result.out += name_on_disk (files[i].name) + "\n";
  }
  if (write_start_script_checked (
          start_script_text_for_nodes (door_dir, program_dir, request.nodes.front ()), why) != dos_ok)
    return failed (result, why);
  result.out += name_on_disk (start_script_name ()) + "\n";
  return result;
}
