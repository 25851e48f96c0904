#include "platform/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zeb::pc {

const char* suite_version() { return ZEB_VERSION; }

void answer_command_line(int argc, char** argv, const char* program_name, const char* summary) {
  if (argc < 2 || argv[1] == nullptr) return;
  const char* word = argv[1];
  if (std::strcmp(word, "--version") == 0 || std::strcmp(word, "-V") == 0) {
    std::printf("%s (ZEB Science) %s\n", program_name, ZEB_VERSION);
    std::exit(0);
  }
  if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) {
    std::printf(
        "Usage: %s [--help | --version]\n"
        "%s.\n"
        "\n"
        "A program of ZEB Science. The menu starts it in the course directory,\n"
        "where it reads the course files and the score file ss_zeb.dat; start\n"
        "the suite with zeb-science (or ./zeb in the source tree).\n"
        "\n"
        "  -h, --help     show this text and end\n"
        "  -V, --version  show the version and end\n",
        program_name, summary);
    std::exit(0);
  }
}

}  // namespace zeb::pc
