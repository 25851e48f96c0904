// The charts as tables: the file zebtable.dat beside the graph files, made
// by the course tool from the course's chart data, so that a student who
// cannot read the picture can read its numbers. A course without it shows
// the pictures alone. The format (docs/course-files.md): line 1 the heading
// "ZEB SCIENCE CHART TABLES 1"; then, for each graph, a line ":: graph N"
// and the lines of its table as they are shown, in the PC character set;
// the last line "end". Lines end in CR LF or LF.
#pragma once
#include <string>
#include <string_view>
#include <vector>


namespace zeb::material {

constexpr const char* kChartTableFileName = "zebtable.dat";

// The bounds of one table: the rows and columns of the screen it fills.
constexpr std::size_t kChartTableLines = 19;
constexpr std::size_t kChartTableWidth = 76;

struct ChartTables {
  std::vector<std::string> lines[5];  // by graph 1-4; index 0 unused
};

// The tables of a file's text; false, with `out` empty, when the text is not
// a whole table file: a heading or end line missing, a graph out of 1-4 or
// named twice, a line too long or holding a control byte, or a table with
// no lines or too many.
bool parse_chart_tables(std::string_view text, ChartTables& out);
// No whole table file is longer.
constexpr std::size_t kChartTableFileLimit = 64 + 4 * (16 + kChartTableLines * (kChartTableWidth + 2));

}  // namespace zeb::material
