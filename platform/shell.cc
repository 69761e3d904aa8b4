// Dropping to DOS for the sysop: the host's command interpreter.
#include "platform/shell.h"

#include "platform/host/host.h"

bool run_command_interpreter ()
{
  return host_run_shell ();
}
