// The chart table file's parser on any bytes: what it accepts fits the
// screen, and a refused text leaves nothing behind.
#include <string_view>

#include "material/chart_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zeb::material;
  ChartTables t;
  const bool whole = parse_chart_tables(std::string_view(reinterpret_cast<const char*>(data), size), t);
  for (const auto& lines : t.lines) {
    if (!whole && !lines.empty()) __builtin_trap();
    if (lines.size() > kChartTableLines) __builtin_trap();
    for (const auto& l : lines)
      if (l.size() > kChartTableWidth) __builtin_trap();
  }
  return 0;
}
