// One student's way through the real terminal in tmux at 80x25: from the
// menu after a completed test into the review of the incorrect answers and
// back to the menu.
#include <gtest/gtest.h>

#include <string>

#include "script_runner/script_runner.h"
#include "tests/terminal/tmux_harness.h"

namespace {

using zeb::testing::CourseDir;
using zeb::testing::Tmux;

TEST(ExplainJourney, IncorrectAnswersFromTheMenuAndBack) {
  CourseDir dir;
  ASSERT_TRUE(dir.exists("zebs01.dat")) << "the compiled course is missing";
  // Question 1 is wrong (its best answer is not 1), question 3 right.
  std::string answers = "1244123412341234123412341234123412349111";
  dir.write_scores("ROBIN", 0, 4, answers);
  std::string before = dir.read("ss_zeb.dat");
  Tmux t(dir.path(), "unset ZEB_CONSOLE; ./zeb_menu; echo EXIT=$?; sleep 60");

  ASSERT_TRUE(t.wait_for("<SPACE BAR> START", 15000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU : TEST #1")) << t.screen();
  t.keys("C");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE - [Explanation Mode]")) << t.screen();
  ASSERT_TRUE(t.wait_for("Press the SPACE BAR to go on.")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("F5 to Examine INCORRECT Answers")) << t.screen();
  t.keys("F5");
  ASSERT_TRUE(t.wait_for("F1   -  Start from beginning")) << t.screen();
  t.keys("F1");
  ASSERT_TRUE(t.wait_for("MY CHOICE | BEST ANSWER")) << t.screen();
  EXPECT_NE(t.row(10).find("QUESTION:   1"), std::string::npos) << t.screen();
  EXPECT_NE(t.row(1).find("STUDENT: ROBIN"), std::string::npos);

  t.keys("F5");
  ASSERT_TRUE(t.wait_for(" MY CHOICE:    A")) << t.screen();
  EXPECT_NE(t.screen().find(" BEST ANSWER:"), std::string::npos);
  EXPECT_NE(t.screen().find("═ EXPLANATION ═"), std::string::npos);

  // Space through a few: each shown question is an incorrect one.
  for (const char* next : {"QUESTION:   2", "QUESTION:   4", "QUESTION:   5"}) {
    t.keys("Space");
    ASSERT_TRUE(t.wait_for(next)) << t.screen();
    EXPECT_EQ(t.screen().find("═ EXPLANATION ═"), std::string::npos) << t.screen();
  }
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("F1 to Examine ALL Answers")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU : TEST #1")) << t.screen();
  EXPECT_NE(t.row(2).find("STATUS:  Test Mode completed"), std::string::npos) << t.screen();
  EXPECT_EQ(dir.read("ss_zeb.dat"), before);
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("EXIT=")) << t.screen();
}

}  // namespace
