// zeb_s on the scripted console: resume points, the walk across the four
// question files, the question screen, the clock and its expiry, the status
// window, and what reaches the score file at each way out.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "script_runner/script_runner.h"
#include "tests/test_mode/course_fixture.h"
#include "tests/support/param_name.h"

namespace zeb::testing {
namespace {

// Which bracket of the marker line holds the "X" (0 = SKIP), -1 for none.
int marker_position(const Screen& s) {
  // Two results lie outside the five choices: -1 when no bracket is marked, and -2 when more than
  // one is. Both fail a comparison with an expected position from 0 to 4, so a marker drawn twice
  // is caught as surely as a missing one.
  int found = -1;
  // The brackets stand six cells apart from column 3, so i = 2 looks at column 15. Once found is
  // -2, a further X leaves it at -2.
  for (int i = 0; i < 5; ++i)
    if (s.text(23, 3 + 6 * i, 1) == "X") found = found == -1 ? i : -2;
  return found;
}

// The status window's message (row 18) and the key line under it.
constexpr char kContinueKeys[] = "<SPACE BAR> CONTINUE";
// This text also tells expect_status_window where the key line starts, so a new key line at
// another column needs its own case there.
constexpr char kReviewKeys[] = "<SPACE BAR> REVIEW TEST :  <ESC> EXIT";

// The message is compared over exactly 34 cells from column 11, so callers must pass it with its
// padding. "-LAST QUESTION-" is 15 characters and takes 18 blanks before it and one after it.
void expect_status_window(const Screen& s, const std::string& message, const std::string& keys) {
  EXPECT_EQ(s.text(18, 11, 34), message) << s.str();
  // The comparison is of string contents, since keys is a std::string. The longer review line
  // starts at column 18, the continue line at column 26.
  const int col = keys == kReviewKeys ? 18 : 26;
  EXPECT_EQ(s.text(23, col, static_cast<int>(keys.size())), keys) << s.str();
}

// Adds nothing to its base but gives these tests a suite name of their own. The parameterised
// suites below derive from it for the same directory and score file helpers.
class TestModeFixture : public FixtureCourseTest {};

// Runs against the compiled course, whose wording and letter sets the tests do not know. They
// therefore check positions, question numbers and codes instead of texts from the fixture course.
class TestModeCourse : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so a tree without the built course
    // reports these tests as skipped and not as failed.
    if (!dir.exists("zebs04.dat") || !dir.exists("zeb_s.hlp")) GTEST_SKIP() << "course not built";
  }
  // The file is read and parsed afresh at each call, so a result taken before run() does not show
  // what the run wrote.
  ScoreFile scores() const { return parse_score_file(dir.read("ss_zeb.dat")); }
  CourseDir dir{true};
};

// ---- The question screen ----

struct Cell {
  // Rows and columns count from zero, and attr must hold for each cell the text covers, blanks
  // included.
  int row, col;
  std::string text;
  int attr;
};

