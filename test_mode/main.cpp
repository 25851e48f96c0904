// zeb_s: the timed forty-question test.
#include "platform/command_line.h"
#include "test_mode/timed_run.h"

int main(int argc, char** argv) {
  zeb::pc::answer_command_line(argc, argv, "zeb_s",
                               "Test Mode: the forty questions against the 35-minute clock");
  zeb::test_mode::run();
}
