// TEST #3 from the launcher through the real terminal in tmux at 80x25:
// `zeb --test 3` lays out its own course directory under the student's data
// directory, and a student takes part of the test, finishes it, reviews it,
// scores it, looks at the history of attempts and starts the tutorial.
// TEST #1's record (of the older one-folder layout, moved into test1) and
// TEST #2's record, score file and history both, stay as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/journey.h"
#include "script_runner/script_runner.h"
#include "tests/support/shell.h"
#include "tests/terminal/tmux_harness.h"

namespace {

namespace fs = std::filesystem;
using zeb::testing::CourseDir;
using zeb::testing::question_label;
using zeb::testing::read_text_file;
using zeb::testing::shell_quote;
using zeb::testing::Tmux;

TEST(Test3Journey, LauncherTestReviewScoreHistoryTutorial) {
  // The launcher builds in the tree it belongs to; only the preset this
  // test was built with is known to be up to date.
  const fs::path build = ZEB_BUILD_DIR;
  const fs::path root = ZEB_SOURCE_DIR;
  if (build.parent_path() != root / "build") GTEST_SKIP() << "build directory outside build/";
  CourseDir home(false);  // holds a score file of the one-folder layout
  const std::string test1_record = home.read("ss_zeb.dat");
  const std::string test3 = home.path() + "/test3";

  // TEST #2 was taken before: a finished test in its score file and history.
  const std::string env = "ZEB_HOME=" + shell_quote(home.path()) + " ZEB_PRESET=" + build.filename().string();
  std::string log;
  ASSERT_EQ(zeb::testing::shell(env + " " + shell_quote((root / "zeb").string()) + " prepare " +
                                    shell_quote(home.path() + "/test2") + " --test 2",
                                &log),
            0)
      << log;
  const std::string test2_record =
      "Ben Ode\r\n1500\r\n1500\r\n4\r\n99\r\n2" + std::string(39, '1');
  const std::string test2_history =
      "H1 2026-03-02 10:06:40 test 2111111111111111111111111111111111111111 7/40 3/15,2/18,2/7 "
      "2100 0 Ben Ode 00000000\n";
  zeb::testing::write_text_file(home.path() + "/test2/ss_zeb.dat", test2_record);
  zeb::testing::write_text_file(home.path() + "/test2/ss_history.txt", test2_history);
  const auto untouched = [&] {
    EXPECT_EQ(home.read("test1/ss_zeb.dat"), test1_record);
    EXPECT_FALSE(fs::exists(home.path() + "/test1/ss_history.txt"));
    EXPECT_EQ(home.read("test2/ss_zeb.dat"), test2_record);
    EXPECT_EQ(home.read("test2/ss_history.txt"), test2_history);
  };

  Tmux t(home.path(), env + " " + shell_quote((root / "zeb").string()) + " --test 3; echo EXIT=$?; sleep 120");
  ASSERT_TRUE(t.wait_for("Practice Test #3 for the ZEB Science Test", 120000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU : TEST #3")) << t.screen();
  ASSERT_TRUE(t.wait_for("STATUS:  No options in progress")) << t.screen();
  EXPECT_EQ(read_text_file(test3 + "/zebtest.dat").substr(0, 9), "TEST #3\r\n");
  EXPECT_FALSE(fs::exists(home.path() + "/ss_zeb.dat"));
  untouched();

  // The test: question 1 of TEST #3 answered with its key (C), question 2
  // with F, then Escape keeps the time.
  t.keys("b");
  ASSERT_TRUE(t.wait_for("TEST #3 : TEST MODE")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for(question_label(1))) << t.screen();
  EXPECT_NE(t.screen().find("Velloria"), std::string::npos) << t.screen();
  t.keys("c");
  ASSERT_TRUE(t.wait_for(question_label(2))) << t.screen();
  t.keys("f");
  ASSERT_TRUE(t.wait_for(question_label(3))) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("STATUS:  Test Mode in progress")) << t.screen();
  std::string record = read_text_file(test3 + "/ss_zeb.dat");
  EXPECT_NE(record.find("\r\n1\r\n99\r\n31" + std::string(38, '0')), std::string::npos) << record;

  // Resumed at question 3; the rest skipped to the end.
  t.keys("b");
  ASSERT_TRUE(t.wait_for("start the clock")) << t.screen();
  t.keys("Space");
  ASSERT_NO_FATAL_FAILURE(zeb::testing::skip_to_the_end(t, 3));
  std::string history = read_text_file(test3 + "/ss_history.txt");
  EXPECT_NE(history.find(" test 31" + std::string(38, '9') + " 1/40 1/15,0/18,0/7 "), std::string::npos)
      << history;

  // Review: question 1 right (C against C).
  t.keys("c");
  ASSERT_TRUE(t.wait_for("TEST #3 : EXPLANATION MODE")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("OPTION SELECTION")) << t.screen();
  t.keys("F1");
  t.keys("F1");
  ASSERT_TRUE(t.wait_for("MY CHOICE")) << t.screen();
  EXPECT_NE(t.screen().find("C     |     C"), std::string::npos) << t.screen();
  t.keys("Escape");
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("STATUS:  Test Mode completed")) << t.screen();

  // Score: one of forty right, by TEST #3's key and topics; then the
  // history of attempts, which holds this test's attempt alone.
  t.keys("e");
  ASSERT_TRUE(t.wait_for("TEST #3 : SCORE & ANALYSIS")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("<F9> PRINT")) << t.screen();
  const std::string score = t.screen();
  EXPECT_NE(score.find("Data Representation                 15         1"), std::string::npos) << score;
  EXPECT_NE(score.find("Research Summaries                  18         0"), std::string::npos) << score;
  EXPECT_NE(score.find("Conflicting Viewpoints               7         0"), std::string::npos) << score;
  t.keys("F5");
  ASSERT_TRUE(t.wait_for("[Attempt History of NEW STUDENT]")) << t.screen();
  ASSERT_TRUE(t.wait_for("The last 1 of 1 attempts")) << t.screen();
  t.keys("F5");
  ASSERT_TRUE(t.wait_for("<F9> PRINT")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU : TEST #3")) << t.screen();

  // A fresh start, then the tutorial: a wrong first try on question 1,
  // whose explanation does not give the key away, then the key.
  ASSERT_NO_FATAL_FAILURE(zeb::testing::enter_new_name(t, "Ada"));
  t.keys("d");
  ASSERT_TRUE(t.wait_for("TEST #3 : TUTORIAL MODE")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("QUESTION:   1")) << t.screen();
  t.keys("a");
  ASSERT_TRUE(t.wait_for(" INCORRECT CHOICE A ")) << t.screen();
  EXPECT_NE(t.screen().find("the least algae"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("79"), t.screen().rfind("79")) << "only the choice shows the key\n" << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("[*]")) << t.screen();
  t.keys("c");
  ASSERT_TRUE(t.wait_for(" BEST ANSWER C ")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("STATUS:  Tutorial Mode in progress")) << t.screen();
  record = read_text_file(test3 + "/ss_zeb.dat");
  EXPECT_EQ(record, "Ada\r\n2100\r\n2100\r\n5\r\n99\r\n1" + std::string(39, '0'));
  untouched();

  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("EXIT=0")) << t.screen();
  untouched();
}

}  // namespace
