// intro: a few pages that introduce the science section and the suite.
#include "intro/pages.h"
#include "platform/command_line.h"
#include "screen/screen.h"

int main(int argc, char** argv) {
  zeb::pc::answer_command_line(argc, argv, "intro",
                               "The introduction to the science section and to the suite");
  zeb::screen::StartupOptions options;
  options.program_name = "intro";
  zeb::screen::start_up(options);
  zeb::intro::run();
}
