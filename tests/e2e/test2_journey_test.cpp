// TEST #2 from the launcher through the real terminal in tmux at 80x25:
// `zeb --test 2` lays out its own course directory under the student's data
// directory, and a student takes part of the test, finishes it, reviews it,
// scores it and starts the tutorial. The score file of the older one-folder
// layout moves to TEST #1's directory, and TEST #2 never touches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/journey.h"
#include "script_runner/script_runner.h"
#include "tests/terminal/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using zeb::testing::CourseDir;
using zeb::testing::question_label;
using zeb::testing::Tmux;

TEST(Test2Journey, LauncherTestReviewScoreTutorial) {
  // The launcher builds in the tree it belongs to; only the preset this
  // test was built with is known to be up to date.
  const fs::path build = ZEB_BUILD_DIR;
  const fs::path root = ZEB_SOURCE_DIR;
  if (build.parent_path() != root / "build") GTEST_SKIP() << "build directory outside build/";
  CourseDir home(false);  // holds a score file of the one-folder layout
  const std::string test1_record = home.read("ss_zeb.dat");
  const std::string test2 = home.path() + "/test2";
  Tmux t(home.path(), "ZEB_HOME=" + zeb::testing::shell_quote(home.path()) +
                          " ZEB_PRESET=" + build.filename().string() + " " +
                          zeb::testing::shell_quote((root / "zeb").string()) +
                          " --test 2; echo EXIT=$?; sleep 120");

  ASSERT_TRUE(t.wait_for("Practice Test #2 for the ZEB Science Test", 120000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU : TEST #2")) << t.screen();
  ASSERT_TRUE(t.wait_for("STATUS:  No options in progress")) << t.screen();
  EXPECT_TRUE(fs::exists(test2 + "/zebtest.dat"));
  EXPECT_EQ(home.read("test1/ss_zeb.dat"), test1_record);
  EXPECT_FALSE(fs::exists(home.path() + "/ss_zeb.dat"));

  // The test: question 1 of TEST #2 answered with its key (B), question 2
  // with F, then Escape keeps the time.
  t.keys("b");
  ASSERT_TRUE(t.wait_for("TEST #2 : TEST MODE")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for(question_label(1))) << t.screen();
  EXPECT_NE(t.screen().find("hemoglobin"), std::string::npos) << t.screen();
  t.keys("b");
  ASSERT_TRUE(t.wait_for(question_label(2))) << t.screen();
  t.keys("f");
  ASSERT_TRUE(t.wait_for(question_label(3))) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("STATUS:  Test Mode in progress")) << t.screen();
  std::string record = zeb::testing::read_text_file(test2 + "/ss_zeb.dat");
  EXPECT_NE(record.find("\r\n1\r\n99\r\n21" + std::string(38, '0')), std::string::npos) << record;

  // Resumed at question 3; the rest skipped to the end.
  t.keys("b");
  ASSERT_TRUE(t.wait_for("start the clock")) << t.screen();
  t.keys("Space");
  // Every question but the first two skipped: the check before the end.
  ASSERT_NO_FATAL_FAILURE(zeb::testing::skip_to_the_end(t, 3));

  // Review: question 1 right (B against B).
  t.keys("c");
  ASSERT_TRUE(t.wait_for("TEST #2 : EXPLANATION MODE")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("OPTION SELECTION")) << t.screen();
  t.keys("F1");
  t.keys("F1");
  ASSERT_TRUE(t.wait_for("MY CHOICE")) << t.screen();
  EXPECT_NE(t.screen().find("B     |     B"), std::string::npos) << t.screen();
  t.keys("Escape");
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("STATUS:  Test Mode completed")) << t.screen();

  // Score: one of forty right, by TEST #2's key and topics.
  t.keys("e");
  ASSERT_TRUE(t.wait_for("TEST #2 : SCORE & ANALYSIS")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("<F9> PRINT")) << t.screen();
  const std::string score = t.screen();
  EXPECT_NE(score.find("Data Representation                 15         1"), std::string::npos) << score;
  EXPECT_NE(score.find("Research Summaries                  18         0"), std::string::npos) << score;
  EXPECT_NE(score.find("Conflicting Viewpoints               7         0"), std::string::npos) << score;
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU : TEST #2")) << t.screen();

  // A fresh start, then the tutorial: a wrong first try on question 1.
  ASSERT_NO_FATAL_FAILURE(zeb::testing::enter_new_name(t, "Ada"));
  t.keys("d");
  ASSERT_TRUE(t.wait_for("TEST #2 : TUTORIAL MODE")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("QUESTION:   1")) << t.screen();
  t.keys("a");
  ASSERT_TRUE(t.wait_for(" INCORRECT CHOICE A ")) << t.screen();
  EXPECT_NE(t.screen().find("at 20 mmHg, in the column to the"), std::string::npos) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("[*]")) << t.screen();
  t.keys("b");
  ASSERT_TRUE(t.wait_for(" BEST ANSWER B ")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("STATUS:  Tutorial Mode in progress")) << t.screen();
  record = zeb::testing::read_text_file(test2 + "/ss_zeb.dat");
  EXPECT_EQ(record, "Ada\r\n2100\r\n2100\r\n5\r\n99\r\n1" + std::string(39, '0'));
  EXPECT_EQ(home.read("test1/ss_zeb.dat"), test1_record);

  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen();
}

}  // namespace
