// The console a program is shown on. The machine knows only the Console
// interface; this is the one place that knows the four consoles, so the
// machine's code never includes theirs.
#pragma once
#include <memory>

#include "platform/machine.h"

namespace zeb::pc {

// Made by the consoles' own files.
std::unique_ptr<Console> make_terminal_console();
std::unique_ptr<Console> make_scripted_console();
std::unique_ptr<Console> make_web_console();
std::unique_ptr<Console> make_reader_console();

}  // namespace zeb::pc

namespace zeb::consoles {

// Boots the machine on the console ZEB_CONSOLE names (script, web or
// reader; the terminal otherwise). Every program calls it first.
void boot(const char* program_name);

}  // namespace zeb::consoles
