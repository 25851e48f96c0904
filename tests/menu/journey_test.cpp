// One student's way through the real terminal in tmux at 80x25: the logo,
// the title screen, the menu, a new name, and the menu again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "script_runner/script_runner.h"
#include "tests/terminal/tmux_harness.h"

namespace {

using zeb::testing::CourseDir;
using zeb::testing::Tmux;

// Braille cells are how the terminal draws the graphics mode.
bool shows_picture(const std::string& screen) {
  // Braille is U+2800 to U+28FF, three bytes each in UTF-8. The two prefixes tried cover U+2800 to
  // U+283F and U+28C0 to U+28FF, the full cell among them.
  return screen.find("\xE2\xA3") != std::string::npos || screen.find("\xE2\xA0") != std::string::npos;
}

TEST(MenuJourney, LogoTitleMenuNewNameAndBack) {
  CourseDir dir;
  ASSERT_TRUE(dir.exists("zeblogo.pic")) << "the compiled course is missing";
  // An old score must exist first, so that the menu has a name and a completed test to show and
  // the clearing has something to replace.
  dir.write_scores("OLD NAME", 900, 4, std::string(40, '2'));
  // Without ZEB_CONSOLE the program draws on the real terminal. The sleep keeps the pane open
  // after the program ends, so that its exit status can still be read.
  Tmux t(dir.path(), "unset ZEB_CONSOLE; ./zeb_menu; echo EXIT=$?; sleep 60");

  // The logo has no text to wait for, so the screen is polled every 50 ms for up to 5 seconds.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool logo = false;
  while (!logo && std::chrono::steady_clock::now() < until) {
    logo = shows_picture(t.screen());
    if (!logo) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(logo) << t.screen();
  EXPECT_EQ(t.screen().find("<SPACE BAR> START"), std::string::npos);

  // No key has been sent yet: the logo must give way to the title by itself.
  ASSERT_TRUE(t.wait_for("<SPACE BAR> START", 10000)) << t.screen();
  EXPECT_FALSE(shows_picture(t.screen()));
  EXPECT_NE(t.row(8).find("ZEB SCIENCE"), std::string::npos) << t.screen();

  t.keys("Space");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU : TEST #1")) << t.screen();
  EXPECT_NE(t.row(2).find("STATUS:  Test Mode completed"), std::string::npos) << t.screen();
  EXPECT_NE(t.row(4).find("STUDENT: OLD NAME"), std::string::npos);
  EXPECT_NE(t.row(6).find("│                       [X]A.  Introduction"), std::string::npos);

  t.keys("f");
  ASSERT_TRUE(t.wait_for("Clear score file : No[X]  or  Yes[ ]")) << t.screen();
  EXPECT_NE(t.row(0).find("ZEB SCIENCE - [Clear Score File]"), std::string::npos);
  t.keys("y");
  ASSERT_TRUE(t.wait_for("Enter Student Name:")) << t.screen();
  // With -l tmux types the characters as they are instead of looking them up as key names.
  t.keys("-l 'Jo Tester'");
  ASSERT_TRUE(t.wait_for("Enter Student Name: Jo Tester")) << t.screen();
  t.keys("Enter");

  ASSERT_TRUE(t.wait_for("STATUS:  No options in progress")) << t.screen();
  EXPECT_NE(t.row(4).find("STUDENT: Jo Tester"), std::string::npos) << t.screen();
  EXPECT_NE(t.row(12).find("[ ]D.  Tutorial Mode"), std::string::npos) << t.screen();
  EXPECT_NE(t.row(10).find("** C.  Explanation Mode"), std::string::npos);
  // Clearing rewrites the file at once, before the program leaves: the new name, and 40 zeros
  // where the old score had 40 twos.
  EXPECT_EQ(dir.read("ss_zeb.dat"), "Jo Tester\r\n2100\r\n2100\r\n0\r\n99\r\n" + std::string(40, '0'));

  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("EXIT=157")) << t.screen();
}

}  // namespace
