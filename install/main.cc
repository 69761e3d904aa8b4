// The installer program: writes a node's control file and start script.
#include "install/installer.h"
#include "platform/runtime.h"

int main (int argc, char **argv)
{
  return run_program (argc, argv, run_installer);
}
