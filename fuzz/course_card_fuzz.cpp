// The menu's test card: a name and title lines that are safe to print.
#include <cstdint>
#include <string_view>

#include "menu/course_card.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zeb::menu::TestCard card =
      zeb::menu::parse_test_card(std::string_view(reinterpret_cast<const char*>(data), size));
  if (card.name.size() > zeb::menu::kMaxTestName) __builtin_trap();
  for (const std::string& line : card.title) {
    if (line.size() > zeb::menu::kMaxTitleLine) __builtin_trap();
    for (const char ch : line)
      if (static_cast<unsigned char>(ch) < 32 || ch == 127) __builtin_trap();
  }
  return 0;
}
