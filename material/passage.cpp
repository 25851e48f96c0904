#include "material/passage.h"

#include <cstring>

#include "platform/dosfile.h"
#include "platform/pc.h"

namespace zeb::material {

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

}  // namespace zeb::material
