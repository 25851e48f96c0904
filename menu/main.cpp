// zeb_menu: the program the student starts.
#include "menu/menu.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  zeb::pc::answer_command_line(argc, argv, "zeb_menu",
                               "The menu of ZEB Science: shows the student's progress and starts the modes");
  zeb::screen::StartupOptions options;
  options.program_name = "zeb_menu";
  options.probe_graphics = true;
  zeb::screen::start_up(options);
  zeb::menu::run();
}
