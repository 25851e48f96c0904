#include "material/chart_labels.h"

#include <cstdio>
#include <string>

#include "platform/dosfile.h"

namespace zeb::chart_labels {
namespace {

// A right-aligned three-column field: blanks, then at least one digit.
bool field(std::string_view line, size_t column, int& value) {
  if (line.size() < column + 3) return false;
  size_t i = column;
  while (i < column + 3 && line[i] == ' ') ++i;
  if (i == column + 3) return false;
  value = 0;
  for (; i < column + 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    value = value * 10 + (line[i] - '0');
  }
  return true;
}

LineVerdict read_line(std::string_view line, Table& table) {
  if (line.size() <= static_cast<size_t>(kTextColumn)) return LineVerdict::kTooShort;
  int graph = 0, row = 0, column = 0;
  if (!field(line, 0, graph) || !field(line, 3, row) || !field(line, 6, column)) {
    return LineVerdict::kBadField;
  }
  if (graph < 1 || graph > 4 || row > 24 || column > 39) return LineVerdict::kOutOfRange;
  const std::string_view text = line.substr(kTextColumn);
  // The captions go out through the BIOS teletype, where bytes below 32
  // would move the cursor or ring the bell instead of drawing.
  for (const char ch : text) {
    if (static_cast<unsigned char>(ch) < 32) return LineVerdict::kControlCharacter;
  }
  int& n = table.count[static_cast<size_t>(graph)];
  if (n >= kMaxPerGraph) return LineVerdict::kFull;
  Caption& c = table.captions[static_cast<size_t>(graph)][static_cast<size_t>(n++)];
  c.row = row;
  c.column = column;
  const size_t room = static_cast<size_t>(40 - column);
  const size_t len = text.size() < room ? text.size() : room;
  text.copy(c.text.data(), len);
  c.text[len] = '\0';
  return LineVerdict::kKept;
}

}  // namespace

std::span<const Caption> Table::for_graph(int graph) const {
  if (graph < 1 || graph > 4) return {};
  const size_t g = static_cast<size_t>(graph);
  return std::span<const Caption>(captions[g].data(), static_cast<size_t>(count[g]));
}

Table parse(std::string_view bytes, std::vector<LineReport>* reports) {
  Table table;
  size_t at = 0;
  for (int n = 1; at < bytes.size() && n <= kMaxLines; ++n) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (n == 1) continue;  // the heading
    if (line.empty()) continue;
    const LineVerdict v = read_line(line, table);
    if (reports != nullptr && v != LineVerdict::kKept) reports->push_back({n, v});
  }
  return table;
}

bool load(const char* file_name, Table& out) {
  std::FILE* f = pc::open_regular_file(file_name);
  if (f == nullptr) return false;
  std::string bytes;
  char buffer[1024];
  size_t got = 0;
  // A label file is a few hundred bytes; far more than that is not one.
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < 64 * 1024) {
    bytes.append(buffer, got);
  }
  std::fclose(f);
  out = parse(bytes);
  return true;
}

const char* describe(LineVerdict verdict) {
  switch (verdict) {
    case LineVerdict::kKept: return "kept";
    case LineVerdict::kTooShort: return "the line ends before the caption's text (column 9)";
    case LineVerdict::kBadField:
      return "graph, row and column must be right-aligned numbers in columns 0-2, 3-5 and 6-8";
    case LineVerdict::kOutOfRange: return "graph must be 1-4, row 0-24 and column 0-39";
    case LineVerdict::kControlCharacter: return "the caption holds a control character";
    case LineVerdict::kFull: return "more than 32 captions for one graph";
  }
  return "";
}

}  // namespace zeb::chart_labels
