// The installer program: at the console, one node's control file and start
// script; with --nodes, many nodes' without a screen. --help, -h and
// --version are answered before anything starts.
#include <iostream>
#include <string>
#include <vector>

#include "install/installer.h"
#include "install/nodes_form.h"
#include "install/nodes_options.h"
#include "platform/program_info.h"
#include "platform/runtime.h"

namespace {

const char usage[] =
  "Usage: rolvan-install\n"
  "       rolvan-install --nodes NODES [--from FILE] [--set 'KEY VALUE']...\n"
  "       rolvan-install --help | -h | --version\n"
  "\n"
  "Asks at the console for a door's settings on one node and writes them, in\n"
  "the current directory (the door directory), to the control file named by\n"
  "the door and the node (ROLVAN1.ctl for the door ROLVAN on node 1; the door\n"
  "reads it whatever the case of its name), and on request the start script\n"
  "rolvan.sh that runs the door beside the installer for that node. An\n"
  "existing control file fills in the fields and keeps its name.\n"
  "\n"
  "With --nodes it asks nothing: it writes the control file of every node in\n"
  "NODES and rolvan.sh, which runs the node given as its first argument, and\n"
  "prints the names of the files written.\n"
  "  --nodes NODES      a node (1 to 99), a range 1-4 or a list 1,3,5-8\n"
  "  --from FILE        every control file from FILE; without it, from the\n"
  "                     node's own file, else from a new node's lines\n"
  "  --set 'KEY VALUE'  the line of KEY replaced, or added at the end; %N in\n"
  "                     it stands for the node; given as often as needed\n"
  "\n"
  "Environment:\n"
  "  ROLVAN_CONSOLE   the screen to ask on: tty (the default), or a terminal's path\n"
  "\n"
  "Exit status:\n"
  "  0      the installer ran to its end\n"
  "  1      there is no console to ask on, or a file was not read or not\n"
  "         written (named after \"ERROR:\")\n"
  "  2      a parameter it does not take (with this text on standard error)\n"
  "  2 3 5 101\n"
  "         a file error, after \"Runtime error n\"\n"
  "\n"
  "See rolvan-install(8) and rolvan(6).\n";

}  // namespace

int main (int argc, char **argv)
{
  if (std::optional<int> done = program_info_answer (argc, argv, "rolvan-install", usage))
    return *done;
  if (argc < 2)
    return run_program (argc, argv, run_installer);

  nodes_request request;
  std::string wrong = parse_nodes_options (std::vector<std::string> (argv + 1, argv + argc), request);
  if (!wrong.empty ()) {
    std::cerr << "rolvan-install: " << wrong << "\n\n" << usage << std::flush;
    return 2;
  }
  // The form runs without the console; the start script names the
  // program's own directory, found from parameter 0.
  set_params_for_test (argc, argv);
  nodes_result result = write_nodes (request);
  std::cout << result.out << std::flush;
  std::cerr << result.err << std::flush;
  return result.code;
}
