// A help file: the reader with the question programs' limit, and every page
// of its page table shown in window 4.
#include "fuzz/harness.h"

namespace s = zeb::screen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static s::HelpBuffer* help = nullptr;
  zeb::fuzz::boot_once(true);
  if (!help) {
    s::MAKE_WINDOW(0, "", 0, 0, 24, 79, 0);
    s::show_window(0, 1);
    s::MAKE_WINDOW(4, "", 3, 4, 24, 77, 1);
    s::show_window(4, 3);
  }
  delete help;
  help = new s::HelpBuffer(size & 1 ? 74 : 49);
  zeb::fuzz::write_file("zeb_s.hlp", data, size);
  if (s::HELP_FILE(*help, "zeb_s.hlp") != zeb::pc::ReadStatus::kOk) return 0;
  for (int page = 0; page < 9; ++page) {
    if (help->page_first(page) == 0 && page > 0) continue;  // no such page
    s::write_help_page(*help, page);
  }
  return 0;
}
