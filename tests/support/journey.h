// Steps of a student's way through the suite in a real terminal, for the
// journeys that take them on the way to what they test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/terminal/tmux_harness.h"

namespace zeb::testing {

// The question number as the test's question screen shows it.
inline std::string question_label(int q) {
  char text[32];
  std::snprintf(text, sizeof text, "QUESTION: %2d", q);
  return text;
}

// From the menu: F, Yes to clearing the score file, then `name` typed and
// entered; the menu is back with no option in progress.
inline void enter_new_name(const Tmux& t, const std::string& name) {
  t.keys("f");
  ASSERT_TRUE(t.wait_for("Clear score file : No[X]  or  Yes[ ]")) << t.screen();
  t.keys("y");
  ASSERT_TRUE(t.wait_for("Enter Student Name:")) << t.screen();
  t.keys("-l " + shell_quote(name));
  ASSERT_TRUE(t.wait_for("Enter Student Name: " + name)) << t.screen();
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for("STATUS:  No options in progress")) << t.screen();
}

// From question `from` of a running test: every question left skipped,
// Escape on the last one and again in the check before the test ends, which
// comes because the skipped ones are open; the menu shows the test completed.
inline void skip_to_the_end(const Tmux& t, int from) {
  for (int q = from; q <= 40; ++q) {
    ASSERT_TRUE(t.wait_for(question_label(q))) << q << "\n" << t.screen();
    t.keys("Enter");  // the marker stands on SKIP
  }
  ASSERT_TRUE(t.wait_for("-LAST QUESTION-")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for(" BEFORE THE TEST ENDS ")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("STATUS:  Test Mode completed", 10000)) << t.screen();
}

}  // namespace zeb::testing
