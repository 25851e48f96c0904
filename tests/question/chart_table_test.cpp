// The chart screen of the three question programs on the scripted console:
// T shows the chart as a table from the course's table file, T again the
// picture, Space the question; without a whole table file T does nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "material/chart_table.h"
#include "script_runner/script_runner.h"

namespace {

namespace fs = std::filesystem;
using zeb::testing::CourseDir;
using zeb::testing::run;
using zeb::testing::RunResult;
using zeb::testing::Screen;

const std::map<std::string, std::string> kGraphics{{"ZEB_GRAPHICS", "1"}};

// Keys that bring each program to question 1, whose chart is the third.
struct Program {
  const char* name;
  const char* to_question;
};
const Program kPrograms[] = {
    {"zeb_s", "Space"},
    {"zeb_st", "Space"},
    {"zeb_sx", "Space F1 F1"},
};

std::vector<const Screen*> dumps(const RunResult& r) {
  std::vector<const Screen*> out;
  for (const Screen& s : r.screens)
    if (s.reason == "dump") out.push_back(&s);
  return out;
}

// The table lines of a graph as the compiled file holds them, as UTF-8 the
// way the dumps show them (the file is in the PC character set).
std::vector<std::string> table_of(const CourseDir& dir, int graph) {
  zeb::material::ChartTables tables;
  EXPECT_TRUE(zeb::material::parse_chart_tables(dir.read(zeb::material::kChartTableFileName), tables));
  return tables.lines[graph];
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The two PC characters of the tables as the dumps show them.
std::string as_shown(std::string s) {
  for (std::size_t at; (at = s.find('\xF8')) != std::string::npos;) s.replace(at, 1, "°");
  for (std::size_t at; (at = s.find('\xB3')) != std::string::npos;) s.replace(at, 1, "│");
  return s;
}

TEST(ChartTable, EveryQuestionProgramShowsTheChartAsATableAndBack) {
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.name);
    CourseDir dir;
    dir.write_scores("STUDENT", 2000, 1, std::string(40, '0'));
    RunResult r = run(dir, p.name, std::string(p.to_question) + " dump F9 dump t dump T dump Space dump", kGraphics);
    auto d = dumps(r);
    ASSERT_EQ(d.size(), 5u) << r.err;
    const Screen& question = *d[0];
    const Screen& chart = *d[1];
    const Screen& table = *d[2];
    const Screen& again = *d[3];
    ASSERT_EQ(chart.mode, 4);
    EXPECT_EQ(chart.labels.at(24).substr(10, 9), "<T> TABLE");
    EXPECT_NE(chart.labels.at(23).find("<SPACE BAR> CONTINUE"), std::string::npos);
    ASSERT_EQ(table.mode, 3);
    EXPECT_EQ(table.text(1, 1, 12), " QUESTION #1");
    const std::vector<std::string> lines = table_of(dir, 3);
    ASSERT_FALSE(lines.empty());
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(trimmed(table.text(3 + static_cast<int>(i)).substr(1)), trimmed(as_shown(lines[i])))
          << "line " << i << "\n" << table.str();
    EXPECT_TRUE(table.contains(" Temperature (°C) │ Water │ Ethyl alcohol │ Carbon tetra. │ Benzene")) << table.str();
    EXPECT_TRUE(table.contains("              100 │   760 │          none │          none │    none"));
    EXPECT_NE(table.text(23).find("<SPACE BAR> CONTINUE"), std::string::npos);
    EXPECT_EQ(table.text(24, 10, 9), "<T> CHART");
    ASSERT_EQ(again.mode, 4);
    EXPECT_EQ(again.pixels, chart.pixels);
    EXPECT_EQ(again.labels, chart.labels);
    EXPECT_EQ(d[4]->rows, question.rows);
    EXPECT_EQ(d[4]->attrs, question.attrs);
  }
}

// The programs survive the table file's loss or damage: the chart is as it
// always was, and T is one more key the chart screen ignores.
TEST(ChartTable, WithoutAWholeTableFileTheKeyDoesNothing) {
  const std::string good = "ZEB SCIENCE CHART TABLES 1\r\n:: graph 3\r\n T\r\nend\r\n";
  struct Case {
    const char* what;
    std::string bytes;  // "" removes the file
  };
  const Case cases[] = {
      {"missing", ""},
      {"no end line", good.substr(0, good.size() - 5)},
      {"another graph only", "ZEB SCIENCE CHART TABLES 1\r\n:: graph 2\r\n T\r\nend\r\n"},
      {"a control byte", "ZEB SCIENCE CHART TABLES 1\r\n:: graph 3\r\n T\x01\r\nend\r\n"},
      {"a line too wide", "ZEB SCIENCE CHART TABLES 1\r\n:: graph 3\r\n" + std::string(77, 'x') + "\r\nend\r\n"},
      {"binary", std::string("\0\xff\n", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CourseDir dir;
    dir.write_scores("STUDENT", 2000, 1, std::string(40, '0'));
    if (c.bytes.empty()) {
      dir.remove(zeb::material::kChartTableFileName);
    } else {
      dir.write(zeb::material::kChartTableFileName, c.bytes);
    }
    RunResult r = run(dir, "zeb_s", "Space dump F9 dump t dump T dump Space dump", kGraphics);
    auto d = dumps(r);
    ASSERT_EQ(d.size(), 5u) << r.err;
    ASSERT_EQ(d[1]->mode, 4);
    EXPECT_EQ(d[1]->labels.at(24), std::string(40, ' '));
    for (int i = 2; i <= 3; ++i) {
      EXPECT_EQ(d[i]->mode, 4);
      EXPECT_EQ(d[i]->pixels, d[1]->pixels);
      EXPECT_EQ(d[i]->labels, d[1]->labels);
    }
    EXPECT_EQ(d[4]->rows, d[0]->rows);
  }
}

// TEST #2's tables come from its own chart source.
TEST(ChartTable, TheSecondTestHasItsOwnTables) {
  CourseDir dir;
  const fs::path second = fs::path(zeb::testing::course_data_dir()).parent_path() / "course-data-2";
  ASSERT_TRUE(fs::exists(second / zeb::material::kChartTableFileName)) << second;
  for (const auto& e : fs::directory_iterator(second))
    fs::copy_file(e.path(), fs::path(dir.path()) / e.path().filename(), fs::copy_options::overwrite_existing);
  dir.write_scores("STUDENT", 2000, 1, std::string(40, '0'));
  RunResult r = run(dir, "zeb_s", "Space a F9 t dump", kGraphics);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 1u) << r.err;
  EXPECT_EQ(d[0]->text(1, 1, 12), " QUESTION #2");
  EXPECT_TRUE(d[0]->contains(" OXYGEN BINDING")) << d[0]->str();
  EXPECT_TRUE(d[0]->contains(" PO2 (mmHg) │ Myoglobin (%) │ Fetal hemoglobin (%) │ Adult hemoglobin (%)"));
}

}  // namespace
