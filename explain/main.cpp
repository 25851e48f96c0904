// zeb_sx: the explanation program. Reviews the recorded answers of a
// finished test or tutorial, filtered and from a chosen start, with the
// explanation of every choice. It only reads the score file.
#include "explain/explain.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  zeb::pc::answer_command_line(argc, argv, "zeb_sx",
                               "Explanation Mode: a review of the recorded answers");
  using namespace zeb;
  screen::StartupOptions options;
  options.program_name = "zeb_sx";
  options.probe_graphics = true;
  options.full_form = true;
  options.scroll = screen::kPassageScroll;
  screen::start_up(options);

  explain::Program prog;
  screen::begin_screen();

  question::make_question_windows(" ZEB SCIENCE - [Explanation Mode] ");
  screen::MAKE_WINDOW(explain::kSummaryWindow, " MY CHOICE | BEST ANSWER ", 20, 24, 22, 53, 1);
  screen::MAKE_WINDOW(explain::kBoundaryWindow, " SESSION STATUS ", 17, 10, 24, 62, 1);
  screen::MAKE_WINDOW(explain::kOptionWindow, " OPTION SELECTION ", 10, 18, 24, 59, 1);
  screen::MAKE_WINDOW(explain::kSearchWindow, "", 0, 0, 24, 78, 0);

  screen::check_read(material::READ_SCORES(prog.record), "READ_SCORES");
  screen::check_read(screen::HELP_FILE(prog.help, "zeb_sx.hlp"), "HELP_FILE");
  explain::run_option_loop(prog);
}
