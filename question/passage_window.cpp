#include "question/passage_window.h"

#include <cstdio>

#include "platform/pc.h"
#include "question/question_screen.h"
#include "screen/screen.h"

namespace zeb::question {

using namespace zeb::screen;
using material::PassageState;
using material::PassageView;
using material::ViewStep;

namespace {

void write_row(const PassageState& state, int row, int line) {
  WINDOW_XY(kPassageWindow, row, 0);
  WINDOW_PUTS(kPassageWindow, state.buffer.line(line), pc::attr::kCyan);
}

}  // namespace

void show_passage(PassageState& state) {
  state.passage_lines = static_cast<int16_t>(pc::read_field(state.buffer.line(1), 0));
  state.passage_top = 2;
  state.passage_bottom = 7;
  clear_window(kPassageWindow);
  int last = state.passage_lines + 1;
  if (last > 7) last = 7;
  for (int n = 2; n <= last; ++n) write_row(state, n - 2, n);
}

void scroll_passage_up(PassageState& state) {
  if (state.passage_bottom > state.passage_lines) return;
  // A damaged count beyond the stored lines stops at the last one.
  if (state.passage_bottom + 1 > state.buffer.lines()) return;
  scroll_line(6);
  ++state.passage_top;
  ++state.passage_bottom;
  write_row(state, 5, state.passage_bottom);
}

void scroll_passage_down(PassageState& state) {
  if (state.passage_top <= 1) return;
  scroll_line(7);
  --state.passage_top;
  --state.passage_bottom;
  write_row(state, 0, state.passage_top);
}

void view_passage(PassageState& state) {
  PassageView v = material::start_view(material::passage_last_line(state));
  show_window(kViewWindow, 1);
  ViewStep step = ViewStep::kRedraw;
  for (;;) {
    if (step == ViewStep::kRedraw) {
      clear_window(kViewWindow);
      for (int n = v.first; n <= v.end; ++n) {
        WINDOW_XY(kViewWindow, n - v.first, 0);
        WINDOW_PUTS(kViewWindow, state.buffer.line(n), pc::attr::kCyan);
      }
      WINDOW_XY(kViewWindow, 19, 0);
      WINDOW_PUTS(kViewWindow, " <Pg Up> :  <Pg Dn> :  <End> ", pc::attr::kNormal);
    }
    step = material::view_key(v, pc::key::scan(WINDOW_GETCHE(0)));
    if (step == ViewStep::kClose) {
      hide_window(kViewWindow, 0);
      return;
    }
  }
}

void draw_passage_hint(int row, int col, const char* label) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %c%c%c %c%c%c%s", label, '<', 24, '>', '<', 25, '>',
                ", Full <Home>");
  put_text_at(row, col, text, pc::attr::kNormal);
}

pc::ReadStatus load_passage(PassageState& state, int passage, bool test_mode) {
  if (!test_mode && passage <= 0) return pc::ReadStatus::kOk;
  if (passage == state.current_passage) return pc::ReadStatus::kOk;
  const char* name = passage >= 0 && passage <= 7 ? material::kPassageFileNames[passage]
                                                  : material::kPassageFileNames[0];
  const pc::ReadStatus status = material::PAR_FILE(state.buffer, name);
  if (status != pc::ReadStatus::kOk) return status;
  show_passage(state);
  state.current_passage = static_cast<int16_t>(passage);
  return pc::ReadStatus::kOk;
}

}  // namespace zeb::question
