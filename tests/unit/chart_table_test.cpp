#include "material/chart_table.h"

#include <gtest/gtest.h>

#include <string>

namespace zeb::material {
namespace {

const std::string kHead = "ZEB SCIENCE CHART TABLES 1\r\n";

TEST(ChartTables, WholeFilesReadAndAnythingElseReadsAsNone) {
  struct Case {
    const char* what;
    std::string text;
    bool whole;
  };
  const std::string wide(kChartTableWidth, 'w');
  std::string many = kHead + ":: graph 1\r\n";
  for (std::size_t i = 0; i <= kChartTableLines; ++i) many += "x\r\n";
  many += "end\r\n";
  const Case cases[] = {
      {"two graphs", kHead + ":: graph 1\r\n A | B\r\n\r\n:: graph 4\r\n" + wide + "\r\nend\r\n", true},
      {"bare line feeds", "ZEB SCIENCE CHART TABLES 1\n:: graph 2\n T\nend\n", true},
      {"no heading", ":: graph 1\r\n T\r\nend\r\n", false},
      {"another version", "ZEB SCIENCE CHART TABLES 2\r\n:: graph 1\r\n T\r\nend\r\n", false},
      {"no end", kHead + ":: graph 1\r\n T\r\n", false},
      {"text after the end", kHead + ":: graph 1\r\n T\r\nend\r\nmore\r\n", false},
      {"no last line end", kHead + ":: graph 1\r\n T\r\nend", false},
      {"a line before any graph", kHead + " T\r\n:: graph 1\r\n T\r\nend\r\n", false},
      {"graph 5", kHead + ":: graph 5\r\n T\r\nend\r\n", false},
      {"graph named twice", kHead + ":: graph 1\r\n T\r\n:: graph 1\r\n U\r\nend\r\n", false},
      {"an empty table", kHead + ":: graph 1\r\n:: graph 2\r\n T\r\nend\r\n", false},
      {"no table at all", kHead + "end\r\n", false},
      {"a line too wide", kHead + ":: graph 1\r\n" + wide + "x\r\nend\r\n", false},
      {"too many lines", many, false},
      {"a tab", kHead + ":: graph 1\r\n A\tB\r\nend\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartTables t;
    t.lines[3] = {"left over"};
    EXPECT_EQ(parse_chart_tables(c.text, t), c.whole);
    if (!c.whole) {
      for (const auto& lines : t.lines) EXPECT_TRUE(lines.empty());
    }
  }
  ChartTables t;
  ASSERT_TRUE(parse_chart_tables(cases[0].text, t));
  EXPECT_EQ(t.lines[1], (std::vector<std::string>{" A | B", ""}));
  EXPECT_TRUE(t.lines[2].empty());
  EXPECT_EQ(t.lines[4], (std::vector<std::string>{wide}));
}

}  // namespace
}  // namespace zeb::material
