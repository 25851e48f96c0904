// Keys typed while the "terminal too small" notice hides the screen are
// dropped: the student could not see what they would do.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/hardening/harness.h"
#include "tests/terminal/tmux_harness.h"

namespace zeb::testing {
namespace {

TEST(TooSmallNotice, KeysTypedUnderItAreDropped) {
  CourseDir dir;
  Tmux t(dir.path(), "./zeb_menu; echo rc=$?; sleep 600");
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU", 20000)) << t.screen();
  ASSERT_TRUE(t.wait_for("[X]A.", 5000)) << t.screen();
  std::string shell = t.display("#{pane_pid}");
  pid_t menu = static_cast<pid_t>(std::atoi(run_capture("pgrep -P " + shell + " -x zeb_menu").c_str()));
  ASSERT_GT(menu, 0);
  t.tmux("resize-window -t s -x 80 -y 24");
  ASSERT_TRUE(t.wait_for("at least 80 columns", 5000)) << t.screen();
  // Acted on, these would move to B and start Test Mode.
  long before = bytes_read(menu);
  t.keys("Space b Space Enter");
  ASSERT_TRUE(wait_bytes_read(menu, before, 4)) << "the menu did not read the keys";
  t.tmux("resize-window -t s -x 80 -y 25");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU", 5000)) << t.screen();
  EXPECT_TRUE(t.wait_for("[X]A.", 2000)) << t.screen();
  // The next key is the first the menu acts on.
  t.keys("Space");
  EXPECT_TRUE(t.wait_for("[X]B.", 5000)) << t.screen();
  EXPECT_TRUE(t.screen().find("ZEB SCIENCE MENU") != std::string::npos) << t.screen();
  EXPECT_EQ(run_capture("pgrep -P " + std::to_string(menu)), "");
}

}  // namespace
}  // namespace zeb::testing
