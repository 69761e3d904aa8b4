// A program's answers to the usual first parameters of a command line, given
// before anything else starts: --help and -h print its usage text, --version
// its name and version, both on standard output. Every other parameter is
// left to the program, so the design's own ("/?", a node) keep their meaning.
#pragma once

#include <optional>

// The exit code once the usage text or the version has been printed for the
// first parameter (0, or 1 when standard output could not take it); empty
// when the first parameter asks for neither.
std::optional<int> program_info_answer (int argc, char **argv, const char *name,
                                        const char *usage);
