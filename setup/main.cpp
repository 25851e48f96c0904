// qs_set: enters a new student's name and writes a fresh score file.
#include <cstring>

#include "platform/command_line.h"
#include "screen/screen.h"
#include "setup/name_entry.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], zeb::setup::kNewStudentOption) == 0)
    return zeb::setup::write_new_student();
  zeb::pc::answer_command_line(argc, argv, "qs_set",
                               "Enter Name \\ Clear Score File: a fresh score file for a new student");
  zeb::screen::StartupOptions options;
  options.program_name = "qs_set";
  zeb::screen::start_up(options);
  zeb::setup::run();
}
