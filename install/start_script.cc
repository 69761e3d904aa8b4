// Writes the node's start script: a POSIX shell script, LF lines, mode 0755,
// whose paths are quoted so that no character of a directory name changes
// what the shell runs.
#include "install/start_script.h"

#include "install/field_editor.h"
#include "install/screen.h"
#include "install/settings.h"
#include "platform/dos_file.h"
#include "platform/installer_host.h"
#include "platform/runtime.h"

namespace {

std::string lower_text (const std::string &text)
{
  std::string s = text;
  for (char &c : s)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char> (c - 'A' + 'a');
  return s;
}

// True when the word means the same to the shell without quotes.
bool is_plain_word (const std::string &word)
{
  if (word.empty ())
    return false;
  for (char c : word) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                 (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!plain)
      return false;
  }
  return true;
}

}  // namespace

std::string shell_quote (const std::string &text)
{
  std::string q = "'";
  for (char c : text) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  q += '\'';
  return q;
}

std::string start_script_name ()
{
  return lower_text (inst.door_name) + ".sh";
}

namespace {

// The script's first line and its change into door_dir; then the lines
// before the door runs, and its run with the node word and the script's
// remaining arguments.
std::string script_text (const std::string &door_dir, const std::string &program_dir,
                         const std::string &before_run, const std::string &node_word)
{
  std::string program = program_dir;
  if (program.empty () || program.back () != '/')
    program += '/';
  program += lower_text (inst.door_name);

  std::string text = "#!/bin/sh\n";
  text += "cd " + shell_quote (door_dir) + " || exit 1\n";
  text += before_run;
  text += "exec " + shell_quote (program) + " " + node_word + " \"$@\"\n";
  return text;
}

}  // namespace

std::string start_script_text (const std::string &door_dir, const std::string &program_dir)
{
  std::string node = is_plain_word (inst.node) ? inst.node : shell_quote (inst.node);
  return script_text (door_dir, program_dir, "", node);
}

std::string start_script_text_for_nodes (const std::string &door_dir,
                                         const std::string &program_dir, int first_node)
{
  return script_text (door_dir, program_dir,
                      "node=\"${1:-" + std::to_string (first_node) + "}\"\n"
                      "if [ \"$#\" -gt 0 ]; then shift; fi\n",
                      "\"$node\"");
}

int write_start_script_checked (const std::string &text, std::string &why)
{
  std::string name = start_script_name ();
  int code = dos_rewrite_file_checked (name, text);
  if (code != dos_ok) {
    why = dos_failure_detail ();
    return code;
  }
  code = dos_set_executable (name);
  if (code != dos_ok)
    why = name + ": its mode cannot be set to 0755";
  return code;
}

int start_script_directories (std::string &door_dir, std::string &program_dir, std::string &why)
{
  door_dir = current_directory ();
  program_dir = program_directory ();
  if (!door_dir.empty () && !program_dir.empty ())
    return dos_ok;
  why = door_dir.empty () ? "the current directory cannot be found"
                          : "the installer's own directory cannot be found";
  return dos_path_not_found;
}

void write_sample_batch ()
{
  blank_help_rows (13, 21);
  write_at (8, 14, attr_black_on_light_grey,
            padded ("You may now have a sample batch File created for this door.", 68));
  write_at (8, 15, attr_black_on_light_grey,
            padded ("This is just a sample, it may need to be edited for your particular", 68));
  write_at (8, 16, attr_black_on_light_grey, padded ("needs.", 68));

  write_at (13, prompt_row, attr_light_cyan_on_brown,
            inst.door_name + inst.node + ".CTL Has been saved, create a sample batch file now?");
  write_at (8, input_row, attr_white_on_brown, std::string (67, ' '));
  write_at (8, input_row, attr_white_on_brown, "Create sample batchfile (Y/N)?");
  if (!read_yes_no ())
    return;

  std::string door_dir, program_dir, why;
  int code = start_script_directories (door_dir, program_dir, why);
  if (code == dos_ok)
    code = write_start_script_checked (start_script_text (door_dir, program_dir), why);
  if (code != dos_ok)
    run_error_with (code, why);
}
