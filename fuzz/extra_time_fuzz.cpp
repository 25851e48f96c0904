// The extended-time file on any bytes: it never ends the program, and only
// the two settings' own lines (with or without a carriage return) read as
// anything but the standard time.
#include <string>

#include "fuzz/harness.h"
#include "material/extra_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zeb::material;
  zeb::fuzz::boot_once(true);
  zeb::fuzz::write_file(kExtraTimeFileName, data, size);
  const TestTime t = read_test_time();
  if (t == TestTime::kStandard) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.erase(text.size() - 2, 1);
  if (text != format_test_time(t)) __builtin_trap();
  if (parse_test_time(format_test_time(t)) != t) __builtin_trap();
  return 0;
}
