// A student's tutorial through the real terminal in tmux at 80x25, started
// from the menu: a wrong then a right answer, F5, F8, Escape, the menu again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "script_runner/script_runner.h"
#include "tests/terminal/tmux_harness.h"

namespace {

using zeb::testing::CourseDir;
using zeb::testing::Tmux;

// A field of question 1's header line (line 3 of the first file).
int first_header_field(const CourseDir& dir, int column) {
  std::string file = dir.read("zebs01.dat");
  std::size_t at = 0;
  for (int line = 1; line < 3; ++line) at = file.find('\n', at) + 1;
  return std::atoi(file.c_str() + at + column);
}

TEST(TutorialJourney, FromTheMenuWrongThenRightAndBackInProgress) {
  CourseDir dir;
  ASSERT_TRUE(dir.exists("zebs01.dat")) << "the compiled course is missing";
  dir.write_scores("JO TESTER", 2100, 0, std::string(40, '0'));
  Tmux t(dir.path(), "unset ZEB_CONSOLE; ./zeb_menu; echo EXIT=$?; sleep 60");

  ASSERT_TRUE(t.wait_for("<SPACE BAR> START", 15000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("STATUS:  No options in progress")) << t.screen();
  t.keys("D");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE - [Tutorial Mode]")) << t.screen();
  // Help page 0 first; Space goes to question 1.
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("QUESTION:   1")) << t.screen();
  EXPECT_NE(t.row(1).find("STUDENT: JO TESTER"), std::string::npos) << t.screen();
  EXPECT_EQ(t.row(23).substr(0, 27), "  [X]    [ ]    [ ]    [ ] ");
  EXPECT_NE(t.row(24).find("<ESC> EXIT :  <F1> HELP :  <F8> STATUS :  PASSAGE| Line"),
            std::string::npos);

  // Question 1 is lettered A to D; take a wrong letter first, then the best.
  const int best = first_header_field(dir, 21);
  ASSERT_TRUE(best >= 1 && best <= 4);
  const int wrong = best == 1 ? 2 : 1;
  const std::string best_letter(1, static_cast<char>('A' + best - 1));
  const std::string wrong_letter(1, static_cast<char>('A' + wrong - 1));
  t.keys(std::string(1, static_cast<char>('a' + wrong - 1)));
  ASSERT_TRUE(t.wait_for(" INCORRECT CHOICE " + wrong_letter + " ")) << t.screen();
  const bool hint = first_header_field(dir, 15) > 0;
  EXPECT_EQ(t.screen().find(":  <F6> HINT") != std::string::npos, hint) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("[*]")) << t.screen();
  t.keys(std::string(1, static_cast<char>('a' + best - 1)));
  ASSERT_TRUE(t.wait_for(" BEST ANSWER " + best_letter + " ")) << t.screen();
  // The best answer's letter in reverse video in the question text.
  EXPECT_NE(t.screen_with_escapes().find("\x1b[30m\x1b[47m" + best_letter + "+"), std::string::npos);

  t.keys("F5");
  ASSERT_TRUE(t.wait_gone(" BEST ANSWER " + best_letter + " ")) << t.screen();
  t.keys("F8");
  ASSERT_TRUE(t.wait_for(" SESSION STATUS ")) << t.screen();
  EXPECT_NE(t.screen().find("DATA REPRESENTATION       1         0       1"), std::string::npos)
      << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_gone(" SESSION STATUS ")) << t.screen();
  t.keys("Escape");

  ASSERT_TRUE(t.wait_for("STATUS:  Tutorial Mode in progress")) << t.screen();
  std::string scores = dir.read("ss_zeb.dat");
  EXPECT_EQ(scores, "JO TESTER\r\n2100\r\n2100\r\n5\r\n99\r\n" + std::to_string(wrong) + std::string(39, '0'));
}

}  // namespace
