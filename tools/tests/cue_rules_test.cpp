// Tests of the cue and chart rules of the course tool: a small course that
// passes them, and one break of each rule with its exact message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/charts.h"
#include "tools/course.h"
#include "tools/picture.h"

using namespace zeb::course;

namespace {

// One passage with a table and seven questions on a framed chart of two
// curves, each captioned at its end. Every block of a question takes 16
// lines: heading, stem, four choices, four explanations of two lines, the
// hint of two. Keys run through positions 1 2 3 4 1 2 3, so the key is a
// middle value in questions 2, 3, 6 and 7 (4 of 7, under 60%); questions 1, 2 and 4 read the
// chart.
struct SmallCourse {
  std::vector<std::string> questions, charts, labels;

  static int heading(int q) { return 4 + 16 * (q - 1); }
  static int choice(int q, int k) { return heading(q) + 2 + k; }
  static int explanation(int q, int k) { return heading(q) + 6 + 2 * k; }
  static int hint(int q) { return heading(q) + 15; }

  SmallCourse() {
    questions = {":: passage 1 PASSAGE I", "A passage with a table.", "|│ 5 │ 15 │ 35 │"};
    const char* units[] = {"g", "mL", "s", "m", "g", "mL", "s"};
    const int keys[] = {1, 2, 3, 4, 1, 2, 3};
    for (int q = 1; q <= 7; ++q) {
      const char* letters = kLetters[(q + 1) % 2];
      const std::string unit = units[q - 1];
      questions.push_back(":: question " + std::to_string(q) + " topic 1 graph 1 level 2" +
                          (q == 1 || q == 2 || q == 4 ? " reads between" : "") + " answer " +
                          letters[keys[q - 1] - 1]);
      questions.push_back("How much at point " + std::to_string(q) + "?");
      for (int k = 0; k < 4; ++k)
        questions.push_back(std::string("*") + letters[k] + " " + std::to_string(10 * (k + 1)) + " " + unit);
      for (int k = 0; k < 4; ++k) {
        questions.push_back(std::string(":: ") + letters[k]);
        questions.push_back(k + 1 == keys[q - 1] ? "The curve gives it." : "Read the curve again.");
      }
      questions.push_back(":: hint");
      questions.push_back("Follow the curve.");
    }
    charts = {":: graph 1", "frame 68 52 228 132  0 40 0 40", "curve LOW 1  0 5  40 10",
              "curve HIGH 2  0 20  40 35"};
    labels = {":: graph 1", "14 29 |LOW", "7 29 |HIGH"};
  }

  void set(std::vector<std::string>& file, int line, const std::string& text) {
    file[static_cast<size_t>(line - 1)] = text;
  }

  std::vector<std::string> problems() const {
    const auto text = [](const std::vector<std::string>& lines) {
      std::string out;
      for (const std::string& l : lines) out += l + "\n";
      return out;
    };
    Course course;
    std::vector<Diagnostic> found;
    parse_questions_source("cues.txt", text(questions), course, found);
    parse_chart_source("charts.txt", text(charts), course, found);
    parse_label_source("labels.txt", text(labels), course, found);
    for (const auto& d : found) ADD_FAILURE() << "the fixture itself is wrong: " << format(d);
    found.clear();
    check_cues(course, found);
    check_chart_rules(course, found);
    std::vector<std::string> out;
    for (const auto& d : found) out.push_back(format(d));
    return out;
  }
};

std::string at(const char* file, int line) { return std::string(file) + ":" + std::to_string(line) + ": "; }

}  // namespace

TEST(CueRules, ASmallCourseThatKeepsThemPasses) {
  EXPECT_EQ(SmallCourse().problems(), std::vector<std::string>{});
}

