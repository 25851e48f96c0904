// The exam tools through the real terminal in tmux at 80x25, on the
// compiled course: a flag, the question list and a jump into another
// question file, Escape mid-test, the flag again after resuming, the
// five-minute notice on the real clock, the last-question window naming
// the first open question, and the check before the test ends.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "script_runner/script_runner.h"
#include "tests/terminal/tmux_harness.h"

namespace {

using zeb::testing::CourseDir;
using zeb::testing::Tmux;

const char kRun[] = "unset ZEB_CONSOLE; ./zeb_s exec; echo EXIT=$?; sleep 60";

TEST(ExamToolsJourney, FlagListResumeNoticeAndTheCheckBeforeTheEnd) {
  CourseDir dir;
  ASSERT_TRUE(dir.exists("zebs04.dat")) << "the compiled course is missing";
  dir.write_scores("JO TESTER", 2100, 0, std::string(40, '0'));
  {
    Tmux t(dir.path(), kRun);
    ASSERT_TRUE(t.wait_for("to start the clock", 15000)) << t.screen();
    t.keys("Space");
    ASSERT_TRUE(t.wait_for("QUESTION:  1")) << t.screen();
    t.keys("Right Enter");  // the first choice, whatever the letters
    ASSERT_TRUE(t.wait_for("QUESTION:  2")) << t.screen();
    t.keys("F2");
    ASSERT_TRUE(t.wait_for("[FLAGGED FOR REVIEW]")) << t.screen();
    EXPECT_NE(t.row(10).find("QUESTION:  2"), std::string::npos) << t.screen();
    t.keys("F4");
    ASSERT_TRUE(t.wait_for(" QUESTIONS ")) << t.screen();
    const std::string list = t.screen();
    EXPECT_TRUE(std::regex_search(list, std::regex("  1  [AF]    "))) << list;
    EXPECT_NE(list.find("> 2* open FLAG<"), std::string::npos) << list;
    EXPECT_NE(list.find("  3  --"), std::string::npos) << list;
    EXPECT_NE(list.find("Answered  1  Skipped  0  Open  1  Not yet seen 38  Flagged  1"),
              std::string::npos)
        << list;
    t.keys("Right Enter");
    ASSERT_TRUE(t.wait_for("QUESTION: 12")) << t.screen();
    EXPECT_EQ(t.screen().find(" QUESTIONS "), std::string::npos);
    t.keys("Escape");
    ASSERT_TRUE(t.wait_for("EXIT=157")) << t.screen();
  }
  EXPECT_NE(dir.read("ss_exam.txt").find("\n       2    F "), std::string::npos) << dir.read("ss_exam.txt");

  // Resumed with just over five minutes left: question 2 still flagged;
  // the notice comes on the real clock and the next key takes it down.
  const std::string scores = dir.read("ss_zeb.dat");
  const std::string answers = scores.substr(scores.size() - 40);
  dir.write_scores("JO TESTER", 302, 1, answers);
  Tmux t(dir.path(), kRun);
  ASSERT_TRUE(t.wait_for("to start the clock", 15000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("QUESTION:  2")) << t.screen();
  EXPECT_NE(t.row(10).find("[FLAGGED FOR REVIEW]"), std::string::npos) << t.screen();
  ASSERT_TRUE(t.wait_for("FIVE MINUTES ARE LEFT", 8000)) << t.screen();
  t.keys("x");
  ASSERT_TRUE(t.wait_gone("FIVE MINUTES ARE LEFT")) << t.screen();

  t.keys("F4 End Enter");
  ASSERT_TRUE(t.wait_for("QUESTION: 40")) << t.screen();
  t.keys("Right Enter");
  ASSERT_TRUE(t.wait_for("-LAST QUESTION-")) << t.screen();
  EXPECT_NE(t.screen().find("<TAB> REVIEW FROM QUESTION  2 (UNANSWERED)"), std::string::npos)
      << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for(" BEFORE THE TEST ENDS ")) << t.screen();
  EXPECT_NE(t.screen().find("<SPACE BAR> GO TO QUESTION  2 :  <ESC> END THE TEST"), std::string::npos)
      << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("EXIT=157")) << t.screen();
  const std::string after = dir.read("ss_zeb.dat");
  EXPECT_EQ(after.substr(after.find("\r\n", after.find("\r\n", after.find("\r\n") + 2) + 2) + 2, 1), "4")
      << after;
}

}  // namespace
