#include "material/chart_table.h"

#include <utility>

#include "material/text_lines.h"

namespace zeb::material {
namespace {

constexpr std::string_view kHeading = "ZEB SCIENCE CHART TABLES 1";
constexpr std::string_view kSection = ":: graph ";
constexpr std::string_view kEnd = "end";

bool shown_as_is(std::string_view line) {
  if (line.size() > kChartTableWidth) return false;
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

bool parse_lines(std::string_view text, ChartTables& t) {
  std::string_view line;
  if (!next_line(text, line) || line != kHeading) return false;
  int graph = 0;
  for (;;) {
    if (!next_line(text, line)) return false;
    const bool section = line.substr(0, kSection.size()) == kSection;
    if (section || line == kEnd) {
      if (graph != 0 && t.lines[graph].empty()) return false;
      if (line == kEnd) return text.empty() && graph != 0;
      const std::string_view number = line.substr(kSection.size());
      if (number.size() != 1 || number[0] < '1' || number[0] > '4') return false;
      graph = number[0] - '0';
      if (!t.lines[graph].empty()) return false;
      continue;
    }
    if (graph == 0 || !shown_as_is(line) || t.lines[graph].size() == kChartTableLines) return false;
    t.lines[graph].emplace_back(line);
  }
}

}  // namespace

bool parse_chart_tables(std::string_view text, ChartTables& out) {
  ChartTables t;
  const bool whole = parse_lines(text, t);
  out = whole ? std::move(t) : ChartTables{};
  return whole;
}

}  // namespace zeb::material
