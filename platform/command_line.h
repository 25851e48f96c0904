// The two words every program of the suite answers on its command line,
// --help and --version, before any screen is set up. The menu starts the
// programs with no words after their name, so nothing else is looked at.
#pragma once

namespace zeb::pc {

// The suite's version, as the build was configured.
const char* suite_version();

// When argv[1] is --help (-h) or --version (-V), writes the answer to
// standard output and ends the program with exit code 0; otherwise returns.
// `summary` is the program's one-line description.
void answer_command_line(int argc, char** argv, const char* program_name, const char* summary);

}  // namespace zeb::pc
