// One student's whole session through the real terminal in tmux at 80x25:
// a new name, part of the test, Escape, the test resumed and finished, the
// explanations, the score analysis printed to a file, and a reset. The
// score file is checked after every step.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <string>

#include "tests/support/journey.h"
#include "script_runner/script_runner.h"
#include "tests/terminal/tmux_harness.h"

namespace {

using zeb::testing::CourseDir;
using zeb::testing::question_label;
using zeb::testing::Tmux;

std::string scores(const std::string& name, const std::string& time, int status,
                   const std::string& answers) {
  return name + "\r\n" + time + "\r\n" + time + "\r\n" + std::to_string(status) + "\r\n99\r\n" + answers;
}

// The four-digit time line of a score file.
std::string time_line(const std::string& file) {
  std::size_t at = file.find("\r\n");
  return at == std::string::npos ? "" : file.substr(at + 2, 4);
}

TEST(StudentSession, NameTestResumeExplanationsScoreReset) {
  CourseDir dir;
  ASSERT_TRUE(dir.exists("zebs01.dat")) << "the compiled course is missing";
  // The score file a freshly prepared course directory holds.
  dir.write("ss_zeb.dat", scores("NEW STUDENT", "2100", 0, std::string(40, '0')));
  std::string report = dir.file("report.txt");
  Tmux t(dir.path(), "unset ZEB_CONSOLE; ZEB_PRINTER=" + zeb::testing::shell_quote(report) +
                         " ./zeb_menu; echo EXIT=$?; sleep 120");

  // The logo, then the title screen; Space waits in the queue.
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU", 20000)) << t.screen();
  ASSERT_TRUE(t.wait_for("STUDENT: NEW STUDENT")) << t.screen();

  // A new name.
  ASSERT_NO_FATAL_FAILURE(zeb::testing::enter_new_name(t, "Ann Lee"));
  EXPECT_EQ(dir.read("ss_zeb.dat"), scores("Ann Lee", "2100", 0, std::string(40, '0')));

  // Part of the test: C on question 1, G on question 2, then Escape.
  t.keys("b");
  ASSERT_TRUE(t.wait_for("start the clock")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for(question_label(1))) << t.screen();
  t.keys("c");
  ASSERT_TRUE(t.wait_for(question_label(2))) << t.screen();
  t.keys("g");
  ASSERT_TRUE(t.wait_for(question_label(3))) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("STATUS:  Test Mode in progress")) << t.screen();
  std::string after_part = dir.read("ss_zeb.dat");
  std::string time_part = time_line(after_part);
  EXPECT_EQ(after_part, scores("Ann Lee", time_part, 1, "32" + std::string(38, '0')));
  EXPECT_LE(std::stoi(time_part), 2100);
  EXPECT_GE(std::stoi(time_part), 1900);

  // Resumed at question 3; every question left is skipped to the end.
  t.keys("b");
  ASSERT_TRUE(t.wait_for("start the clock")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for(question_label(3))) << t.screen();
  // Every question but the first two skipped: the check before the end.
  ASSERT_NO_FATAL_FAILURE(zeb::testing::skip_to_the_end(t, 3));
  std::string finished = dir.read("ss_zeb.dat");
  std::string time_done = time_line(finished);
  EXPECT_EQ(finished, scores("Ann Lee", time_done, 4, "32" + std::string(38, '9')));
  EXPECT_LE(std::stoi(time_done), std::stoi(time_part));

  // Explanation mode, all questions from question 1; nothing is written.
  t.keys("c");
  ASSERT_TRUE(t.wait_for("Press the SPACE BAR to go on.")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("OPTION SELECTION")) << t.screen();
  t.keys("F1");
  t.keys("F1");
  ASSERT_TRUE(t.wait_for("MY CHOICE")) << t.screen();
  // Question 1 was answered C, its best answer.
  EXPECT_NE(t.screen().find("QUESTION:   1"), std::string::npos) << t.screen();
  EXPECT_NE(t.screen().find("C     |     C"), std::string::npos) << t.screen();
  t.keys("Escape");
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU")) << t.screen();
  ASSERT_TRUE(t.wait_for("STATUS:  Test Mode completed")) << t.screen();
  EXPECT_EQ(dir.read("ss_zeb.dat"), finished);

  // Score analysis, printed to the report file.
  t.keys("e");
  ASSERT_TRUE(t.wait_for("SCORE & ANALYSIS")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("<F9> PRINT")) << t.screen();
  std::string on_screen = t.screen();
  EXPECT_NE(on_screen.find("Ann Lee"), std::string::npos) << on_screen;
  t.keys("F9");
  // The report is written while the screen shows the printing notice.
  for (int i = 0; i < 200 && zeb::testing::read_text_file(report).find("Ann Lee") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::string printed = zeb::testing::read_text_file(report);
  EXPECT_NE(printed.find("Ann Lee"), std::string::npos) << printed;
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU")) << t.screen();
  EXPECT_EQ(dir.read("ss_zeb.dat"), finished);

  // Reset with a new name.
  ASSERT_NO_FATAL_FAILURE(zeb::testing::enter_new_name(t, "Ben"));
  ASSERT_TRUE(t.wait_for("STUDENT: Ben")) << t.screen();
  EXPECT_EQ(dir.read("ss_zeb.dat"), scores("Ben", "2100", 0, std::string(40, '0')));

  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("EXIT=157")) << t.screen();
  EXPECT_EQ(t.display("#{alternate_on}"), "0");
}

}  // namespace
