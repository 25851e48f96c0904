// Drives the demo in tmux at 80x25 and checks what the terminal shows.
#include <gtest/gtest.h>

#include "tests/terminal/tmux_harness.h"

namespace {

using zeb::testing::Tmux;

TEST(Demo, DrawsBoxColourLineAndReportsF1AndEscape) {
  Tmux t(ZEB_DEMO_DIR, "exec ./demo");
  ASSERT_TRUE(t.wait_for("READY")) << t.screen();
  // The frame, at its exact cells (rows 2-8, columns 10-69).
  EXPECT_EQ(t.row(2), "          ╔" + [] {
    std::string s;
    for (int i = 0; i < 58; ++i) s += "═";
    return s;
  }() + "╗");
  EXPECT_EQ(t.row(5).substr(0, 15), "          ║  ");
  EXPECT_NE(t.row(8).find("╚"), std::string::npos);
  EXPECT_NE(t.row(8).find("╝"), std::string::npos);
  EXPECT_NE(t.row(5).find("Framed box"), std::string::npos);
  EXPECT_NE(t.row(12).find("Glyphs: ↑ ↓ °"), std::string::npos);

  // The coloured line: every foreground appears as a colour of its own;
  // bright ones as 90-97 on this 256-colour terminal. The box is on blue.
  std::string colour = t.screen_with_escapes();
  for (const char* sgr : {"\x1b[34m", "\x1b[31m", "\x1b[90m", "\x1b[94m", "\x1b[97m", "\x1b[44m"})
    EXPECT_NE(colour.find(sgr), std::string::npos) << "missing " << sgr + 1;

  t.keys("F1");
  EXPECT_TRUE(t.wait_for("F1 pressed")) << t.screen();
  t.keys("Escape");
  EXPECT_TRUE(t.wait_for("Escape pressed")) << t.screen();
  EXPECT_EQ(t.display("#{pane_dead}"), "0");
}

}  // namespace
