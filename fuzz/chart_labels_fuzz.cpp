// A course's caption table as the chart display reads it: every caption it
// keeps lies on the grid and holds no control character.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "material/chart_labels.h"

namespace cl = zeb::chart_labels;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const cl::Table table = cl::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int g = 0; g <= 5; ++g) {
    for (const cl::Caption& c : table.for_graph(g)) {
      const std::string_view t = c.view();
      if (g < 1 || g > 4 || c.row < 0 || c.row > 24 || c.column < 0) __builtin_trap();
      if (c.column + static_cast<int>(t.size()) > 40) __builtin_trap();
      for (const char ch : t)
        if (static_cast<unsigned char>(ch) < 32) __builtin_trap();
    }
  }
  return 0;
}
