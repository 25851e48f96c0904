// A course's own chart captions: the file zeblabel.dat beside the graph
// files. A course without it is captioned from the built-in table of
// graph_labels.h. The format (docs/course-files.md): line 1 a heading that
// nothing reads; then one caption a line, three right-aligned three-column
// fields (graph 1-4, row 0-24, column 0-39) and the caption's text from
// column 9 to the line end, in the PC character set.
#pragma once
#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace zeb::chart_labels {

inline constexpr char kFileName[] = "zeblabel.dat";
inline constexpr int kMaxPerGraph = 32;
inline constexpr int kTextColumn = 9;
inline constexpr int kMaxLines = 200;

struct Caption {
  int row = 0;
  int column = 0;
  std::array<char, 41> text{};  // NUL-terminated, cut at the grid's edge

  std::string_view view() const { return text.data(); }
};

struct Table {
  std::array<std::array<Caption, kMaxPerGraph>, 5> captions{};
  std::array<int, 5> count{};

  std::span<const Caption> for_graph(int graph) const;
};

// Why a line of the file gives no caption; kept is the good case.
enum class LineVerdict { kKept, kTooShort, kBadField, kOutOfRange, kControlCharacter, kFull };

struct LineReport {
  int line = 0;  // 1-based line of the file
  LineVerdict verdict = LineVerdict::kKept;
};

// Reads the bytes of a label file. Lines that cannot give a caption are
// passed over (and listed in reports when it is given); lines past
// kMaxLines are not read.
Table parse(std::string_view bytes, std::vector<LineReport>* reports = nullptr);

// The table of the file in the current directory; false when there is no
// such file, and the caller uses the built-in captions.
bool load(const char* file_name, Table& out);

const char* describe(LineVerdict verdict);

}  // namespace zeb::chart_labels
