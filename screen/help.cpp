#include <cstring>

#include "platform/dosfile.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace zeb::screen {
namespace {

constexpr int kSlotBytes = 75;
constexpr int kReadChars = 74;

}  // namespace

HelpBuffer::HelpBuffer(int line_limit)
    : line_limit_(line_limit),
      data_(new char[static_cast<std::size_t>((line_limit + 1) * kSlotBytes)]()) {}

const char* HelpBuffer::line(int n) const {
  static const char kEmpty[] = "";
  if (n < 1 || n > line_limit_) return kEmpty;
  return data_.get() + n * kSlotBytes;
}

char* HelpBuffer::slot(int n) { return data_.get() + n * kSlotBytes; }

int HelpBuffer::page_first(int page) const { return pc::read_field(line(1), 3 * page); }
int HelpBuffer::page_last(int page) const { return pc::read_field(line(1), 27 + 3 * page); }

pc::ReadStatus HELP_FILE(HelpBuffer& buffer, const char* file_name) {
  pc::TextFile file;
  if (!file.open(file_name)) return pc::ReadStatus::kCantOpen;
  for (int n = 1; n <= buffer.line_limit(); ++n) {
    char line[kReadChars + 1];
    if (!file.gets(line, kReadChars + 1)) {
      if (file.error()) return pc::ReadStatus::kIoError;
      break;
    }
    std::memcpy(buffer.slot(n), line, std::strlen(line) + 1);
  }
  file.close();
  return pc::ReadStatus::kOk;
}

void write_help_page(const HelpBuffer& buffer, int page) {
  clear_window(4);
  WINDOW_XY(4, 0, 0);
  int first = buffer.page_first(page);
  int last = buffer.page_last(page);
  // Lines past the buffer are empty; the page stops there.
  if (last > buffer.line_limit()) last = buffer.line_limit();
  for (int n = first; n <= last; ++n) WINDOW_PUTS(4, buffer.line(n), pc::attr::kNormal);
}

void wait_for_space() {
  while (pc::key::ascii(WINDOW_GETCHE(0)) != pc::key::ascii(pc::key::kSpace)) {
  }
}

void show_help_page(const HelpBuffer& buffer, int page) {
  show_window(4, 3);
  write_help_page(buffer, page);
  wait_for_space();
  hide_window(4, 0);
}
void show_menu_help(const HelpBuffer& buffer) {
  MAKE_WINDOW(4, "", 3, 7, 23, 73, 1);
  show_window(4);
  write_help_page(buffer, 0);
  wait_for_space();
  hide_window(4, 1);
}

void show_score_help(const HelpBuffer& buffer) {
  show_window(4);
  write_help_page(buffer, 0);
  for (;;) {
    uint16_t key = WINDOW_GETCHE(0);
    if (pc::key::ascii(key) == pc::key::ascii(pc::key::kSpace)) break;
    if (key != pc::key::kF9) continue;
    write_help_page(buffer, 1);
    wait_for_space();
    write_help_page(buffer, 0);
  }
  hide_window(4, 0);
}

}  // namespace zeb::screen
