// Scenario tests of zeb_sx on the scripted console, against a small
// course the tests write themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/explain/course_fixture.h"
#include "script_runner/script_runner.h"

namespace zeb::testing::explain {
namespace {

constexpr int kExitNormal = 157;  // -99 as the parent sees it
const std::string kLast = "                  -LAST QUESTION- ";
const std::string kFirst = "                 -FIRST QUESTION- ";

FixtureCourse default_course() {
  FixtureCourse course;
  for (int n = 1; n <= 40; ++n) course.questions[static_cast<std::size_t>(n - 1)].best_answer = n % 4 + 1;
  return course;
}

// Answers that are wrong everywhere except the listed questions.
std::string answers_correct_only(const FixtureCourse& course, const std::vector<int>& correct) {
  std::string answers;
  for (int n = 1; n <= 40; ++n) answers += wrong_choice(course, n);
  for (int n : correct) answers[static_cast<std::size_t>(n - 1)] = static_cast<char>('0' + course.questions[static_cast<std::size_t>(n - 1)].best_answer);
  return answers;
}

// The question number on a review screen, -1 when no question is shown.
int shown_question(const Screen& s) {
  if (s.text(10, 3, 10) != "QUESTION: ") return -1;
  return std::stoi(s.text(10, 13, 4));
}

bool shows_boundary(const Screen& s, const std::string& message) {
  return s.text(19, 11, static_cast<int>(message.size())) == message && s.attr(19, 30) == 0x0C &&
         s.text(23, 20, 35) == "<SPACE BAR> CONTINUE  :  <ESC> EXIT";
}

// Top frame row of the explanation window, -1 when it is not up.
int explanation_top(const Screen& s) {
  for (int row = 0; row <= 18; ++row)
    if (s.text(row, 3, 1) == "╔" && s.text(row, 33, 13) == " EXPLANATION ") return row;
  return -1;
}

// Rows 23 and 24 of every review screen.
void expect_key_hints(const Screen& s) {
  EXPECT_EQ(s.text(23, 1, 74),
            " <SPACE BAR> CONTINUE :  <F3> PREVIOUS :  <F5> EXPLANATION :  <F6> CHOICES");
  EXPECT_EQ(s.attr(23, 1), 0x07);
  EXPECT_EQ(s.text(24, 0, 30), "  <ESC> OPTIONS :  <F1> HELP :");
  EXPECT_EQ(s.text(24, 32, 34), "PASSAGE| Line <↑> <↓>, Full <Home>");
  EXPECT_EQ(s.text(24, 66, 13), std::string(13, ' '));
}

bool shows_filter_step(const Screen& s) {
  return s.text(12, 19, 34) == "   F1 to Examine ALL Answers      " &&
         s.text(15, 19, 34) == "   F3 to Examine CORRECT Answers  " &&
         s.text(18, 19, 34) == "   F5 to Examine INCORRECT Answers" &&
         s.text(23, 19, 23) == "             <ESC> EXIT";
}

bool shows_no_matches(const Screen& s) {
  return s.text(22, 19, 27) == "           NO MATCHES FOUND" && s.attr(22, 30) == 0x0D;
}

bool shows_searching(const Screen& s) {
  return s.text(16, 30, 17) == "S E A R C H I N G" && s.attr(16, 30) == 0x0C;
}

std::string repeat(const std::string& words, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += words + " ";
  return out;
}

struct Review {
  CourseDir dir{false};
  RunResult run_keys(const std::string& keys) { return run(dir, "zeb_sx", "Space " + keys); }
};

TEST(ExplainStart, FirstScreenShowsHelpThenOptionsAndEscapeLeavesScoresAlone) {
  Review r;
  FixtureCourse course = default_course();
  lay_out(r.dir, course, answers_all_correct(course));
  std::string before = r.dir.read("ss_zeb.dat");
  RunResult res = run(r.dir, "zeb_sx", "dump Space dump Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  ASSERT_EQ(res.screens.size(), 3u);
  const Screen& help = res.screens[0];
  EXPECT_TRUE(help.contains("Review help, first page")) << help.str();
  EXPECT_EQ(help.text(0, 22, 34), " ZEB SCIENCE - [Explanation Mode] ");
  const Screen& options = res.screens[1];
  EXPECT_TRUE(shows_filter_step(options)) << options.str();
  EXPECT_FALSE(shows_no_matches(options));
  EXPECT_EQ(options.text(10, 29, 18), " OPTION SELECTION ");
  // Double-line frame of the option window.
  EXPECT_EQ(options.text(10, 18, 1), "╔");
  EXPECT_EQ(options.text(24, 59, 1), "╝");
  // The key hints show beside the option window.
  EXPECT_EQ(options.text(23, 1, 17), " <SPACE BAR> CONT");
  EXPECT_EQ(options.text(24, 0, 18), "  <ESC> OPTIONS : ");
  EXPECT_EQ(r.dir.read("ss_zeb.dat"), before);
}

TEST(ExplainWalk, AllFromOneThroughFortyThenLastQuestionAndBackToForty) {
  Review r;
  FixtureCourse course = default_course();
  lay_out(r.dir, course, answers_all_correct(course));
  RunResult res = r.run_keys("F1 F1 dump " + repeat("Space dump", 39) + "Space dump Space dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  ASSERT_EQ(res.screens.size(), 43u);  // 42 dumps and the one at exit
  for (int n = 1; n <= 40; ++n) EXPECT_EQ(shown_question(res.screens[static_cast<std::size_t>(n - 1)]), n);
  EXPECT_TRUE(shows_boundary(res.screens[40], kLast)) << res.screens[40].str();
  EXPECT_EQ(res.screens[40].text(17, 28, 16), " SESSION STATUS ");
  EXPECT_EQ(shown_question(res.screens[41]), 40);
  EXPECT_FALSE(res.screens[41].contains("LAST QUESTION"));
  EXPECT_TRUE(shows_filter_step(res.screens[42]));
}

TEST(ExplainWalk, PreviousOnQuestionOneShowsFirstQuestionThenOneAgainThenOptions) {
  Review r;
  FixtureCourse course = default_course();
  lay_out(r.dir, course, answers_all_correct(course));
  RunResult res = r.run_keys("F1 F1 F3 dump Space dump F3 Esc dump Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  EXPECT_TRUE(shows_boundary(res.screens[0], kFirst)) << res.screens[0].str();
  EXPECT_EQ(shown_question(res.screens[1]), 1);
  EXPECT_TRUE(shows_filter_step(res.screens[2])) << res.screens[2].str();
}

TEST(ExplainWalk, CorrectOnlyFromElevenFindsTwentyEndThenTwentyThenFive) {
  Review r;
  FixtureCourse course = default_course();
  lay_out(r.dir, course, answers_correct_only(course, {5, 20}));
  RunResult res = r.run_keys("F3 F3 dump Space dump Space dump F3 dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  ASSERT_EQ(res.screens.size(), 5u);
  const Screen& twenty = res.screens[0];
  EXPECT_EQ(shown_question(twenty), 20);
  // The search screen went down and left the question screen whole.
  EXPECT_FALSE(twenty.contains("S E A R C H I N G"));
  expect_key_hints(twenty);
  // The end of the course is met during a search: the message lies over it.
  EXPECT_TRUE(shows_boundary(res.screens[1], kLast)) << res.screens[1].str();
  EXPECT_TRUE(shows_searching(res.screens[1]));
  EXPECT_EQ(shown_question(res.screens[2]), 20);
  EXPECT_EQ(shown_question(res.screens[3]), 5);
}

TEST(ExplainWalk, IncorrectOnlyFromOneWithAllCorrectFindsNoMatchesOnce) {
  Review r;
  FixtureCourse course = default_course();
  lay_out(r.dir, course, answers_all_correct(course));
  RunResult res = r.run_keys("F5 F1 dump F1 F1 dump Esc dump Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  ASSERT_EQ(res.screens.size(), 4u);
  EXPECT_TRUE(shows_filter_step(res.screens[0])) << res.screens[0].str();
  EXPECT_TRUE(shows_no_matches(res.screens[0])) << res.screens[0].str();
  EXPECT_FALSE(res.screens[0].contains("S E A R C H I N G"));
  EXPECT_EQ(shown_question(res.screens[1]), 1);
  EXPECT_TRUE(shows_filter_step(res.screens[2]));
  EXPECT_FALSE(shows_no_matches(res.screens[2])) << res.screens[2].str();
}

TEST(ExplainWalk, CorrectOnlyWithNothingCorrectAlsoFindsNoMatches) {
  Review r;
  FixtureCourse course = default_course();
  lay_out(r.dir, course, answers_correct_only(course, {}));
  RunResult res = r.run_keys("F3 F1 dump Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  EXPECT_TRUE(shows_no_matches(res.screens[0])) << res.screens[0].str();
}

TEST(ExplainWalk, IncorrectOnlyFromThirtyOneAlternatesTheBoundaryMessages) {
  Review r;
  FixtureCourse course = default_course();
  lay_out(r.dir, course, answers_all_correct(course));
  RunResult res = r.run_keys("F5 F7 dump Space dump Space dump Space dump Esc dump Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  ASSERT_EQ(res.screens.size(), 6u);
  EXPECT_TRUE(shows_boundary(res.screens[0], kLast)) << res.screens[0].str();
  EXPECT_TRUE(shows_boundary(res.screens[1], kFirst)) << res.screens[1].str();
  EXPECT_TRUE(shows_boundary(res.screens[2], kLast));
  EXPECT_TRUE(shows_boundary(res.screens[3], kFirst));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(shows_searching(res.screens[static_cast<std::size_t>(i)]));
  // Escape took the search screen down with the message.
  const Screen& options = res.screens[4];
  EXPECT_TRUE(shows_filter_step(options)) << options.str();
  EXPECT_FALSE(shows_no_matches(options));
  EXPECT_FALSE(options.contains("S E A R C H I N G"));
  EXPECT_EQ(options.text(24, 0, 18), "  <ESC> OPTIONS : ");
}

struct FilterCase {
  const char* name;
  const char* keys;  // filter and start
  std::vector<int> expected;
};

TEST(ExplainWalk, SkippedAndUnansweredCountAsIncorrectOnly) {
  FixtureCourse course = default_course();
  std::string answers = answers_all_correct(course);
  answers[2] = '9';  // question 3 skipped
  answers[6] = '0';  // question 7 never answered
  const FilterCase cases[] = {
      {"incorrect", "F5 F1", {3, 7}},
      {"correct", "F3 F1", {1, 2, 4, 5, 6, 8}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    Review r;
    lay_out(r.dir, course, answers);
    std::string keys = std::string(c.keys) + " dump ";
    for (std::size_t i = 1; i < c.expected.size(); ++i) keys += "Space dump ";
    RunResult res = r.run_keys(keys + "Esc Esc");
    ASSERT_EQ(res.exit_code, kExitNormal);
    ASSERT_EQ(res.screens.size(), c.expected.size() + 1);
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(shown_question(res.screens[i]), c.expected[i]);
  }
}

TEST(ExplainWalk, StartAtTwentyOneAndBackAcrossFilesToTwenty) {
  Review r;
  FixtureCourse course = default_course();
  lay_out(r.dir, course, answers_all_correct(course));
  RunResult res = r.run_keys("F1 F5 dump F3 dump Space dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  EXPECT_EQ(shown_question(res.screens[0]), 21);
  EXPECT_EQ(res.screens[0].text(3, 4, 24), "Passage 3 text line 2   ");
  EXPECT_EQ(shown_question(res.screens[1]), 20);
  EXPECT_EQ(res.screens[1].text(3, 4, 24), "Passage 2 text line 2   ");
  EXPECT_EQ(shown_question(res.screens[2]), 21);
}

TEST(ExplainWalk, NewReviewSearchesForwardWhateverTheLastDirection) {
  Review r;
  FixtureCourse course = default_course();
  lay_out(r.dir, course, answers_correct_only(course, {5, 15, 25}));
  // From 21 the search finds 25; F3 searches back to 15; Escape, then a
  // new review from 11 must search forward (15), not back (5).
  RunResult res = r.run_keys("F3 F5 dump F3 dump Esc F3 F3 dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  EXPECT_EQ(shown_question(res.screens[0]), 25);
  EXPECT_EQ(shown_question(res.screens[1]), 15);
  EXPECT_EQ(shown_question(res.screens[2]), 15);
}

TEST(ExplainWalk, ShortFourthFileEndsTheCourseAtItsLastQuestion) {
  Review r;
  FixtureCourse course = default_course();
  course.questions_in_file4 = 7;
  lay_out(r.dir, course, answers_all_correct(course));
  RunResult res = r.run_keys("F1 F7 " + repeat("Space", 6) + "dump Space dump Space dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  EXPECT_EQ(shown_question(res.screens[0]), 37);
  EXPECT_TRUE(shows_boundary(res.screens[1], kLast)) << res.screens[1].str();
  EXPECT_EQ(shown_question(res.screens[2]), 37);
}

// ---- The review question screen ----

struct SummaryCase {
  const char* name;
  int number;
  int best;
  int letter_set;
  char answer;
  const char* my_text;     // what the summary shows for the answer
  int my_col;              // where it starts
  const char* best_text;
  const char* best_mark;   // the mark in the question text
  uint8_t colour;
};

// Window 2's rows from its top frame line: the expected text lines.
struct ExplanationLine {
  std::string text;
  uint8_t attr;
};

std::vector<ExplanationLine> expected_explanation(const SummaryCase& c, const FixtureQuestion& q) {
  std::vector<ExplanationLine> lines;
  int m = c.answer - '0';
  if (m != c.best) {
    lines.push_back({std::string(" MY CHOICE:   ") + c.my_text, 0x07});
    if (m >= 1 && m <= 4) {
      for (int l = 1; l <= q.choice_lines[static_cast<std::size_t>(m - 1)]; ++l)
        lines.push_back({explanation_line(c.number, m, l), 0x0C});
    } else {
      lines.push_back({"skipped", 0x0C});
    }
  }
  lines.push_back({std::string(" BEST ANSWER: ") + c.best_text, 0x07});
  for (int l = 1; l <= q.choice_lines[static_cast<std::size_t>(c.best - 1)]; ++l)
    lines.push_back({explanation_line(c.number, c.best, l), 0x0A});
  return lines;
}

TEST(ExplainScreen, SummaryAndExplanationCellByCell) {
  const SummaryCase cases[] = {
      {"right", 3, 2, 0, '2', " B ", 30, " B ", "B+", 0x0A},
      {"wrong", 3, 2, 0, '4', " D ", 30, " B ", "B+", 0x0C},
      {"skipped", 3, 2, 0, '9', "skipped", 28, " B ", "B+", 0x0C},
      {"unanswered", 3, 2, 0, '0', "skipped", 28, " B ", "B+", 0x0C},
      {"FGHJ wrong", 3, 3, 1, '1', " F ", 30, " H ", "H+", 0x0C},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Review r;
    FixtureCourse course = default_course();
    FixtureQuestion& q = course.questions[static_cast<std::size_t>(c.number - 1)];
    q.best_answer = c.best;
    q.letter_set = c.letter_set;
    std::string answers = answers_all_correct(course);
    answers[static_cast<std::size_t>(c.number - 1)] = c.answer;
    lay_out(r.dir, course, answers);
    RunResult res = r.run_keys("F1 F1 Space Space dump F5 dump Esc Esc");
    ASSERT_EQ(res.exit_code, kExitNormal);
    const Screen& s = res.screens[0];
    ASSERT_EQ(shown_question(s), c.number) << s.str();

    // The question screen around the summary.
    EXPECT_EQ(s.text(1, 3, 9), "STUDENT: ");
    EXPECT_EQ(s.text(1, 12, 5), "ROBIN");
    EXPECT_EQ(s.attr(1, 12), 0x03);
    EXPECT_EQ(s.text(1, 47, 6), "TOPIC:");
    EXPECT_EQ(s.text(1, 53, 23), " DATA REPRESENTATION   ");  // topic 3 % 3 + 1
    EXPECT_EQ(s.text(10, 13, 4), "  3 ");
    EXPECT_EQ(s.attr(10, 14), 0x0E);
    expect_key_hints(s);
    EXPECT_EQ(s.text(11, 3, 40), "Question 3 asks which choice is best.   ");
    EXPECT_EQ(s.attr(11, 3), 0x03);

    // Window 5: style 4 frame, title, one interior row.
    EXPECT_EQ(s.text(20, 24, 1), "╓");
    EXPECT_EQ(s.text(20, 53, 1), "╖");
    EXPECT_EQ(s.text(22, 24, 1), "╙");
    EXPECT_EQ(s.text(22, 53, 1), "╜");
    EXPECT_EQ(s.text(21, 24, 1), "║");
    EXPECT_EQ(s.text(21, 53, 1), "║");
    EXPECT_EQ(s.text(20, 25, 1), "─");
    EXPECT_EQ(s.text(20, 26, 25), " MY CHOICE | BEST ANSWER ");
    std::string my_text = c.my_text;
    EXPECT_EQ(s.text(21, c.my_col, static_cast<int>(my_text.size())), my_text);
    for (int col = c.my_col; col < c.my_col + static_cast<int>(my_text.size()); ++col)
      EXPECT_EQ(s.attr(21, col), c.colour) << "column " << col;
    EXPECT_EQ(s.text(21, 37, 1), "|");
    EXPECT_EQ(s.attr(21, 37), 0x07);
    EXPECT_EQ(s.text(21, 42, 3), c.best_text);
    for (int col = 42; col <= 44; ++col) EXPECT_EQ(s.attr(21, col), c.colour);
    // The word after the best answer says what the colour says.
    const std::string word = c.colour == 0x0A ? "AGREE " : "DIFFER";
    EXPECT_EQ(s.text(21, 46, 6), word);
    for (int col = 46; col < 46 + static_cast<int>(word.find_last_not_of(' ')) + 1; ++col)
      EXPECT_EQ(s.attr(21, col), c.colour) << "column " << col;
    // Nothing else on the interior row.
    EXPECT_EQ(s.text(21, 25, 3), "   ");
    EXPECT_EQ(s.text(21, 45, 1), " ");
    EXPECT_EQ(s.text(21, 52, 1), " ");
    // A monochrome screen shows both colours alike; the word stays.
    RunResult mono = run(r.dir, "zeb_sx", "Space F1 F1 Space Space dump Esc Esc", {{"ZEB_VIDEO_MODE", "7"}});
    ASSERT_EQ(mono.exit_code, kExitNormal);
    EXPECT_EQ(mono.screens.at(0).mode, 7);
    EXPECT_EQ(mono.screens.at(0).rows, s.rows);

    // The best answer's letter in reverse video in the question text.
    int mark_row = 11 + c.best;  // choice rows 1-4 of the fixture
    EXPECT_EQ(s.text(mark_row, 3, 2), c.best_mark);
    EXPECT_EQ(s.attr(mark_row, 3), 0x70);
    EXPECT_EQ(s.attr(mark_row, 4), 0x70);
    EXPECT_EQ(s.attr(mark_row, 5), 0x03);

    // Window 2 after F5.
    const Screen& e = res.screens[1];
    std::vector<ExplanationLine> lines = expected_explanation(c, q);
    int length = static_cast<int>(lines.size());
    int top = 18 - length;
    EXPECT_EQ(explanation_top(e), top);
    EXPECT_EQ(e.text(top, 3, 1), "╔");
    EXPECT_EQ(e.text(top, 77, 1), "╗");
    EXPECT_EQ(e.text(19, 3, 1), "╚");
    EXPECT_EQ(e.text(19, 77, 1), "╝");
    EXPECT_EQ(e.text(top, 33, 13), " EXPLANATION ");
    EXPECT_EQ(e.text(top - 1, 3, 1), s.text(top - 1, 3, 1));
    for (int i = 0; i < length; ++i) {
      const ExplanationLine& l = lines[static_cast<std::size_t>(i)];
      int row = top + 1 + i;
      std::string padded = l.text + std::string(73 - l.text.size(), ' ');
      EXPECT_EQ(e.text(row, 4, 73), padded) << "row " << row;
      EXPECT_EQ(e.attr(row, 4), l.attr) << "row " << row;
      EXPECT_EQ(e.text(row, 3, 1), "║");
    }
    // The summary stays below it.
    EXPECT_EQ(e.text(21, 42, 3), c.best_text);
  }
}

TEST(ExplainScreen, GraphLabelOnlyForQuestionsWithAGraph) {
  Review r;
  FixtureCourse course = default_course();
  course.questions[1].graph = 2;
  lay_out(r.dir, course, answers_all_correct(course));
  RunResult res = r.run_keys("F1 F1 dump Space dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  EXPECT_EQ(res.screens[0].text(10, 25, 30), std::string(30, ' '));
  EXPECT_EQ(res.screens[1].text(10, 25, 30), " <F9> for GRAPH or SEE MANUAL ");
  EXPECT_EQ(res.screens[1].attr(10, 25), 0x0D);
}

TEST(ExplainScreen, FiveTwiceAndSixTwiceRestoreTheScreen) {
  Review r;
  FixtureCourse course = default_course();
  std::string answers = answers_all_correct(course);
  answers[0] = wrong_choice(course, 1);
  lay_out(r.dir, course, answers);
  RunResult res = r.run_keys("F1 F1 dump F5 dump F5 dump F6 dump F6 dump F5 Space dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  const Screen& plain = res.screens[0];
  EXPECT_EQ(explanation_top(res.screens[1]), 18 - 5);  // L = 2 + 1 + 1 + 1
  EXPECT_EQ(res.screens[2].rows, plain.rows);
  EXPECT_EQ(res.screens[2].attrs, plain.attrs);
  // F6 takes the summary down and the question text under it comes back.
  const Screen& bare = res.screens[3];
  EXPECT_FALSE(bare.contains("MY CHOICE"));
  EXPECT_EQ(bare.text(21, 24, 30), std::string(30, ' '));
  EXPECT_EQ(res.screens[4].rows, plain.rows);
  EXPECT_EQ(res.screens[4].attrs, plain.attrs);
  // Space with the explanation up takes both windows down before the next.
  const Screen& next = res.screens[5];
  EXPECT_EQ(shown_question(next), 2);
  EXPECT_EQ(explanation_top(next), -1);
  EXPECT_EQ(next.text(20, 26, 25), " MY CHOICE | BEST ANSWER ");
}

// The summary's redraw must not write the best answer's mark over the
// explanation window that lies over the question text.
TEST(ExplainScreen, SixTwiceUnderTheExplanationLeavesItWhole) {
  FixtureCourse course = default_course();
  // Best answers on every choice row: the explanation of L rows covers
  // the rows of the later choices.
  for (int n = 1; n <= 4; ++n) course.questions[static_cast<std::size_t>(n - 1)].best_answer = n;
  std::string answers = answers_all_correct(course);
  answers[0] = wrong_choice(course, 1);
  answers[2] = wrong_choice(course, 3);
  Review r;
  lay_out(r.dir, course, answers);
  RunResult res = r.run_keys(
      "F1 F1 " + repeat("F5 dump F6 F6 dump F6 dump F6 F5 dump Space", 4) + "Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  ASSERT_EQ(res.screens.size(), 17u);
  for (int n = 1; n <= 4; ++n) {
    const Screen& shown = res.screens[static_cast<std::size_t>(4 * (n - 1))];
    const Screen& again = res.screens[static_cast<std::size_t>(4 * (n - 1) + 1)];
    const Screen& no_summary = res.screens[static_cast<std::size_t>(4 * (n - 1) + 2)];
    ASSERT_EQ(shown_question(shown), n);
    ASSERT_NE(explanation_top(shown), -1) << shown.str();
    EXPECT_EQ(again.rows, shown.rows) << "question " << n << "\n" << again.str();
    EXPECT_EQ(again.attrs, shown.attrs) << "question " << n;
    EXPECT_FALSE(no_summary.contains("MY CHOICE |")) << no_summary.str();
    EXPECT_EQ(explanation_top(no_summary), explanation_top(shown));
    // Both windows down: the mark is in the question text where it was.
    const Screen& plain = res.screens[static_cast<std::size_t>(4 * (n - 1) + 3)];
    EXPECT_EQ(explanation_top(plain), -1) << plain.str();
    EXPECT_EQ(plain.text(11 + n, 3, 2), std::string(1, "ABCD"[n - 1]) + "+") << plain.str();
    EXPECT_EQ(plain.attr(11 + n, 3), 0x70);
    EXPECT_EQ(plain.attr(11 + n, 4), 0x70);
  }
}

TEST(ExplainScreen, UpTakesAHighExplanationDownFirstAndLeavesALowOne) {
  FixtureCourse course = default_course();
  // Question 1: wrong with 4 + 4 lines gives L = 10, top row 8.
  // Question 2: right with 1 line gives L = 2, top row 16.
  course.questions[0].best_answer = 1;
  course.questions[0].choice_lines = {4, 4, 1, 1};
  course.questions[1].best_answer = 1;
  std::string answers = answers_all_correct(course);
  answers[0] = '2';
  Review r;
  lay_out(r.dir, course, answers);
  RunResult res = r.run_keys("F1 F1 F5 dump Up dump Space F5 dump Up dump Down dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  const Screen& high = res.screens[0];
  EXPECT_EQ(explanation_top(high), 8);
  const Screen& after_up = res.screens[1];
  EXPECT_EQ(explanation_top(after_up), -1);
  EXPECT_EQ(after_up.text(3, 4, 24), "Passage 1 text line 3   ");
  EXPECT_EQ(after_up.text(8, 4, 24), "Passage 1 text line 8   ");

  const Screen& low = res.screens[2];
  EXPECT_EQ(shown_question(low), 2);
  EXPECT_EQ(explanation_top(low), 16);
  // Same passage: its scroll position stays.
  EXPECT_EQ(low.text(3, 4, 24), "Passage 1 text line 3   ");
  const Screen& low_up = res.screens[3];
  EXPECT_EQ(explanation_top(low_up), 16);
  EXPECT_EQ(low_up.text(3, 4, 24), "Passage 1 text line 4   ");
  EXPECT_EQ(res.screens[4].text(3, 4, 24), "Passage 1 text line 3   ");
  EXPECT_EQ(explanation_top(res.screens[4]), 16);
}

TEST(ExplainScreen, HelpPageOneOnF1AndFullPassageOnHome) {
  Review r;
  FixtureCourse course = default_course();
  lay_out(r.dir, course, answers_all_correct(course));
  RunResult res = r.run_keys("F1 F1 dump F1 dump Space dump Home dump End dump Esc Esc");
  ASSERT_EQ(res.exit_code, kExitNormal);
  EXPECT_TRUE(res.screens[1].contains("Review help, second page"));
  EXPECT_EQ(res.screens[2].rows, res.screens[0].rows);
  EXPECT_TRUE(res.screens[3].contains("12 lines of passage 1"));
  EXPECT_EQ(res.screens[4].rows, res.screens[0].rows);
}

}  // namespace
}  // namespace zeb::testing::explain
