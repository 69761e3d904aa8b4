// --help, -h and --version as the first parameter: the text goes to standard
// output through the C library, before the console or any signal handler is
// set up, and the process ends as the caller's main returns.
#include "platform/program_info.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "rolvan/version.h"

// Prints the usage text for --help and -h, the name and version for --version.
std::optional<int> program_info_answer (int argc, char **argv, const char *name,
                                        const char *usage)
{
  if (argc < 2)
    return std::nullopt;
  std::string text;
  if (std::strcmp (argv[1], "--help") == 0 || std::strcmp (argv[1], "-h") == 0)
    text = usage;
  else if (std::strcmp (argv[1], "--version") == 0)
    text = std::string (name) + " " + ROLVAN_VERSION + "\n";
  else
    return std::nullopt;
  std::fputs (text.c_str (), stdout);
  return std::fflush (stdout) == 0 && !std::ferror (stdout) ? 0 : 1;
}
