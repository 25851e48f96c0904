// A graph file on the chart screen: records into the picture, the labels of
// graph 1-4, and the text screen back after Space.
#include <cstring>

#include "fuzz/harness.h"
#include "platform/pc.h"
#include "question/chart_screen.h"

namespace q = zeb::question;
namespace s = zeb::screen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  zeb::fuzz::boot_once(true);
  if (!ready) {
    ready = true;
    s::MAKE_WINDOW(0, "", 0, 0, 24, 79, 0);
    s::show_window(0, 1);
    s::MAKE_WINDOW(8, "", 0, 0, 24, 78, 0);
  }
  s::put_text_at(5, 5, "text screen", 0x0E);
  uint8_t before[4000];
  std::memcpy(before, s::lib().screen_base, sizeof before);
  zeb::fuzz::write_file("zebs01.g1", data, size);
  zeb::pc::script::feed("Esc x Space");
  if (q::LOAD_GRAPH("zebs01.g1", 1 + static_cast<int>(size % 4), 7, q::GraphOptions{8, false}) !=
      zeb::pc::ReadStatus::kOk)
    __builtin_trap();
  // Everything but column 79 comes back as it was.
  for (int r = 0; r < 25; ++r)
    if (std::memcmp(before + zeb::pc::cell_offset(r, 0), s::lib().screen_base + zeb::pc::cell_offset(r, 0),
                    zeb::pc::kRowBytes - 2) != 0) __builtin_trap();
  return 0;
}
