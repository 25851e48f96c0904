// zeb_menu: the program the student starts.
#include "menu/menu.h"

int main() {
  zeb::screen::StartupOptions options;
  options.program_name = "zeb_menu";
  options.probe_graphics = true;
  zeb::screen::start_up(options);
  zeb::menu::run();
}
