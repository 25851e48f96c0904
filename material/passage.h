// Passage files zebs01.p1 - zebs07.p1, what the passage window shows of
// them, and the steps of the full-screen view's pages.
#pragma once
#include <cstdint>

#include "platform/dosfile.h"

namespace zeb::material {

constexpr int kPassageSlots = 80;
constexpr int kPassageSlotBytes = 72;
constexpr int kPassageMaxLines = 79;

extern const char* const kPassageFileNames[8];  // index 0: blanks

class PassageBuffer {
 public:
  PassageBuffer();
  const char* line(int n) const;  // "" outside the lines read
  char* slot(int n);
  int lines() const { return lines_; }
  void set_lines(int n) { lines_ = n; }

 private:
  char data_[kPassageSlots][kPassageSlotBytes];
  int lines_ = 0;
};

struct PassageState {
  PassageBuffer buffer;
  int16_t current_passage = -1;
  int16_t passage_lines = 0;
  int16_t passage_top = 0;
  int16_t passage_bottom = 0;
};

[[nodiscard]] pc::ReadStatus PAR_FILE(PassageBuffer& buffer, const char* file_name);

// The full view's page: lines first to end of 1..last.
struct PassageView {
  int first = 1;
  int end = 19;
  int last = 1;
  int saved_end = 19;
  bool at_end = false;
  bool single = false;
};
enum class ViewStep { kRedraw, kIgnore, kClose };
PassageView start_view(int last_line);
// Takes a scan code: Pg Up moves forward, Pg Dn back, End closes.
ViewStep view_key(PassageView& view, int scan_code);

// The last line a view or scroll may reach: N + 1, kept to the lines read.
int passage_last_line(const PassageState& state);

}  // namespace zeb::material