// The second of clock time before the first dump turns 2100 seconds into 34:59, which shows that
// the clock is drawn from the running time and not from the stored value.
TEST_F(TestModeFixture, QuestionScreenShowsEveryPartInItsPlaceAndColour) {
  RunResult r = run(dir, "zeb_s", "Space +1s dump a dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 2u);
  const Screen& q1 = *d[0];
  const std::vector<Cell> cells = {
      {0, 25, " ZEB SCIENCE - [Test Mode] ", 0x07},
      {1, 3, "STUDENT: ", 0x07},
      {1, 12, "STUDENT", 0x03},
      {1, 56, "TIME LEFT: 34:59", 0x0C},
      {3, 4, "Passage 1 line 2", 0x03},
      {8, 4, "Passage 1 line 7", 0x03},
      {10, 3, "QUESTION: ", 0x07},
      {10, 13, " 1", 0x0E},
      {10, 25, " <F9> for GRAPH or SEE MANUAL ", 0x0D},
      {11, 3, "Fixture question 1 of file 1", 0x03},
      {12, 3, "A  choice 1", 0x03},
      {15, 3, "D  choice 4", 0x03},
      {22, 1, " SKIP   A     B     C     D", 0x07},
      {23, 1, " [", 0x07},
      {23, 3, "X", 0x03},
      {23, 4, "]   [ ]   [ ]   [ ]   [ ]  :", 0x07},
      {23, 34, "PASSAGE| Line <↑> <↓>, Full <Home>", 0x07},
      {24, 0, " <ESC> EXIT :  <F1> HELP :  <F3> PREVIOUS :  <F7> TIME :  <F8> STATUS", 0x07},
  };
  for (const Cell& c : cells) {
    // size() counts bytes, while text() and attr() work in screen cells. Each arrow is three bytes
    // in one cell, two too many, so the passage line of 38 bytes covers 34 cells. The test below
    // looks for the up arrow alone, so a text must hold both arrows or neither.
    int length = static_cast<int>(c.text.size());
    if (c.text.find("↑") != std::string::npos) length -= 4;  // two 3-byte glyphs
    EXPECT_EQ(q1.text(c.row, c.col, length), c.text) << "row " << c.row << "\n" << q1.str();
    for (int i = 0; i < length; ++i)
      EXPECT_EQ(q1.attr(c.row, c.col + i), c.attr) << "row " << c.row << " col " << c.col + i;
  }
  // The passage window's frame and the first rows of the next question.
  EXPECT_EQ(q1.text(2, 3, 1), "┌");
  // With the corner at row 2, column 3, this pins the frame around the six passage rows, 3 to 8.
  EXPECT_EQ(q1.text(9, 75, 1), "┘");
  const Screen& q2 = *d[1];
  EXPECT_EQ(shown_question(q2), 2);
  EXPECT_EQ(q2.text(22, 1, 27), " SKIP   F     G     H     J");
  // Question 2 has no chart. The label of question 1 must be wiped together with its colour, hence
  // the check of the attribute on cells that are blank anyway.
  EXPECT_EQ(q2.text(10, 25, 30), std::string(30, ' '));
  EXPECT_EQ(q2.attr(10, 25), 0x07);
  EXPECT_EQ(q2.text(11, 3, 28), "Fixture question 2 of file 1");
}

// ---- Resume ----

struct ResumeCase {
  // The answer digits stored before the run, one for each question from the first on. A 0 stands
  // for a question without a code, and a 9 for a skipped one.
  std::string answers;
  int question;
  // Ten questions go to a file, so question 17 belongs to file 2 and question 40 to file 4.
  int file;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ResumeCase& c, std::ostream* os) {
  *os << c.answers.size() << " codes, resuming at question " << c.question;
}

class TestModeResume : public TestModeFixture, public ::testing::WithParamInterface<ResumeCase> {};

// A skip counts as a code here: "999" resumes at question 4, not at the first skipped question. In
// "10" the 0 is no code, so that test resumes at question 2.
TEST_P(TestModeResume, StartsAtTheFirstQuestionWithoutACode) {
  const ResumeCase& c = GetParam();
  dir.write_scores("STUDENT", 2100, 1, codes(c.answers));
  RunResult r = run(dir, "zeb_s", "Space dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(shown_question(*d[0]), c.question) << d[0]->str();
  EXPECT_TRUE(d[0]->contains(fixture_question_text(c.question) + " of file " +
                             std::to_string(c.file)));
  // The passage of that file is the one on screen.
  EXPECT_EQ(d[0]->text(3, 4, 9), "Passage " + std::to_string(c.file));
}

INSTANTIATE_TEST_SUITE_P(Codes, TestModeResume,
                         ::testing::Values(ResumeCase{"", 1, 1},
                                           ResumeCase{"1234123412341234", 17, 2},
                                           ResumeCase{"999", 4, 1},
                                           ResumeCase{std::string(39, '2'), 40, 4},
                                           ResumeCase{"10", 2, 1}),
                         [](const ::testing::TestParamInfo<ResumeCase>& i) {
                           // The name is built from the length of the answers alone, and names
                           // must be unique within a suite. The lengths now are 0, 16, 3, 39 and
                           // 2; a new case with one of these lengths needs another naming scheme.
                           return "after_" + std::to_string(i.param.answers.size()) + "_codes";
                         });

TEST_F(TestModeFixture, EveryCodeSetShowsTestCompletedAndLeavesTheFileAlone) {
  // Twenty answers and twenty skips fill all forty places, so no question is left to resume at.
  dir.write_scores("STUDENT", 321, 4, std::string(20, '3') + std::string(20, '9'));
  const std::string before = dir.read("ss_zeb.dat");
  // The first Space closes the help page. Esc and "a" then go to the completed message, which the
  // second and third dumps must both show, and the last Space ends the program.
  RunResult r = run(dir, "zeb_s", "dump Space dump Esc a dump Space");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_TRUE(d[0]->contains("HELP PAGE ZERO"));
  // Keys other than Space leave the message up.
  for (const Screen* s : {d[1], d[2]}) {
    expect_status_window(*s, "                 -TEST COMPLETED- ", kContinueKeys);
    EXPECT_EQ(s->attr(18, 28), 0x0C);
    EXPECT_EQ(s->text(16, 10, 1), "╔");
    EXPECT_TRUE(s->contains(" SESSION STATUS "));
  }
  // Comparing the raw bytes catches a rewrite that a look at single fields might miss, such as a
  // changed time or line end.
  EXPECT_EQ(dir.read("ss_zeb.dat"), before);
}

TEST_F(TestModeFixture, TheHelpPageBeforeTheClockStartsCostsNoTime) {
  // The 100 seconds pass before the Space that closes the opening help page, so the full 2100 must
  // still be there when Esc ends the run.
  RunResult r = run(dir, "zeb_s", "+100s Space Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  EXPECT_EQ(scores().time_left, 2100);
  EXPECT_EQ(scores().time_left_again, 2100);
}

// ---- Walking the files ----

TEST_F(TestModeFixture, QuestionTenToElevenAndBackWithF3CrossesFiles) {
  // Nine codes make the run resume at question 10, the last one of the first file, so a single "s"
  // crosses into the second.
  dir.write_scores("STUDENT", 2100, 1, codes("111111111"));
  RunResult r = run(dir, "zeb_s", "Space dump s dump F3 dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_TRUE(d[0]->contains("Fixture question 10 of file 1"));
  EXPECT_TRUE(d[1]->contains("Fixture question 11 of file 2")) << d[1]->str();
  EXPECT_EQ(d[1]->text(3, 4, 9), "Passage 2");
  EXPECT_TRUE(d[2]->contains("Fixture question 10 of file 1")) << d[2]->str();
  // The passage is checked as well as the question because both belong to the file: a step back
  // that reloaded one without the other would fail here.
  EXPECT_EQ(d[2]->text(3, 4, 9), "Passage 1");
  // Coming back, the marker stands on the stored SKIP.
  EXPECT_EQ(marker_position(*d[2]), 0);
  // The tenth digit is the skip that carried the walk forward. Question 11 was shown and left by
  // F3, and it must not gain a code from that.
  EXPECT_EQ(scores().answers, codes("1111111119"));
}

TEST_F(TestModeFixture, F3OnQuestionOneShowsFirstQuestionThenQuestionOne) {
  // The Space after the first dump answers the window, not the question. If it reached the
  // question it would move the marker instead.
  RunResult r = run(dir, "zeb_s", "Space F3 dump Space dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 2u);
  expect_status_window(*d[0], "                 -FIRST QUESTION- ", kContinueKeys);
  EXPECT_EQ(shown_question(*d[1]), 1);
  EXPECT_FALSE(d[1]->contains("SESSION STATUS"));
  EXPECT_EQ(scores().answers, codes(""));
}

TEST_F(TestModeFixture, F3LeavesTheAnswerCodeAsItWas) {
  // Two codes resume the test at question 3, so two F3 keys walk back over both answered questions
  // to question 1.
  dir.write_scores("STUDENT", 2100, 1, codes("12"));
  RunResult r = run(dir, "zeb_s", "Space F3 F3 Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  EXPECT_EQ(scores().answers, codes("12"));
}

TEST_F(TestModeFixture, PastQuestionFortyTheDialogWaitsForSpaceOrEscape) {
  dir.write_scores("STUDENT", 2100, 1, codes(std::string(39, '2')));
  // Question 40 skipped: the Escape at question 1 meets the check before the end.
  RunResult r = run(dir, "zeb_s", "Space s dump a F1 dump Space dump Esc Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 3u);
  // Keys other than Space and Escape leave the dialog up; Escape is the other test's.
  for (const Screen* s : {d[0], d[1]}) {
    // The two dumps come after "s" and after "a F1": an answer letter and the help key must both
    // leave the dialog as it stands.
    expect_status_window(*s, "                  -LAST QUESTION- ", kReviewKeys);
  }
  EXPECT_EQ(shown_question(*d[2]), 1);
  EXPECT_EQ(scores().status, 4);
}

TEST_F(TestModeFixture, ReviewShowsQuestionOneWithItsStoredAnswer) {
  dir.write_scores("STUDENT", 2100, 1, codes(std::string(39, '2')));
  RunResult r = run(dir, "zeb_s", "Space s Space dump Esc Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(shown_question(*d[0]), 1);
  EXPECT_EQ(d[0]->text(3, 4, 9), "Passage 1");
  // The stored code 2 belongs to the second choice, and position 0 is SKIP, so code and marker
  // position agree for codes 1 to 4.
  EXPECT_EQ(marker_position(*d[0]), 2);
  ScoreFile f = scores();
  EXPECT_EQ(f.status, 4);
  EXPECT_EQ(f.answers, std::string(39, '2') + "9");
}

TEST_F(TestModeFixture, EscapeAtLastQuestionWritesStatusFour) {
  dir.write_scores("STUDENT", 2100, 1, codes(std::string(39, '2')));
  // Question 40 has an even number and takes the letters F to J, so "j" is its fourth choice and
  // stores 4. No question is open afterwards, so a single Esc ends the test without the check.
  RunResult r = run(dir, "zeb_s", "Space +4s j Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  ScoreFile f = scores();
  EXPECT_EQ(f.status, 4);
  EXPECT_EQ(f.answers, std::string(39, '2') + "4");
  // The four seconds spent on question 40 come off the 2100 the run started with.
  EXPECT_EQ(f.time_left, 2096);
  EXPECT_EQ(f.reserved, 99);
  EXPECT_EQ(f.name, "STUDENT");
}

// A fourth file of six questions: the course ends after question 36,
// whether the walk gets there or a resume starts past it.
struct ShortFileCase {
  const char* name;
  int answered;            // codes before this run
  std::string script;      // after the help page
  // The number of entries must match the number of dumps in script, since the loop in the test
  // pairs them by index.
  std::vector<int> shown;  // each dump: the question on screen, 0 for the last-question dialog
};

void PrintTo(const ShortFileCase& c, std::ostream* os) { *os << c.name; }

class TestModeShortFile : public ::testing::TestWithParam<ShortFileCase> {};

TEST_P(TestModeShortFile, EndsWhereTheFourthFileEnds) {
  const ShortFileCase& c = GetParam();
  // This suite builds its own directory instead of using the common fixture, because the course
  // has to be written with the shorter fourth file before the program starts.
  CourseDir dir(false);
  FixtureCourse course;
  course.questions_in_file4 = 6;
  write_fixture_course(dir, course);
  dir.write_scores("STUDENT", 2100, 1, codes(std::string(static_cast<std::size_t>(c.answered), '1')));
  // One Esc is added for both cases: it must end the run from question 1 in review, although in
  // the first case question 36 was skipped.
  RunResult r = run(dir, "zeb_s", "Space " + c.script + " Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  // An assertion and not an expectation, because the loop below indexes c.shown by the dump
  // number.
  ASSERT_EQ(d.size(), c.shown.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (c.shown[i] == 0)
      EXPECT_TRUE(d[i]->contains("-LAST QUESTION-")) << d[i]->str();
    else
      EXPECT_EQ(shown_question(*d[i]), c.shown[i]) << d[i]->str();
  }
}

// The two ways to the end: 35 codes start at question 36 and the skip leads to the dialog, while
// 36 codes resume past the end and meet the dialog at once. In both, Space then leads to question
// 1.
INSTANTIATE_TEST_SUITE_P(
    Walks, TestModeShortFile,
    ::testing::Values(ShortFileCase{"AnsweringQuestionThirtySix", 35, "dump s dump Space dump", {36, 0, 1}},
                      ShortFileCase{"ResumingPastTheEnd", 36, "dump Space dump", {0, 1}}),
    [](const ::testing::TestParamInfo<ShortFileCase>& c) { return std::string(c.param.name); });

// ---- Answers ----

TEST_F(TestModeFixture, OneSkipFourWritesTheirDigitsAndStatusOne) {
  // Question 3 has an odd number, so it takes A to D again and "d" is its fourth choice. The "s"
  // on question 2 works with either letter set.
  RunResult r = run(dir, "zeb_s", "Space a s d Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  const std::string bytes = dir.read("ss_zeb.dat");
  // The codes are the last forty bytes of the file with nothing after them, so this check also
  // fails if a line end is added behind them.
  EXPECT_EQ(bytes.substr(bytes.size() - 40), "194" + std::string(37, '0'));
  EXPECT_EQ(scores().status, 1);
}

struct LetterCase {
  // Also sets how many codes are stored before the run, one fewer than the question number, so
  // that the test resumes right at this question.
  int question;  // 1: A-D, 2: F-J
  std::string key;
  char stored;
};

void PrintTo(const LetterCase& c, std::ostream* os) {
  *os << "key " << c.key << " on question " << c.question;
}

class TestModeLetters : public TestModeFixture, public ::testing::WithParamInterface<LetterCase> {};

TEST_P(TestModeLetters, TheKeyIsTakenAtTheKeystroke) {
  const LetterCase& c = GetParam();
  dir.write_scores("STUDENT", 2100, 1, codes(std::string(static_cast<std::size_t>(c.question - 1), '3')));
  RunResult r = run(dir, "zeb_s", "Space " + c.key + " Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  // A letter of the other set must leave the 0 in place, as "f" does on question 1 and "a" on
  // question 2. Enter on question 2 stores 9 because the marker starts on SKIP.
  EXPECT_EQ(scores().answers[static_cast<std::size_t>(c.question - 1)], c.stored) << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    BothSets, TestModeLetters,
    ::testing::Values(LetterCase{1, "A", '1'}, LetterCase{1, "b", '2'}, LetterCase{1, "C", '3'},
                      LetterCase{1, "d", '4'}, LetterCase{1, "f", '0'}, LetterCase{1, "S", '9'},
                      LetterCase{2, "f", '1'}, LetterCase{2, "G", '2'}, LetterCase{2, "h", '3'},
                      LetterCase{2, "J", '4'}, LetterCase{2, "a", '0'}, LetterCase{2, "s", '9'},
                      LetterCase{2, "x", '0'}, LetterCase{2, "Enter", '9'}),
    [](const ::testing::TestParamInfo<LetterCase>& i) {
      // The question number in the name keeps cases with the same key apart, such as "f" on
      // question 1 and on question 2.
      return "question" + std::to_string(i.param.question) + "_key_" + test_name(i.param.key);
    });

TEST_F(TestModeFixture, TheMarkerMovesAndWrapsAndEnterTakesIt) {
  RunResult r = run(dir, "zeb_s",
                    "Space dump Left dump Right dump Space Space dump Tab dump Enter");
  // Enter on question 1 moves on; the script then ends on question 2.
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 5u);
  // Left from SKIP wraps to the fourth choice, 4, and Right wraps back to 0. Two Spaces step to 2,
  // and Tab leaves the marker there.
  const int expected[5] = {0, 4, 0, 2, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(marker_position(*d[i]), expected[i]) << d[i]->str();
  EXPECT_EQ(d[0]->attr(23, 3), 0x03);
  // The X that moved away leaves a blank inside its bracket.
  EXPECT_EQ(d[1]->text(23, 2, 3), "[ ]");
  // The emptied bracket must also return to the colour of the line around it, from the 0x03 of the
  // marked cell to 0x07.
  EXPECT_EQ(d[1]->attr(23, 3), 0x07);
  EXPECT_EQ(r.exit_code, 86);  // the script ran out on question 2
  // Enter took choice 2 on question 1. Question 2 has no code yet, so its marker starts on SKIP
  // again and does not carry over the old position.
  EXPECT_EQ(marker_position(r.last()), 0);
}

TEST_F(TestModeFixture, RightFromTheFourthChoiceWrapsToSkip) {
  // Left goes from SKIP to the fourth choice and Right steps past the end, so Enter records a
  // skip, code 9.
  RunResult r = run(dir, "zeb_s", "Space Left Right Enter Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  EXPECT_EQ(scores().answers, codes("9"));
}

struct StoredCase {
  char code;
  int marker;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << "stored code " << c.code; }

class TestModeStoredMarker : public TestModeFixture, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(TestModeStoredMarker, AQuestionComingBackShowsTheMarkerOnItsAnswer) {
  dir.write_scores("STUDENT", 2100, 1, codes(std::string(1, GetParam().code)));
  // The one stored code makes the test resume at question 2, and F3 goes back to question 1. Enter
  // is pressed without moving the marker, so what is written shows where the marker really stood.
  RunResult r = run(dir, "zeb_s", "Space F3 dump Enter Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(shown_question(*d[0]), 1);
  EXPECT_EQ(marker_position(*d[0]), GetParam().marker);
  // Enter keeps the answer it stands on (SKIP stays 9).
  char kept = GetParam().marker == 0 ? '9' : GetParam().code;
  EXPECT_EQ(scores().answers[0], kept);
}

INSTANTIATE_TEST_SUITE_P(Codes, TestModeStoredMarker,
                         ::testing::Values(StoredCase{'2', 2}, StoredCase{'4', 4},
                                           StoredCase{'9', 0}, StoredCase{'1', 1}),
                         [](const ::testing::TestParamInfo<StoredCase>& i) {
                           return std::string("code_") + i.param.code;
                         });

// ---- The clock ----

TEST_F(TestModeFixture, TheClockTicksAndExpiresOnlyWhenItPassesTheDeadline) {
  dir.write_scores("STUDENT", 10, 1, codes(""));
  // Ten seconds are left. After 1 + 9 seconds the clock reads 0:00 and the test still runs; the
  // eleventh second ends it. The "a" goes to the expiry window and must not be recorded.
  RunResult r = run(dir, "zeb_s", "Space +1s dump +9s dump +1s dump a dump Space");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0]->text(1, 56, 16), "TIME LEFT:  0:09");
  EXPECT_EQ(d[1]->text(1, 56, 16), "TIME LEFT:  0:00");
  EXPECT_FALSE(d[1]->contains("TIME EXPIRED"));
  for (const Screen* s : {d[2], d[3]}) {
    expect_status_window(*s, "                  -TIME EXPIRED-  ", kContinueKeys);
  }
  ScoreFile f = scores();
  EXPECT_EQ(f.status, 4);  // even with question 40 unanswered
  EXPECT_EQ(f.answers, codes(""));
  // The run went one second past the deadline, but the stored time stops at zero and does not go
  // negative.
  EXPECT_EQ(f.time_left, 0);
}

TEST_F(TestModeFixture, ExpiryDuringTheHelpPageIsNoticedWhenItCloses) {
  dir.write_scores("STUDENT", 30, 1, codes("12"));
  // The first dump is taken before the 40 seconds pass, so it shows the help page. The deadline of
  // 30 seconds lies inside that wait, and the expiry window appears once the help page is closed.
  RunResult r = run(dir, "zeb_s", "Space F1 dump +40s Space +1s dump Space");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_TRUE(d[0]->contains("HELP PAGE ONE"));
  EXPECT_TRUE(d[1]->contains("-TIME EXPIRED-")) << d[1]->str();
  EXPECT_EQ(scores().status, 4);
  EXPECT_EQ(scores().answers, codes("12"));
}

// The deadline passes while a window of its own keys is open; the key
// after it closes is the first the question reads.
struct LateKeyCase {
  const char* window;  // also the case's name
  const char* open_keys;
  const char* close_key;
  const char* late_key;
  // Settings added to the environment for this case; the chart cases need graphics switched on, or
  // F9 would open no window.
  std::map<std::string, std::string> env;
};

void PrintTo(const LateKeyCase& c, std::ostream* os) { *os << c.window; }

class TestModeLateKey : public TestModeFixture, public ::testing::WithParamInterface<LateKeyCase> {};

// No time passes between closing the window and the late key, so the question gets no tick in
// which to notice the expiry first. It must compare the clock with the deadline before it acts on
// the key.
TEST_P(TestModeLateKey, EndsTheTestAsAnExpiryAndRecordsNothing) {
  const LateKeyCase& c = GetParam();
  dir.write_scores("STUDENT", 30, 1, codes(""));
  RunResult r = run(dir, "zeb_s",
                    std::string("Space ") + c.open_keys + " +40s " + c.close_key + " " +
                        c.late_key + " dump Space",
                    c.env);
  ASSERT_EQ(r.exit_code, kExitRegular) << c.window;
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 1u) << c.window;
  EXPECT_EQ(d[0]->text(18, 11, 34), "                  -TIME EXPIRED-  ") << c.window << "\n"
                                                                           << d[0]->str();
  ScoreFile f = scores();
  // An Esc handled as usual this early would leave status 1, and an accepted letter would leave a
  // code. Status 4 with no codes tells an expiry apart from both.
  EXPECT_EQ(f.status, 4) << c.window;
  EXPECT_EQ(f.time_left, 0) << c.window;
  EXPECT_EQ(f.time_left_again, 0) << c.window;
  EXPECT_EQ(f.answers, codes("")) << c.window;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TestModeLateKey,
    ::testing::Values(LateKeyCase{"HelpThenEscape", "F1", "Space", "Esc", {}},
                      LateKeyCase{"HelpThenAnswer", "F1", "Space", "a", {}},
                      LateKeyCase{"PassageThenEscape", "Home", "End", "Esc", {}},
                      LateKeyCase{"PassageThenAnswer", "Home", "End", "b", {}},
                      LateKeyCase{"ChartThenEscape", "F9", "Space", "Esc", {{"ZEB_GRAPHICS", "1"}}},
                      LateKeyCase{"ChartThenAnswer", "F9", "Space", "c", {{"ZEB_GRAPHICS", "1"}}},
                      LateKeyCase{"StatusThenEscape", "F8", "Space", "Esc", {}},
                      LateKeyCase{"StatusThenEnter", "F8", "Space", "Enter", {}}),
    [](const ::testing::TestParamInfo<LateKeyCase>& c) { return std::string(c.param.window); });

// The notice is marked as already shown because it swallows the key that takes it down. With it on
// screen, the first F7 would clear the notice and leave the clock visible.
TEST_F(TestModeFixture, F7HidesTheClockAndEscapeWritesTheTimeReallyLeft) {
  dir.write_scores("STUDENT", 10, 1, codes(""));
  dir.write("ss_exam.txt", exam_file(true));  // the five-minute notice came earlier
  // Of ten seconds, 9 are left at the first dump. Five more pass while the clock is hidden, and
  // after F7 brings it back one more second leaves 3.
  RunResult r = run(dir, "zeb_s", "Space +1s dump F7 +5s dump F7 +1s dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]->text(1, 56, 16), "TIME LEFT:  0:09");
  EXPECT_EQ(d[1]->text(1, 56, 16), std::string(16, ' '));
  // The hidden clock must also lose its own colour, 0x0C, and not just its text.
  EXPECT_EQ(d[1]->attr(1, 56), 0x07);
  EXPECT_EQ(d[2]->text(1, 56, 16), "TIME LEFT:  0:03");
  ScoreFile f = scores();
  EXPECT_EQ(f.time_left, 3);
  EXPECT_EQ(f.time_left_again, 3);
  EXPECT_EQ(f.status, 1);
}

TEST_F(TestModeFixture, ATestAcrossMidnightKeepsItsTime) {
  // The clock starts five seconds before a day's 86400th second.
  dir.write_scores("STUDENT", 10, 1, codes(""));
  dir.write("ss_exam.txt", exam_file(true));  // the five-minute notice came earlier
  // The fake clock runs from 86395 to 86403, past 86400. Of the ten seconds 2 must remain, so the
  // time used may not be reckoned from a value that falls back to zero at midnight.
  RunResult r = run(dir, "zeb_s", "Space +8s dump Esc", {{"ZEB_CLOCK_START", "86395"}});
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]->text(1, 56, 16), "TIME LEFT:  0:02");
  EXPECT_EQ(scores().time_left, 2);
  EXPECT_EQ(scores().status, 1);
}

TEST_F(TestModeFixture, EscapeAfterF7WithTenSecondsLeftKeepsAboutFive) {
  dir.write_scores("STUDENT", 10, 1, codes(""));
  dir.write("ss_exam.txt", exam_file(true));  // the five-minute notice came earlier
  // The program is left while the clock is hidden, so the stored 5 cannot come from a figure last
  // drawn on the screen.
  RunResult r = run(dir, "zeb_s", "Space F7 +5s Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  EXPECT_EQ(scores().time_left, 5);
}

// ---- The status window ----

TEST_F(TestModeFixture, F8CountsViewedAnsweredAndSkipped) {
  // Twelve answers and three skips; letters of both sets.
  RunResult r = run(dir, "zeb_s", "Space a f b g c h d j a f b g s s s +61s F8 dump Space dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 2u);
  const Screen& s = *d[0];
  // 2100 less 61 seconds is 2039, or 33:59. The time here must agree with the running clock at the
  // moment F8 is pressed.
  EXPECT_EQ(s.text(18, 28, 16), "TIME LEFT: 33:59") << s.str();
  EXPECT_EQ(s.attr(18, 28), 0x0C);
  // The 15 is the sum of the 12 answers and 3 skips. Question 16 is on screen when F8 is pressed
  // and is not counted.
  EXPECT_EQ(s.text(19, 25, 26), " Questions viewed       15");
  EXPECT_EQ(s.text(20, 25, 26), " Questions answered     12");
  EXPECT_EQ(s.text(21, 25, 26), " Questions skipped       3");
  EXPECT_EQ(s.attr(20, 30), 0x0D);
  EXPECT_EQ(s.text(23, 26, 20), "<SPACE BAR> CONTINUE");
  EXPECT_EQ(s.text(16, 10, 1), "╔");
  EXPECT_EQ(s.text(24, 62, 1), "╝");
  // Space takes the window down and the question screen is whole again.
  EXPECT_FALSE(d[1]->contains("SESSION STATUS"));
  EXPECT_EQ(shown_question(*d[1]), 16);
  // The window reaches down to row 24 and covers the key line, so that row has to be drawn again
  // as well.
  EXPECT_EQ(d[1]->text(24, 0, 10), " <ESC> EXI");
  // The letters alternate between the two sets, so each pair such as "a f" or "b g" gives the same
  // digit twice: 11, 22, 33, 44, 11, 22, then three skips.
  EXPECT_EQ(scores().answers, codes("112233441122999"));
}

// ---- Keys for the chart, the help and the passage ----

struct ChartCase {
  std::string graphics;
  int question;
  bool shown;
};

// shown is left out of the name, so two cases that differ in it alone would clash.
std::string chart_case_name(const ChartCase& c) {
  return "question" + std::to_string(c.question) + (c.graphics == "1" ? "_graphics" : "_no_graphics");
}

void PrintTo(const ChartCase& c, std::ostream* os) { *os << chart_case_name(c); }

// With a chart Escape and "a" are ignored until Space; without one F9 and
// F10 change nothing.
const char kChartScript[] = "Space dump F9 dump Esc a Space dump Esc";
// Both scripts make exactly three dumps, so one test body can read them as before, during and
// after. Here the last two follow F9 and F10.
const char kNoChartScript[] = "Space dump F9 dump F10 dump Esc";

class TestModeChart : public TestModeFixture, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(TestModeChart, F9ShowsTheChartOnlyWithAChartAndGraphics) {
  const ChartCase& c = GetParam();
  // Storing one code fewer than the question number makes the run resume right at the question
  // under test.
  dir.write_scores("STUDENT", 2100, 1, codes(std::string(static_cast<std::size_t>(c.question - 1), '1')));
  RunResult r = run(dir, "zeb_s", c.shown ? kChartScript : kNoChartScript,
                    {{"ZEB_GRAPHICS", c.graphics}});
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 3u);
  const Screen& before = *d[0];
  const Screen& during = *d[1];
  const Screen& after = *d[2];
  if (c.shown) {
    // Mode 4 is the chart screen and mode 3 the text screen. The test stops here on a wrong mode,
    // since the labels and pixels read next belong to the chart.
    ASSERT_EQ(during.mode, 4);
    EXPECT_EQ(during.labels.at(1).substr(1, 12), " QUESTION #1");
    EXPECT_TRUE(during.contains("Vapor Pressure vs. Temperature"));
    EXPECT_EQ(during.pixels.at(0).substr(0, 4), "3300");
  } else {
    EXPECT_EQ(during.mode, 3);
    // Without a chart to show, F9 must leave every row as it was, with no message in place of the
    // chart.
    EXPECT_EQ(during.rows, before.rows);
  }
  // The label shows with a chart whether or not the machine can draw it.
  EXPECT_EQ(before.text(10, 25, 30) == " <F9> for GRAPH or SEE MANUAL ", c.question == 1);
  // Back on the text screen all is as before.
  EXPECT_EQ(after.mode, 3);
  EXPECT_EQ(after.rows, before.rows);
  // Comparing colours as well as text proves that the whole screen was put back. The scripted time
  // does not move in between, so even the clock row must match.
  EXPECT_EQ(after.attrs, before.attrs);
}

INSTANTIATE_TEST_SUITE_P(Cases, TestModeChart,
                         ::testing::Values(ChartCase{"1", 1, true}, ChartCase{"0", 1, false},
                                           ChartCase{"1", 2, false}),
                         [](const ::testing::TestParamInfo<ChartCase>& i) { return chart_case_name(i.param); });

TEST_F(TestModeFixture, F1ShowsHelpPageOneUntilSpace) {
  RunResult r = run(dir, "zeb_s", "Space F1 a dump Space dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]->text(4, 5, 13), "HELP PAGE ONE");
  // The page's own colour just outside the text shows that it is drawn as a window and not just as
  // plain text.
  EXPECT_EQ(d[0]->attr(3, 4), 0x70);
  EXPECT_FALSE(d[1]->contains("HELP PAGE"));
  EXPECT_EQ(shown_question(*d[1]), 1);
  EXPECT_EQ(scores().answers, codes(""));  // the "a" went to the help page
}

TEST_F(TestModeFixture, UpDownAndHomeWorkThePassage) {
  RunResult r = run(dir, "zeb_s", "Space Up dump Down Down dump Home dump Esc End dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0]->text(3, 4, 16), "Passage 1 line 3");
  EXPECT_EQ(d[0]->text(8, 4, 16), "Passage 1 line 8");
  EXPECT_EQ(d[1]->text(3, 4, 11), "  8 passage");
  EXPECT_EQ(d[2]->text(4, 5, 11), "  8 passage");
  EXPECT_TRUE(d[2]->contains(" <Pg Up> :  <Pg Dn> :  <End> "));
  // The full view is closed with End and the small window shows the same rows as before Home, so
  // its scroll position is kept. This fourth dump also shows that the Esc pressed in the full view
  // did not end the test.
  EXPECT_EQ(d[3]->rows, d[1]->rows);
}

// ---- Stop signals ----

// Runs zeb_s with its keys through a pipe, waits until the script's dump
// shows the program waiting on a question, then sends the signal.
int run_and_signal(const CourseDir& dir, const std::string& keys, int sig) {
  // The file that tells the parent how far the child has come. One left from an earlier run would
  // already hold the end mark and let the signal go out too soon, so it is removed before the
  // fork.
  std::string dump = dir.file(".dump");
  std::remove(dump.c_str());
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    dup2(pipefd[0], 0);
    close(pipefd[0]);
    // The child gives up its copy of the write end and the parent keeps its own open until the
    // program has ended. The program thus waits for more keys at its input instead of meeting the
    // end of it.
    close(pipefd[1]);
    int out = open("/dev/null", O_WRONLY);
    dup2(out, 1);
    setenv("ZEB_CONSOLE", "script", 1);
    setenv("ZEB_DUMP", dump.c_str(), 1);
    execl("./zeb_s", "exec", static_cast<char*>(nullptr));
    // Reached when execl fails. _exit skips the exit handlers and buffered output inherited from
    // the test process, and the codes 120 and 122 tell the two setup failures apart.
    _exit(122);
  }
  close(pipefd[0]);
  // The dump is appended here because the wait below depends on it, so callers pass their keys
  // without one.
  std::string script = keys + " dump\n";
  if (write(pipefd[1], script.data(), script.size()) != static_cast<ssize_t>(script.size())) return -1;
  // Waits at most 1000 times 10 milliseconds, about ten seconds, for the end mark of the dump.
  // After that the signal is sent anyway, so a hung program shows up as a wrong result and does
  // not block the test here.
  for (int i = 0; i < 1000 && dir.read(".dump").find("=== end") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The program goes straight from the dump back to reading its keys.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(pid, sig);
  int status = 0;
  waitpid(pid, &status, 0);
  close(pipefd[1]);
  // A program killed by the signal itself comes back as 128 plus its number, 143 for SIGTERM, so a
  // signal it did not handle is seen as such.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class TestModeStopSignal : public TestModeFixture, public ::testing::WithParamInterface<int> {};

TEST_P(TestModeStopSignal, SavesTheAnswersAndTheTimeReallyLeft) {
  // The answer and the skip take no time, and the seven seconds pass on question 3. That accounts
  // for the 2093 left and for the 7 in the third question's line.
  int code = run_and_signal(dir, "Space a s +7s", GetParam());
  EXPECT_EQ(code, kExitRegular);
  ScoreFile f = scores();
  EXPECT_EQ(f.answers, codes("19"));
  EXPECT_EQ(f.time_left, 2093);
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.name, "STUDENT");
  // The exam-tools file is saved with them: the visit under way counts.
  const std::string exam = dir.read("ss_exam.txt");
  EXPECT_NE(exam.find("\n       1    -       0      1       0\n"), std::string::npos) << exam;
  EXPECT_NE(exam.find("\n       3    -       7      1       0\n"), std::string::npos) << exam;
}

INSTANTIATE_TEST_SUITE_P(Signals, TestModeStopSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == SIGTERM ? "SIGTERM" : i.param == SIGHUP ? "SIGHUP" : "SIGINT");
                         });

TEST_F(TestModeFixture, AStopAtTheLastQuestionDialogRecordsTheTestCompleted) {
  dir.write_scores("STUDENT", 2100, 1, codes(std::string(39, '2')));
  // Right moves the marker to the first choice and Enter stores it as code 1 for question 40, so
  // the signal arrives while the last-question dialog waits.
  EXPECT_EQ(run_and_signal(dir, "Space Right Enter", SIGTERM), kExitRegular);
  // The test counts as completed from the dialog on, although no Esc confirmed it.
  EXPECT_EQ(scores().status, 4);
  EXPECT_EQ(scores().answers, std::string(39, '2') + "1");
}

TEST_F(TestModeFixture, AStopOnTheOpeningHelpPageChangesNothing) {
  // Status 0 is a test whose clock has not started. The stop must not turn it into 1, and the odd
  // time of 1234 seconds would show a reset to the full time.
  dir.write_scores("STUDENT", 1234, 0, codes("12"));
  const std::string before = dir.read("ss_zeb.dat");
  EXPECT_EQ(run_and_signal(dir, "", SIGTERM), kExitRegular);
  EXPECT_EQ(dir.read("ss_zeb.dat"), before);
}

// ---- The real course ----

TEST_F(TestModeCourse, OneSkipFourAcrossTheFirstThreeQuestions) {
  // The marker does the choosing, so the letter sets do not matter.
  RunResult r = run(dir, "zeb_s", "Space Right Enter s Left Enter Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  // Right takes the first choice, "s" skips, and Left wraps from SKIP to the fourth choice, which
  // gives 1, 9 and 4.
  EXPECT_EQ(scores().answers, codes("194"));
  EXPECT_EQ(scores().status, 1);
}

TEST_F(TestModeCourse, QuestionTenToElevenAndBack) {
  dir.write_scores("STUDENT", 2100, 1, codes("222222222"));
  RunResult r = run(dir, "zeb_s", "Space dump s dump F3 dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(shown_question(*d[0]), 10);
  EXPECT_EQ(shown_question(*d[1]), 11);
  EXPECT_EQ(shown_question(*d[2]), 10);
  // Question 10 was skipped in between, yet the screens match: a stored skip puts the marker on
  // SKIP, where it also starts on a question without a code.
  EXPECT_EQ(d[2]->rows, d[0]->rows);
}

TEST_F(TestModeCourse, ResumeAtSeventeenAndTheWholeWalkToTheReview) {
  dir.write_scores("STUDENT", 2100, 1, codes(std::string(16, '1')));
  // 24 skips take questions 17 to 40.
  std::string keys = "Space dump";
  for (int i = 0; i < 24; ++i) keys += " s";
  // The 24 skipped questions are still open, so the first Esc brings the check before the end and
  // the second one ends the test.
  keys += " dump Space dump Esc Esc";
  RunResult r = run(dir, "zeb_s", keys);
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(shown_question(*d[0]), 17);
  EXPECT_TRUE(d[1]->contains("-LAST QUESTION-"));
  EXPECT_EQ(shown_question(*d[2]), 1);
  EXPECT_EQ(marker_position(*d[2]), 1);
  EXPECT_EQ(scores().status, 4);
  EXPECT_EQ(scores().answers, std::string(16, '1') + std::string(24, '9'));
}

TEST_F(TestModeCourse, F8AfterTwelveAnsweredAndThreeSkipped) {
  std::string keys = "Space";
  // Right and Enter take the first choice on each question, which works with either letter set.
  for (int i = 0; i < 12; ++i) keys += " Right Enter";
  keys += " s s s F8 dump Space Esc";
  RunResult r = run(dir, "zeb_s", keys);
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]->text(19, 25, 26), " Questions viewed       15");
  EXPECT_EQ(d[0]->text(20, 25, 26), " Questions answered     12");
  EXPECT_EQ(d[0]->text(21, 25, 26), " Questions skipped       3");
}

TEST_F(TestModeCourse, F9OpensAChartExactlyOnTheQuestionsThatHaveOne) {
  // On a question without a chart F9 does nothing and the Space after it
  // only moves the marker, which "s" then ignores.
  std::string keys = "Space";
  // On each question one dump shows the screen before F9 and one after it. The "s" then skips on,
  // so the forty rounds also walk through the whole course.
  for (int i = 0; i < 40; ++i) keys += " dump F9 dump Space s";
  keys += " Esc";  // at the last-question window, then at the check before the end
  keys += " Esc";
  RunResult r = run(dir, "zeb_s", keys);
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  // Forty questions with two dumps each. The loop reads them in pairs, so a missing or extra dump
  // would shift all the later pairs.
  ASSERT_EQ(d.size(), 80u);
  int charts = 0;
  for (std::size_t i = 0; i < d.size(); i += 2) {
    const Screen& before = *d[i];
    const Screen& during = *d[i + 1];
    bool labelled = before.text(10, 25, 30) == " <F9> for GRAPH or SEE MANUAL ";
    // Works both ways: a label without a chart fails, and so does a chart without a label.
    EXPECT_EQ(during.mode == 4, labelled) << "question " << shown_question(before);
    if (during.mode != 4) continue;
    ++charts;
    // " QUESTION #" is 11 characters, so a one-digit number makes 12 and a two-digit number 13.
    // The length follows the question number so that the last digit is compared too.
    EXPECT_EQ(during.labels.at(1).substr(1, 12 + (shown_question(before) > 9 ? 1 : 0)),
              " QUESTION #" + std::to_string(shown_question(before)));
  }
  // If no question had a label or a chart, the loop would pass without having tested a single one.
  EXPECT_GT(charts, 0);
  EXPECT_EQ(scores().answers, std::string(40, '9'));
  EXPECT_EQ(scores().status, 4);
}

}  // namespace
}  // namespace zeb::testing
