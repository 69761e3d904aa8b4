// The program rolvan-admin: --help, -h and --version, then one command on the
// door's data files in the current directory.
#include <iostream>
#include <string>
#include <vector>

#include "game/admin.h"
#include "platform/program_info.h"

int main (int argc, char **argv)
{
  if (std::optional<int> done = program_info_answer (argc, argv, "rolvan-admin", admin_usage))
    return *done;
  admin_result r = admin_run (std::vector<std::string> (argv + 1, argv + argc));
  std::cout << r.out << std::flush;
  std::cerr << r.err << std::flush;
  return r.code;
}
