// The door program's main: --help, -h and --version are answered before
// anything starts; everything else is the game.
#include <cstring>

#include "game/door_check.h"
#include "game/main_menu.h"
#include "platform/program_info.h"
#include "platform/runtime.h"

namespace {

const char usage[] =
  "Usage: rolvan NODE [OPTION...]\n"
  "       rolvan /L [OPTION...]\n"
  "       rolvan --check NODE [/Ppath]\n"
  "       rolvan --help | -h | --version\n"
  "\n"
  "Rolvan, a slot-machine door for bulletin-board systems. Run it in the door\n"
  "directory: it reads the node's control file ROLVAN<NODE>.CTL there, then the\n"
  "drop file the BBS wrote, and keeps its player files there.\n"
  "\n"
  "Parameters:\n"
  "  NODE         the node, 1 to 99: the control file is ROLVAN<NODE>.CTL\n"
  "  /L           local play on the console, as node 1 (ROLVAN1.CTL)\n"
  "\n"
  "  --check NODE reads what a call of the node would read and checks it: one\n"
  "               line per finding, ok:, warning: or error:; nothing is written,\n"
  "               no call starts; exit 0 with no error, 1 with any; with /P the\n"
  "               drop file is read too\n"
  "\n"
  "Options (a slash and a letter, in either case, the value right after it):\n"
  "  /Bn          the line's speed is locked at n bits per second\n"
  "  /L /M /S     local, maintenance or sysop logon (the last one wins)\n"
  "  /Nn          node n for the drop file's name and the screens\n"
  "  /Ppath       the directory of the drop file, instead of BBSPATH\n"
  "  /U           the caller's terminal takes UTF-8\n"
  "\n"
  "Environment:\n"
  "  ROLVAN_CONSOLE        the sysop's screen: tty, none, or a terminal's path\n"
  "  ROLVAN_COM1 ... ROLVAN_COM9\n"
  "                        the caller's line for COM n: a device, stdio, fd:N\n"
  "                        or listen:PORT; \",telnet\" after it speaks telnet\n"
  "  ROLVAN_DRIVE_C ...    the directory that a drive C: ... in a path stands for\n"
  "  ROLVAN_FOSSIL         none: no FOSSIL driver (the door then needs INTERNAL)\n"
  "  COMSPEC, SHELL        the command interpreter the sysop drops to\n"
  "\n"
  "Exit status:\n"
  "  0      every ordinary end of a call, and a control-file or drop-file error\n"
  "  1      --check found an error\n"
  "  4      the node parameter is missing or bad\n"
  "  2 3 5 100 101\n"
  "         a file error (file not found, path not found, access denied, read\n"
  "         past the end, disk write error), after \"Runtime error n\"\n"
  "\n"
  "See rolvan(6), rolvan-door(8) and rolvan-install(8).\n";

}  // namespace

int main (int argc, char **argv)
{
  if (std::optional<int> done = program_info_answer (argc, argv, "rolvan", usage))
    return *done;
  if (argc >= 2 && std::strcmp (argv[1], "--check") == 0) {
    // The node and the options after --check are the check's parameters.
    set_params_for_test (argc - 1, argv + 1);
    return check_door_directory ();
  }
  return run_program (argc, argv, game_main);
}
