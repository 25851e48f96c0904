#include <cstdio>

#include "tutorial/tutorial.h"

namespace zeb::tutorial {

using namespace zeb::screen;

namespace {

const char* const kModeLines[3] = {"                                      ", "-TEST COMPLETED-",
                                   "-LAST QUESTION- "};

}  // namespace

void show_status_table(int mode) {
  show_window(kStatusWindow, 2);
  clear_window(kStatusWindow);
  WINDOW_XY(kStatusWindow, 0, 0);
  WINDOW_PUTS(kStatusWindow, "                                       CORRECT", 0x07);
  WINDOW_XY(kStatusWindow, 1, 0);
  WINDOW_PUTS(kStatusWindow, "  TOPIC                QUESTIONS    try 1   try 2", 0x07);
  for (int t = 1; t <= 3; ++t) {
    const TopicCount& c = tut().counts[t];
    char line[96];
    std::snprintf(line, sizeof line, " %s   %2d        %2d      %2d", material::kTopicNames[t],
                  c.questions_shown, c.correct_first, c.correct_second);
    WINDOW_XY(kStatusWindow, t + 2, 0);
    WINDOW_PUTS(kStatusWindow, line, 0x0D);
  }
  if (mode < 0 || mode > 2) mode = 0;
  WINDOW_XY(kStatusWindow, 7, 17);
  WINDOW_PUTS(kStatusWindow, kModeLines[mode], 0x0C);
  // Only the last table of a run closes on Escape: it is the way out.
  const int closing = mode == kStatusLastQuestion ? 27 : 32;
  if (mode == kStatusLastQuestion) {
    WINDOW_XY(kStatusWindow, 8, 20);
    WINDOW_PUTS(kStatusWindow, "<ESC> EXIT", 0x07);
  } else {
    WINDOW_XY(kStatusWindow, 8, 15);
    WINDOW_PUTS(kStatusWindow, "<SPACE BAR> CONTINUE", 0x07);
  }
  while ((WINDOW_GETCHE(kScreenWindow) & 0xFF) != closing) {
  }
  hide_window(kStatusWindow, 0);
}

}  // namespace zeb::tutorial
