// zeb_sx against the compiled course of the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "script_runner/script_runner.h"

namespace zeb::testing {
namespace {

// Each test asserts this code before it indexes the dumped screens, since a run that ended in
// another way may hold fewer of them.
constexpr int kExitNormal = 157;

bool have_course() {
  return std::filesystem::exists(course_data_dir() + "/zebs04.dat") &&
         std::filesystem::exists(course_data_dir() + "/zeb_sx.hlp");
}

// The number under review, or -1 on a screen that is not a text-mode question, such as the chart
// in mode 4. The four characters from column 13 hold the number padded with blanks, which stoi
// skips, so "  1 " gives 1.
int shown_question(const Screen& s) {
  if (s.mode != 3 || s.text(10, 3, 10) != "QUESTION: ") return -1;
  return std::stoi(s.text(10, 13, 4));
}

// The corner and the title must stand in the same row. The row itself is searched for, so the
// check does not depend on how high the window opens.
bool explanation_up(const Screen& s) {
  for (int row = 0; row <= 18; ++row)
    if (s.text(row, 3, 1) == "╔" && s.text(row, 33, 13) == " EXPLANATION ") return true;
  return false;
}

std::string repeat(const std::string& words, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += words + " ";
  return out;
}

TEST(ExplainRealCourse, EveryQuestionShowsItsExplanation) {
  if (!have_course()) GTEST_SKIP() << "no compiled course in " << course_data_dir();
  CourseDir dir;
  // A '0' stands for a question without an answer, hence the "skipped" expected below.
  dir.write_scores("ROBIN", 0, 4, std::string(40, '0'));
  // The script dumps 41 times: once for each of the 40 questions, after F5 has opened the
  // explanation, and once after the Space that leaves question 40. The run is expected to hold one
  // screen more, 42.
  RunResult res = run(dir, "zeb_sx", "Space F1 F1 " + repeat("F5 dump Space", 40) + "dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal) << res.out;
  ASSERT_EQ(res.screens.size(), 42u);
  for (int n = 1; n <= 40; ++n) {
    const Screen& s = res.screens[static_cast<std::size_t>(n - 1)];
    SCOPED_TRACE(n);
    EXPECT_EQ(shown_question(s), n) << s.str();
    EXPECT_TRUE(explanation_up(s)) << s.str();
    EXPECT_TRUE(s.contains(" MY CHOICE:   skipped"));
    EXPECT_TRUE(s.contains(" BEST ANSWER: "));
  }
  // Index 40 is the 41st dump, the one taken past the last question.
  EXPECT_TRUE(res.screens[40].contains("-LAST QUESTION-"));
}

// The two filters split the course: each question is shown by exactly one
// of them, in green under the one and in red under the other.
TEST(ExplainRealCourse, CorrectAndIncorrectSplitTheCourse) {
  if (!have_course()) GTEST_SKIP() << "no compiled course in " << course_data_dir();
  struct Run {
    const char* filter;
    uint8_t colour;
  };
  std::set<int> seen;
  for (const Run& r : {Run{"F3", 0x0A}, Run{"F5", 0x0C}}) {
    SCOPED_TRACE(r.filter);
    CourseDir dir;
    // With '1' given everywhere, a question counts as correct just where its best answer is 1, and
    // as incorrect elsewhere.
    dir.write_scores("ROBIN", 0, 4, std::string(40, '1'));
    // Forty Spaces are enough whatever the split: a filter passing all 40 questions would show the
    // last-question notice on the 41st dump.
    RunResult res = run(dir, "zeb_sx", std::string("Space ") + r.filter + " F1 dump " +
                                           repeat("Space dump", 40) + "Esc Esc Esc");
    ASSERT_EQ(res.exit_code, kExitNormal) << res.out;
    int last = 0;
    for (const Screen& s : res.screens) {
      if (s.contains("-LAST QUESTION-")) break;
      int n = shown_question(s);
      // Questions must come in rising order. As last starts at 0, the -1 of a screen without a
      // question fails here too.
      ASSERT_GT(n, last) << s.str();
      last = n;
      EXPECT_TRUE(seen.insert(n).second) << "question " << n << " passed both filters";
      EXPECT_EQ(s.attr(21, 42), r.colour) << s.str();
    }
  }
  // No number was inserted twice, so 40 entries mean that no question was left out by both
  // filters.
  EXPECT_EQ(seen.size(), 40u);
}

TEST(ExplainRealCourse, ChartOnF9AndBackToTheSameScreen) {
  if (!have_course()) GTEST_SKIP() << "no compiled course in " << course_data_dir();
  CourseDir dir;
  dir.write_scores("ROBIN", 0, 4, std::string(40, '1'));
  // The four dumps are the question, its chart, the screen after Escape and the screen after
  // Space, in that order.
  RunResult res = run(dir, "zeb_sx", "Space F1 F1 dump F9 dump Esc dump Space dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal) << res.out;
  const Screen& before = res.screens[0];
  ASSERT_EQ(shown_question(before), 1);
  // The hint shows that question 1 has a chart, without which F9 would prove nothing.
  ASSERT_EQ(before.text(10, 25, 30), " <F9> for GRAPH or SEE MANUAL ");
  const Screen& chart = res.screens[1];
  ASSERT_EQ(chart.mode, 4);
  ASSERT_EQ(chart.labels.size(), 25u);
  EXPECT_NE(chart.labels[1].find(" QUESTION #1"), std::string::npos);
  EXPECT_NE(chart.labels[23].find("<SPACE BAR> CONTINUE"), std::string::npos);
  EXPECT_EQ(res.screens[2].mode, 4);  // Escape is ignored on the chart
  const Screen& after = res.screens[3];
  ASSERT_EQ(after.mode, 3);
  // The text of the first 79 columns is compared, not the colours.
  for (int row = 0; row < 25; ++row) EXPECT_EQ(after.text(row, 0, 79), before.text(row, 0, 79));
}

TEST(ExplainRealCourse, NoChartWithoutTheGraphicsMode) {
  if (!have_course()) GTEST_SKIP() << "no compiled course in " << course_data_dir();
  CourseDir dir;
  dir.write_scores("ROBIN", 0, 4, std::string(40, '1'));
  // With graphics switched off, F9 must leave question 1 up in text mode.
  RunResult res = run(dir, "zeb_sx", "Space F1 F1 F9 dump Esc Esc", {{"ZEB_GRAPHICS", "0"}});
  ASSERT_EQ(res.exit_code, kExitNormal) << res.out;
  EXPECT_EQ(res.screens[0].mode, 3);
  EXPECT_EQ(shown_question(res.screens[0]), 1);
}

}  // namespace
}  // namespace zeb::testing
