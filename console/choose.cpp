/*
 * Matches ZEB_CONSOLE exactly, case included, and hands the chosen factory to pc::boot without
 * calling it; an unset or unknown value keeps the terminal console.
 */
#include "console/choose.h"

#include <cstdlib>
#include <cstring>

namespace zeb::consoles {

void boot(const char* program_name) {
  const char* which = std::getenv("ZEB_CONSOLE");
  auto is = [which](const char* name) { return which != nullptr && std::strcmp(which, name) == 0; };
  auto make = pc::make_terminal_console;
  if (is("script")) {
    make = pc::make_scripted_console;
  } else if (is("web")) {
    make = pc::make_web_console;
  } else if (is("reader")) {
    make = pc::make_reader_console;
  }
  pc::boot(program_name, make);
}

}  // namespace zeb::consoles
