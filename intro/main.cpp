// intro: a few pages that introduce the science section and the suite.
#include "intro/pages.h"
#include "screen/screen.h"

int main() {
  zeb::screen::StartupOptions options;
  options.program_name = "intro";
  zeb::screen::start_up(options);
  zeb::intro::run();
}
