// qs_set: enters a new student's name and writes a fresh score file.
#include "screen/screen.h"
#include "setup/name_entry.h"

int main() {
  zeb::screen::StartupOptions options;
  options.program_name = "qs_set";
  zeb::screen::start_up(options);
  zeb::setup::run();
}
