// The installer program: writes a node's control file and start script;
// --help, -h and --version are answered before anything starts.
#include "install/installer.h"
#include "platform/program_info.h"
#include "platform/runtime.h"

namespace {

const char usage[] =
  "Usage: rolvan-install\n"
  "       rolvan-install --help | -h | --version\n"
  "\n"
  "Asks at the console for a door's settings on one node and writes them, in\n"
  "the current directory (the door directory), to the control file named by\n"
  "the door and the node (ROLVAN1.CTL for the door ROLVAN on node 1), and on\n"
  "request the start script rolvan.sh that runs the door beside the installer\n"
  "for that node. An existing control file fills in the fields.\n"
  "\n"
  "Environment:\n"
  "  ROLVAN_CONSOLE   the screen to ask on: tty (the default), or a terminal's path\n"
  "\n"
  "Exit status:\n"
  "  0      the installer ran to its end\n"
  "  1      there is no console to ask on\n"
  "  2 3 5 101\n"
  "         a file error, after \"Runtime error n\"\n"
  "\n"
  "See rolvan-install(8) and rolvan(6).\n";

}  // namespace

int main (int argc, char **argv)
{
  if (std::optional<int> done = program_info_answer (argc, argv, "rolvan-install", usage))
    return *done;
  return run_program (argc, argv, run_installer);
}
