// The tutorial's status table: questions shown and answered right at the
// first and at the second try, by topic.
#include <cstdio>

#include "platform/pc.h"
#include "tutorial/tutorial.h"

namespace zeb::tutorial {

using namespace zeb::screen;
namespace attr = pc::attr;
namespace key = pc::key;

namespace {

const char* const kModeLines[3] = {"                                      ", "-TEST COMPLETED-",
                                   "-LAST QUESTION- "};

}  // namespace

void show_status_table(const TopicCounts& counts, int mode) {
  show_window(kStatusWindow, 2);
  clear_window(kStatusWindow);
  put_at(kStatusWindow, 0, 0, "                                       CORRECT", attr::kNormal);
  put_at(kStatusWindow, 1, 0, "  TOPIC                QUESTIONS    try 1   try 2", attr::kNormal);
  for (int t = 1; t <= 3; ++t) {
    const TopicCount& c = counts[t];
    char line[96];
    std::snprintf(line, sizeof line, " %s   %2d        %2d      %2d", material::kTopicNames[t],
                  c.questions_shown, c.correct_first, c.correct_second);
    put_at(kStatusWindow, t + 2, 0, line, attr::kMagenta);
  }
  if (mode < 0 || mode > 2) mode = 0;
  put_at(kStatusWindow, 7, 17, kModeLines[mode], attr::kLightRed);
  // Only the last table of a run closes on Escape: it is the way out.
  const uint8_t closing = key::ascii(mode == kStatusLastQuestion ? key::kEscape : key::kSpace);
  if (mode == kStatusLastQuestion)
    put_at(kStatusWindow, 8, 20, "<ESC> EXIT", attr::kNormal);
  else
    put_at(kStatusWindow, 8, 15, "<SPACE BAR> CONTINUE", attr::kNormal);
  while (key::ascii(WINDOW_GETCHE(question::kMainWindow)) != closing) {
  }
  hide_window(kStatusWindow, 0);
}

}  // namespace zeb::tutorial
