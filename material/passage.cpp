#include "material/passage.h"

#include <cstdio>
#include <cstring>

#include "material/questions.h"
#include "platform/dosfile.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace zeb::material {

using namespace zeb::screen;

const char* const kPassageFileNames[8] = {"        ",  "zebs01.p1", "zebs02.p1", "zebs03.p1",
                                          "zebs04.p1", "zebs05.p1", "zebs06.p1", "zebs07.p1"};

PassageBuffer::PassageBuffer() : data_{} {}

const char* PassageBuffer::line(int n) const {
  if (n < 1 || n >= kPassageSlots || n > lines_) return "";
  return data_[n];
}

char* PassageBuffer::slot(int n) { return data_[n]; }

pc::ReadStatus PAR_FILE(PassageBuffer& buffer, const char* file_name) {
  pc::TextFile in;
  if (!in.open(file_name)) return pc::ReadStatus::kCantOpen;
  int i = 1;
  for (; i <= kPassageMaxLines; ++i) {
    char line[kPassageSlotBytes];
    if (in.gets(line, kPassageSlotBytes)) {
      std::memcpy(buffer.slot(i), line, std::strlen(line) + 1);
      continue;
    }
    if (in.error()) return pc::ReadStatus::kIoError;
    break;
  }
  buffer.set_lines(i - 1);
  in.close();
  return pc::ReadStatus::kOk;
}

int passage_last_line(const PassageState& state) {
  int last = state.passage_lines + 1;
  if (last > state.buffer.lines()) last = state.buffer.lines();
  return last;
}

namespace {

void write_row(const PassageState& state, int row, int line) {
  WINDOW_XY(kPassageWindow, row, 0);
  WINDOW_PUTS(kPassageWindow, state.buffer.line(line), pc::attr::kCyan);
}

}  // namespace

void show_passage(PassageState& state) {
  state.passage_lines = static_cast<int16_t>(screen::read_field(state.buffer.line(1), 0));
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

PassageView start_view(int last_line) {
  PassageView v;
  v.last = last_line < 1 ? 1 : last_line;
  v.single = v.last <= 19;
  if (v.single) v.end = v.last;
  return v;
}

ViewStep view_key(PassageView& v, int scan_code) {
  if (scan_code == pc::key::scan(pc::key::kPgUp)) {
    if (!v.single && !v.at_end) {
      v.first += 19;
      v.end += 19;
      if (v.end >= v.last) {
        v.saved_end = v.end;
        v.end = v.last;
        v.at_end = true;
      }
    }
    return ViewStep::kRedraw;
  }
  if (scan_code == pc::key::scan(pc::key::kPgDn)) {
    if (!v.single) {
      v.first -= 19;
      v.end -= 19;
      if (v.at_end) {
        v.end = v.saved_end - 19;
        v.at_end = false;
      } else if (v.first < 1) {
        v.first = 1;
        v.end = 19;
      }
    }
    return ViewStep::kRedraw;
  }
  if (scan_code == pc::key::scan(pc::key::kEnd)) return ViewStep::kClose;
  return ViewStep::kIgnore;
}

void view_passage(PassageState& state) {
  PassageView v = start_view(passage_last_line(state));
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
    step = view_key(v, pc::key::scan(WINDOW_GETCHE(0)));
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
  const char* name = passage >= 0 && passage <= 7 ? kPassageFileNames[passage] : kPassageFileNames[0];
  const pc::ReadStatus status = PAR_FILE(state.buffer, name);
  if (status != pc::ReadStatus::kOk) return status;
  show_passage(state);
  state.current_passage = static_cast<int16_t>(passage);
  return pc::ReadStatus::kOk;
}

}  // namespace zeb::material