TEST(CueRules, EachBreakIsReportedWithItsFileAndLine) {
  using S = SmallCourse;
  struct Case {
    const char* what;
    std::function<void(S&)> mutate;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a middle key in 5 of 7 numeric questions",
       [](S& s) { s.set(s.questions, S::choice(1, 0), "*A 25 g"); },
       {at("cues.txt", S::heading(7)) + "question 7: the key is one of the two middle values in 5 "
        "of the 7 questions with four numeric choices (1, 2, 3, 6 and 7); at most 60% may be, so "
        "make the key the smallest or the largest value in some"}},
      {"three keys in a row at one position",
       [](S& s) {
         s.set(s.questions, S::heading(5), ":: question 5 topic 1 graph 1 level 2 answer D");
         s.set(s.questions, S::heading(6), ":: question 6 topic 1 graph 1 level 2 answer J");
       },
       {at("cues.txt", S::heading(6)) + "question 6: questions 4, 5 and 6 of passage 1 are all "
        "keyed at position 4 (D/J); at most 2 questions in a row of a passage may share a key "
        "position"}},
      {"a position never keyed in a passage of seven",
       [](S& s) { s.set(s.questions, S::heading(4), ":: question 4 topic 1 graph 1 level 2 reads between answer F"); },
       {at("cues.txt", 1) + "passage 1: position 4 (D/J) is the key of none of its 7 questions "
        "(1-7); a passage of 5 or more questions keys every position at least once"}},
      {"a wrong choice's explanation that states the key",
       [](S& s) { s.set(s.questions, S::explanation(3, 1) + 1, "It is more, 30 s."); },
       {at("cues.txt", S::explanation(3, 1)) + "question 3: the explanation of B states the key C "
        "\"30 s\"; the tutorial shows it before the second try, so say why B is wrong without "
        "naming the answer"}},
      {"a hint that states the key",
       [](S& s) { s.set(s.questions, S::hint(5), "Find 10 g on the curve."); },
       {at("cues.txt", S::heading(5)) + "question 5: the hint states the key A \"10 g\"; give a way "
        "to the answer, not the answer"}},
      {"a stem that states another question's key",
       [](S& s) { s.set(s.questions, S::heading(6) + 1, "The value at point 4 is 40 m. How much at point 6?"); },
       {at("cues.txt", S::heading(6)) + "question 6: its stem states the key of question 4, J "
        "\"40 m\"; a student can page back to it"}},
      {"a verbal key held by another question's choice",
       [](S& s) {
         s.set(s.questions, S::choice(1, 0), "*A the level rises steadily");
         s.set(s.questions, S::choice(3, 3), "*D Since the level rises steadily, 40 s");
       },
       {at("cues.txt", S::heading(3)) + "question 3: its choice D states the key of question 1, A "
        "\"the level rises steadily\"; a student can page back to it"}},
      {"a curve whose caption is far from it",
       [](S& s) { s.set(s.labels, 2, "20 1 |LOW"); },
       {at("charts.txt", 3) + "graph 1: no caption names LOW at its curve; without colour its "
        "curve looks like the others, so caption it within 12 pixels of the curve and nearer to "
        "it than to any other, or give it a line style of its own (\"style LOW dashed\") and a "
        "swatch"}},
      {"a caption nearer to another curve than to its own",
       [](S& s) { s.set(s.labels, 2, "8 29 |LOW"); },
       {at("charts.txt", 3) + "graph 1: no caption names LOW at its curve; without colour its "
        "curve looks like the others, so caption it within 12 pixels of the curve and nearer to "
        "it than to any other, or give it a line style of its own (\"style LOW dashed\") and a "
        "swatch"}},
      {"a line style of its own, but no swatch to show it",
       [](S& s) {
         s.set(s.labels, 2, "20 1 |LOW");
         s.charts.push_back("style LOW dashed");
       },
       {at("charts.txt", 3) + "graph 1: no caption names LOW at its curve; without colour its "
        "curve looks like the others, so caption it within 12 pixels of the curve and nearer to "
        "it than to any other, or give it a line style of its own (\"style LOW dashed\") and a "
        "swatch"}},
      {"only one question that reads the chart",
       [](S& s) {
         s.set(s.questions, S::heading(1), ":: question 1 topic 1 graph 1 level 2 answer A");
         s.set(s.questions, S::heading(2), ":: question 2 topic 1 graph 1 level 2 answer G");
       },
       {at("charts.txt", 1) + "graph 1: only question 4 reads what only this chart shows; at "
        "least 2 must, each marked \"reads KIND\" in its heading (crossing, maximum, minimum, "
        "end, between, beyond, trend, shape)"}},
      {"a reading the rules do not know",
       [](S& s) { s.set(s.questions, S::heading(5), ":: question 5 topic 1 graph 1 level 2 reads guess answer A"); },
       {at("cues.txt", S::heading(5)) + "question 5: \"reads guess\" is not a reading of a chart; "
        "write one of crossing, maximum, minimum, end, between, beyond, trend, shape"}},
      {"a reading without a chart",
       [](S& s) { s.set(s.questions, S::heading(5), ":: question 5 topic 1 graph 0 level 2 reads end answer A"); },
       {at("cues.txt", S::heading(5)) + "question 5: it reads its chart, but offers none; write "
        "\"graph N\""}},
      {"a chart reading whose key a table of the passage prints",
       [](S& s) { s.set(s.questions, 3, "|│ 5 │ 10 │ 35 │"); },
       {at("cues.txt", S::heading(1)) + "question 1: it reads the chart, but its key A \"10 g\" "
        "stands in a table of the passage (cues.txt:3)"}},
  };
  for (const Case& c : cases) {
    SmallCourse s;
    c.mutate(s);
    EXPECT_EQ(s.problems(), c.expected) << c.what;
  }
}

