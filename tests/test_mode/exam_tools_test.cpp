// The exam tools of zeb_s on the scripted console: the flag (F2), the
// question list (F4), the check before the test ends, the review from the
// first open question, the five-minute notice, the per-question times, and
// the exam-tools file that keeps them, damaged or not.
#include <sys/stat.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "script_runner/script_runner.h"
#include "tests/test_mode/course_fixture.h"

namespace zeb::testing {
namespace {

constexpr char kFlagMark[] = "[FLAGGED FOR REVIEW]";

// The text at a row and column is the (ASCII) text expected there.
void expect_at(const Screen& s, int row, int col, const std::string& expected) {
  EXPECT_EQ(s.text(row, col, static_cast<int>(expected.size())), expected)
      << "row " << row << " col " << col << "\n" << s.str();
}

bool flag_shown(const Screen& s) {
  const bool text = s.text(10, 57, 20) == kFlagMark;
  if (text) {
    for (int c = 57; c < 77; ++c) EXPECT_EQ(s.attr(10, c), 0x70) << "col " << c;
  } else {
    EXPECT_EQ(s.text(10, 57, 20), std::string(20, ' ')) << s.str();
  }
  return text;
}

// The question list's cell of question q: 15 cells, four columns of ten.
std::string list_cell(const Screen& s, int q) {
  return s.text(3 + (q - 1) % 10, 8 + 16 * ((q - 1) / 10), 15);
}

// One line of the exam-tools file for question q.
std::string exam_line(int q, bool flagged, int seconds, int visits, int changes) {
  char line[64];
  std::snprintf(line, sizeof line, "\n%8d %4s %7d %6d %7d\n", q, flagged ? "F" : "-", seconds, visits,
                changes);
  return line;
}

class ExamTools : public FixtureCourseTest {
 protected:
  std::string exam() const { return dir.read("ss_exam.txt"); }
};

// ---- The flag ----

TEST_F(ExamTools, F2FlagsOnTheQuestionRowAndTheFlagIsKeptAcrossResume) {
  RunResult first = run(dir, "zeb_s", "Space dump F2 dump a F3 dump Esc");
  ASSERT_EQ(first.exit_code, kExitRegular);
  auto d = dumps(first);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_FALSE(flag_shown(*d[0]));
  EXPECT_TRUE(flag_shown(*d[1])) << d[1]->str();
  // The rest of the row stays as it was: label, number, chart label.
  EXPECT_EQ(d[1]->text(10, 0, 57), d[0]->text(10, 0, 57));
  EXPECT_EQ(shown_question(*d[2]), 1);
  EXPECT_TRUE(flag_shown(*d[2]));
  EXPECT_NE(exam().find(exam_line(1, true, 0, 2, 0)), std::string::npos) << exam();

  // The next run resumes at question 2; question 1 is still flagged, and
  // F2 takes the flag off again.
  RunResult again = run(dir, "zeb_s", "Space dump F3 dump F2 dump Esc");
  ASSERT_EQ(again.exit_code, kExitRegular);
  d = dumps(again);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(shown_question(*d[0]), 2);
  EXPECT_FALSE(flag_shown(*d[0]));
  EXPECT_EQ(shown_question(*d[1]), 1);
  EXPECT_TRUE(flag_shown(*d[1]));
  EXPECT_FALSE(flag_shown(*d[2]));
  EXPECT_NE(exam().find(exam_line(1, false, 0, 3, 0)), std::string::npos) << exam();
  EXPECT_EQ(scores().answers, codes("1"));
}

// ---- The question list ----

TEST_F(ExamTools, F4ListsEveryStateAndTheCountsAndEnterJumpsIntoAnotherFile) {
  dir.write("ss_exam.txt", exam_file(false, {{5, {true, 30, 1, 0}}}));
  dir.write_scores("STUDENT", 2100, 1, codes("00009"));
  // Question 1 answered A, 2 answered G, 3 flagged and on screen.
  RunResult r = run(dir, "zeb_s", "Space a g F2 +5s F4 dump Right Right Down dump Esc dump "
                                  "F4 Up Left Enter dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 4u);
  const Screen& list = *d[0];
  EXPECT_TRUE(list.contains(" QUESTIONS ")) << list.str();
  const std::map<int, std::string> cells = {
      {1, "  1  A         "}, {2, "  2  G         "}, {3, "> 3* open FLAG<"},
      {4, "  4  --        "}, {5, "  5  skip FLAG "}, {40, " 40  --        "},
  };
  for (const auto& [q, text] : cells) EXPECT_EQ(list_cell(list, q), text) << "question " << q;
  for (int c = 8; c < 23; ++c) EXPECT_EQ(list.attr(5, c), 0x70) << "the chosen cell, col " << c;
  EXPECT_EQ(list.attr(3, 8), 0x07);
  expect_at(list, 14, 8, "Answered  2  Skipped  1  Open  1  Not yet seen 36  Flagged  2");
  expect_at(list, 15, 8, "Question  3: 0:05 on screen, 1 visit, answer changed 0 times");
  EXPECT_TRUE(list.contains("<ARROWS> MOVE :  <ENTER> GO TO :  <ESC> CLOSE"));
  // The window fits the screen: its frame from row 2 to 21.
  EXPECT_EQ(list.text(2, 6, 1), "╔");
  EXPECT_EQ(list.text(21, 73, 1), "╝");

  // Right twice and Down: question 24, chosen but not yet the current one.
  EXPECT_EQ(list_cell(*d[1], 24), ">24  --       <");
  EXPECT_EQ(list_cell(*d[1], 3), "  3* open FLAG ");
  expect_at(*d[1], 15, 8, "Question 24: 0:00 on scre");
  // Escape closes the list over the unchanged question screen.
  EXPECT_EQ(shown_question(*d[2]), 3);
  EXPECT_FALSE(d[2]->contains(" QUESTIONS "));
  // Up and Left from question 3 wrap to question 32: its file is loaded.
  EXPECT_EQ(shown_question(*d[3]), 32) << d[3]->str();
  EXPECT_TRUE(d[3]->contains(fixture_question_text(32) + " of file 4"));
  expect_at(*d[3], 3, 4, "Passage 4");
  // Escape before question 40 keeps the test in progress, with no check.
  EXPECT_EQ(scores().status, 1);
  EXPECT_EQ(scores().answers, codes("12009"));
}

// ---- The check before the end, and the review from the first open question ----

// Questions 1-38 answered, 39 skipped, 5 flagged; the test resumes at 40.
class ExamToolsAtTheEnd : public ExamTools {
 protected:
  void SetUp() override {
    ExamTools::SetUp();
    dir.write_scores("STUDENT", 2100, 1, codes(std::string(38, '1') + "9"));
    dir.write("ss_exam.txt", exam_file(false, {{5, {true, 0, 1, 0}}}));
  }
};

TEST_F(ExamToolsAtTheEnd, TheLastQuestionWindowNamesTheFirstOpenQuestionAndEscapeAsksFirst) {
  RunResult r = run(dir, "zeb_s", "Space f dump Esc dump a Enter dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 3u);
  const Screen& last = *d[0];
  expect_at(last, 18, 11, "                  -LAST QUESTION- ");
  expect_at(last, 21, 18, "<TAB> REVIEW FROM QUESTION  5 (FLAGGED)");
  expect_at(last, 23, 18, "<SPACE BAR> REVIEW TEST :  <ESC> EXIT");
  for (const Screen* s : {d[1], d[2]}) {
    EXPECT_TRUE(s->contains(" BEFORE THE TEST ENDS ")) << s->str();
    expect_at(*s, 10, 19, "Skipped       1");
    expect_at(*s, 11, 19, "Unanswered    0");
    expect_at(*s, 12, 19, "Flagged       1");
    expect_at(*s, 14, 14, "<SPACE BAR> GO TO QUESTION  5 :  <ESC> END THE TEST");
    EXPECT_TRUE(s->contains("-LAST QUESTION-"));
  }
  // Escape at the check ends the test as before.
  ScoreFile f = scores();
  EXPECT_EQ(f.status, 4);
  EXPECT_EQ(f.answers, std::string(38, '1') + "91");
}

TEST_F(ExamToolsAtTheEnd, SpaceAtTheCheckGoesToTheFirstOpenQuestion) {
  // At question 5 the flag comes off and the answer stays; Escape there
  // asks again, now for question 39, and a second Escape ends the test.
  RunResult r = run(dir, "zeb_s", "Space f Esc Space dump F2 Esc dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(shown_question(*d[0]), 5) << d[0]->str();
  EXPECT_TRUE(flag_shown(*d[0]));
  EXPECT_FALSE(d[0]->contains(" BEFORE THE TEST ENDS "));
  expect_at(*d[1], 14, 14, "<SPACE BAR> GO TO QUESTION 39 :  <ESC> END THE TEST");
  expect_at(*d[1], 12, 19, "Flagged       0");
  EXPECT_EQ(scores().status, 4);
  EXPECT_NE(exam().find(exam_line(5, false, 0, 2, 0)), std::string::npos) << exam();
}

TEST_F(ExamToolsAtTheEnd, TabStartsTheReviewAtTheFirstOpenQuestionAndSpaceAtOne) {
  struct Case {
    std::string answers;
    std::map<int, ExamLine> flags;
    std::string key;
    std::string named;  // what the window says
    int shown;
  } cases[] = {
      {std::string(38, '1') + "9", {{5, {true, 0, 1, 0}}}, "Tab", "QUESTION  5 (FLAGGED)", 5},
      {std::string(38, '1') + "9", {}, "Tab", "QUESTION 39 (SKIPPED)", 39},
      {std::string(38, '1') + "9", {}, "Space", "QUESTION 39 (SKIPPED)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named + " " + c.key);
    dir.write_scores("STUDENT", 2100, 1, codes(c.answers));
    dir.write("ss_exam.txt", exam_file(false, c.flags));
    RunResult r = run(dir, "zeb_s", "Space f dump " + c.key + " dump Esc Esc");
    ASSERT_EQ(r.exit_code, kExitRegular);
    auto d = dumps(r);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]->text(21, 18, 40).find("<TAB> REVIEW FROM " + c.named), 0u) << d[0]->str();
    EXPECT_EQ(shown_question(*d[1]), c.shown);
  }
}

TEST_F(ExamTools, AnUnansweredQuestionIsOpenTooAndNothingOpenMeansNoCheck) {
  // Question 3 has no answer: the test starts there, the list jumps to 40.
  dir.write_scores("STUDENT", 2100, 1, codes("11"));
  RunResult r = run(dir, "zeb_s", "Space F4 End Enter f dump Esc dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 2u);
  expect_at(*d[0], 21, 18, "<TAB> REVIEW FROM QUESTION  3 (UNANSWERED)");
  expect_at(*d[1], 11, 19, "Unanswered   37");
  // All answered and nothing flagged: the last-question window is as it
  // always was and Escape ends at once.
  dir.write_scores("STUDENT", 2100, 1, codes(std::string(39, '2')));
  r = run(dir, "zeb_s", "Space f dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  d = dumps(r);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]->text(21, 11, 51), std::string(51, ' '));
  EXPECT_EQ(scores().status, 4);
}

// ---- The five-minute notice ----

TEST_F(ExamTools, TheNoticeComesOnceAtFiveMinutesEvenWithTheClockHidden) {
  dir.write_scores("STUDENT", 302, 1, codes(""));
  RunResult r = run(dir, "zeb_s", "Space F7 +1s dump +1s dump a dump +5s dump a Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_FALSE(d[0]->contains("FIVE MINUTES ARE LEFT"));
  const Screen& notice = *d[1];
  expect_at(notice, 6, 29, "FIVE MINUTES ARE LEFT");
  expect_at(notice, 7, 29, "(any key goes on)");
  EXPECT_EQ(notice.text(1, 56, 16), std::string(16, ' '));  // the clock stays hidden
  // The key that takes it down does nothing else; the notice does not come back.
  EXPECT_FALSE(d[2]->contains("FIVE MINUTES"));
  EXPECT_EQ(d[2]->rows, d[0]->rows);
  EXPECT_FALSE(d[3]->contains("FIVE MINUTES"));
  EXPECT_EQ(scores().answers, codes("1"));
  EXPECT_NE(exam().find("\nnotice yes\n"), std::string::npos);

  // Once in the attempt: a resumed test under five minutes does not show it again.
  r = run(dir, "zeb_s", "Space +1s dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  ASSERT_EQ(dumps(r).size(), 1u);
  EXPECT_FALSE(dumps(r)[0]->contains("FIVE MINUTES")) << dumps(r)[0]->str();
}

// A test resumed with less than five minutes left: the notice says what
// is left, not five minutes.
TEST_F(ExamTools, TheNoticeOfAResumedTestStatesTheTimeReallyLeft) {
  dir.write_scores("STUDENT", 40, 1, codes(""));
  RunResult r = run(dir, "zeb_s", "Space +1s dump Space Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_FALSE(d[0]->contains("FIVE MINUTES")) << d[0]->str();
  // The same time as the clock beside it, a second into the test.
  expect_at(*d[0], 1, 56, "TIME LEFT:  0:39");
  expect_at(*d[0], 6, 29, "ONLY 0:39 IS LEFT");
  expect_at(*d[0], 7, 29, "(any key goes on)");
}

TEST_F(ExamTools, TheNoticeShowsAtFiveZeroZeroOnTheClock) {
  dir.write_scores("STUDENT", 301, 1, codes(""));
  RunResult r = run(dir, "zeb_s", "Space +1s dump Space dump Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  auto d = dumps(r);
  ASSERT_EQ(d.size(), 2u);
  expect_at(*d[0], 1, 56, "TIME LEFT:  5:00");
  EXPECT_TRUE(d[0]->contains("FIVE MINUTES ARE LEFT"));
  EXPECT_FALSE(d[1]->contains("FIVE MINUTES ARE LEFT"));
}

// ---- The time each question took ----

TEST_F(ExamTools, SecondsVisitsAndChangesReachTheFileOnTheFakeClock) {
  RunResult r = run(dir, "zeb_s", "Space +7s a +3s f +4s F3 +2s g +5s Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  EXPECT_EQ(scores().time_left, 2079);
  const std::string text = exam();
  EXPECT_EQ(text.substr(0, 24), "ZEB SCIENCE EXAM TOOLS 1");
  EXPECT_NE(text.find(exam_line(1, false, 7, 1, 0)), std::string::npos) << text;
  EXPECT_NE(text.find(exam_line(2, false, 5, 2, 1)), std::string::npos) << text;
  EXPECT_NE(text.find(exam_line(3, false, 9, 2, 0)), std::string::npos) << text;
  EXPECT_NE(text.find(exam_line(4, false, 0, 0, 0)), std::string::npos) << text;
  // The times of the next run add to these.
  r = run(dir, "zeb_s", "Space +6s Esc");
  ASSERT_EQ(r.exit_code, kExitRegular);
  EXPECT_NE(exam().find(exam_line(3, false, 15, 3, 0)), std::string::npos) << exam();
}

TEST_F(ExamTools, AVisitEndedByTheDeadlineCountsUpToIt) {
  dir.write_scores("STUDENT", 10, 1, codes(""));
  dir.write("ss_exam.txt", exam_file(true));
  RunResult r = run(dir, "zeb_s", "Space +3s a +20s dump Space");
  ASSERT_EQ(r.exit_code, kExitRegular);
  EXPECT_TRUE(dumps(r).at(0)->contains("-TIME EXPIRED-"));
  EXPECT_NE(exam().find(exam_line(1, false, 3, 1, 0)), std::string::npos) << exam();
  EXPECT_NE(exam().find(exam_line(2, false, 7, 1, 0)), std::string::npos) << exam();
}

// ---- A damaged or missing exam-tools file ----

// The same keys, whatever stands where the exam-tools file belongs: the
// same screens and the same score file as without one, nothing said, and a
// fresh file of this student afterwards wherever a file can be written.
TEST_F(ExamTools, AMissingDamagedOrForeignFileChangesNothingElse) {
  const std::string keys = "Space dump a s F8 dump Space F3 dump F4 dump Esc Esc";
  dir.write_scores("STUDENT", 2100, 1, codes(""));
  RunResult plain = run(dir, "zeb_s", keys);
  ASSERT_EQ(plain.exit_code, kExitRegular);
  const std::string plain_scores = dir.read("ss_zeb.dat");
  const std::string fresh = exam();
  dir.remove("ss_exam.txt");

  const std::string good = exam_file(true, {{1, {true, 50, 3, 2}}});
  struct Case {
    const char* what;
    std::string bytes;  // "" with `directory`: a directory in its place
    bool directory = false;
  } cases[] = {
      {"missing", ""},
      {"another student's", exam_file(true, {{1, {true, 50, 3, 2}}}, "SOMEONE ELSE")},
      {"another version", "ZEB SCIENCE EXAM TOOLS 2" + good.substr(24)},
      {"cut short", good.substr(0, 300)},
      {"garbage", std::string(2000, '\xFF')},
      {"too long", good + std::string(5000, '\n')},
      {"a flag line damaged", good.substr(0, good.find("       1 ")) + "       1    Q" +
                                  good.substr(good.find("       1 ") + 13)},
      {"a directory", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write_scores("STUDENT", 2100, 1, codes(""));
    if (c.directory) {
      ASSERT_EQ(mkdir(dir.file("ss_exam.txt").c_str(), 0700), 0);
    } else if (std::string(c.what) != "missing") {
      dir.write("ss_exam.txt", c.bytes);
    }
    RunResult r = run(dir, "zeb_s", keys);
    ASSERT_EQ(r.exit_code, kExitRegular);
    EXPECT_EQ(r.out, "");
    auto got = dumps(r);
    auto want = dumps(plain);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i]->rows, want[i]->rows) << "dump " << i << "\n" << got[i]->str();
      EXPECT_EQ(got[i]->attrs, want[i]->attrs) << "dump " << i;
    }
    EXPECT_EQ(dir.read("ss_zeb.dat"), plain_scores);
    if (c.directory) {
      struct stat st {};
      EXPECT_EQ(stat(dir.file("ss_exam.txt").c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      rmdir(dir.file("ss_exam.txt").c_str());
    } else {
      EXPECT_EQ(exam(), fresh);
      dir.remove("ss_exam.txt");
    }
  }
}

}  // namespace
}  // namespace zeb::testing