TEST(CueRules, StatingTakesWholeWordsAndNumbers) {
  EXPECT_TRUE(states("Less than 1000 torr.", "1,000 torr"));
  EXPECT_TRUE(states("it is about 95~1C there", "95~1C"));
  EXPECT_FALSE(states("it is 195~1C there", "95~1C"));
  EXPECT_FALSE(states("add 0.5 g", "5 g"));
  EXPECT_FALSE(states("about 12.5 mg/L", "12 mg/L"));
  EXPECT_FALSE(states("Scientists agree", "Scientist"));
  EXPECT_TRUE(states("as in the table, increases.", "Increases."));
}

TEST(CueRules, MiddleValuesAreTheSecondAndThirdOfFourNumbers) {
  Question q;
  q.choice_source = {"10 g", "-5 g", "1,000 g", "40 g"};
  q.best = 1;
  EXPECT_TRUE(key_is_middle(q));
  q.best = 2;
  EXPECT_FALSE(key_is_middle(q));
  q.best = 3;
  EXPECT_FALSE(key_is_middle(q));
  q.choice_source[1] = "About 5 g";
  EXPECT_FALSE(key_is_middle(q)) << "not every choice is a number";
}

TEST(CueRules, ALineStyleOfItsOwnOnASwatchTellsACurveApart) {
  SmallCourse s;
  s.set(s.labels, 2, "20 1 |LOW");
  s.charts.push_back("style LOW dotted");
  s.charts.push_back("swatch 1 20 5");
  EXPECT_EQ(s.problems(), std::vector<std::string>{});
}

TEST(CueRules, StyleLinesNameASeriesAndAStyle) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"style LOW wavy", "charts.txt:3: style needs SERIES and solid, dashed or dotted"},
      {"style NONE dashed", "charts.txt:3: style of \"NONE\": the chart has no such series"},
  };
  for (const auto& c : cases) {
    Course course;
    std::vector<Diagnostic> problems;
    parse_chart_source("charts.txt",
                       std::string(":: graph 1\nframe 68 52 228 132  0 40 0 40\n") + c.line +
                           "\ncurve LOW 1  0 5  40 10\n",
                       course, problems);
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(format(problems[0]), c.message);
  }
  Course course;
  std::vector<Diagnostic> problems;
  parse_chart_source("charts.txt", ":: graph 1\ncurve LOW 1  0 5  40 10\nstyle LOW dashed\n", course, problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(format(problems[0]), "charts.txt:3: style needs a chart with a frame");
}

// A dashed line leaves gaps along the curve, a dotted one more; the swatch of
// the series' colour is drawn the same way.
TEST(CueRules, DashedAndDottedLinesLeaveGaps) {
  const auto lit = [](const std::string& style) {
    Course course;
    std::vector<Diagnostic> problems;
    parse_chart_source("charts.txt",
                       ":: graph 1\nframe 68 52 228 132  0 40 0 40\ncurve LOW 1  0 20  40 20\n"
                       "swatch 1 20 5\nstyle LOW " + style + "\n",
                       course, problems);
    EXPECT_TRUE(problems.empty());
    const Picture p = draw_chart(course.charts.at(0));
    int curve = 0, swatch = 0;
    for (int x = 72; x < 224; ++x) curve += p.at(x, course.charts[0].frame.py(20)) == kCyan;
    for (int x = 41; x < 55; ++x) swatch += p.at(x, 163) == kCyan;
    return std::pair{curve, swatch};
  };
  const auto solid = lit("solid"), dashed = lit("dashed"), dotted = lit("dotted");
  EXPECT_EQ(solid.first, 152);
  EXPECT_EQ(solid.second, 14);
  EXPECT_LT(dashed.first, solid.first);
  EXPECT_GT(dashed.first, dotted.first);
  EXPECT_GT(dotted.first, 0);
  EXPECT_LT(dashed.second, solid.second);
  EXPECT_GT(dashed.second, dotted.second);
}
