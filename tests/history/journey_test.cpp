// Through a real terminal at 80x25: a test, a clear, a second test, the
// history of both on the score screen (F5), and the retake of the missed
// questions from the menu's seventh line, which leaves the score file as
// it was.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "material/history.h"
#include "script_runner/script_runner.h"
#include "tests/terminal/tmux_harness.h"

namespace zeb::testing {
namespace {

// Every question answered with the choice at `position` of the marker,
// whatever its letters.
void answer_all(const Tmux& t, int position) {
  std::string keys;
  for (int q = 0; q < 40; ++q) {
    for (int i = 0; i < position; ++i) keys += " Space";
    keys += " Enter";
  }
  t.keys(keys);
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// `again`: the name was typed before, and it is the same student.
void clear_with_name(const Tmux& t, const std::string& name, bool again = false) {
  t.keys("F");
  ASSERT_TRUE(t.wait_for("Clear score file")) << t.screen();
  t.keys("y");
  ASSERT_TRUE(t.wait_for("Enter Student Name")) << t.screen();
  t.keys("-l " + shell_quote(name));
  t.keys("Enter");
  if (again) {
    ASSERT_TRUE(t.wait_for(name + " again: the same student as before? No[ ]  or  Yes[X]")) << t.screen();
    t.keys("Enter");
  }
  ASSERT_TRUE(t.wait_for("No options in progress", 10000)) << t.screen();
}

void take_test(const Tmux& t, int position) {
  t.keys("B");
  ASSERT_TRUE(t.wait_for("SPACE BAR")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("QUESTION:  1")) << t.screen();
  answer_all(t, position);
  ASSERT_TRUE(t.wait_for("-LAST QUESTION-", 20000)) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("Test Mode completed", 10000)) << t.screen();
}

TEST(HistoryJourney, TwoTestsTheHistoryOnTheScoreScreenAndTheRetake) {
  if (run_capture("command -v tmux").empty()) GTEST_SKIP() << "no tmux";
  CourseDir dir(true);
  if (!dir.exists("as_zeb.dat")) GTEST_SKIP() << "the compiled course is not built";
  const std::string date = today();

  Tmux t(dir.path(), "unset ZEB_CONSOLE; exec ./zeb_menu");
  ASSERT_TRUE(t.wait_for("<SPACE BAR> START", 20000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU")) << t.screen();
  clear_with_name(t, "Journey Ann");
  take_test(t, 1);
  ASSERT_TRUE(t.wait_for("G.  Retake Missed Questions")) << t.screen();
  clear_with_name(t, "Journey Ann", true);
  EXPECT_EQ(t.screen().find("Retake Missed"), std::string::npos) << "no finished test: no retake";
  take_test(t, 2);
  const std::string scores = dir.read("ss_zeb.dat");

  // The score screen, then its history.
  t.keys("E");
  ASSERT_TRUE(t.wait_for("SCORE & ANALYSIS")) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("Percent Correct")) << t.screen();
  const std::string score_screen = t.screen();
  t.keys("F5");
  ASSERT_TRUE(t.wait_for("Attempt History")) << t.screen();
  const std::vector<material::Attempt> h =
      material::parse_history(dir.read(material::kHistoryFileName));
  ASSERT_EQ(h.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const material::Attempt& a = h[static_cast<std::size_t>(i)];
    const std::string row = t.row(2 + i);
    SCOPED_TRACE(row);
    EXPECT_EQ(row.find("│ " + date + " "), 0u) << t.screen();
    EXPECT_NE(t.row(0).find("[Attempt History of Journey Ann]"), std::string::npos) << t.screen();
    EXPECT_NE(row.find(" Test  "), std::string::npos);
    EXPECT_NE(row.find(" " + std::to_string(a.correct) + "/40 "), std::string::npos);
    for (int topic = 1; topic <= 3; ++topic)
      EXPECT_NE(row.find(std::to_string(a.topic_correct[topic]) + "/" + std::to_string(a.topic_asked[topic])),
                std::string::npos);
  }
  EXPECT_NE(t.row(12).find("100 |"), std::string::npos) << t.screen();
  EXPECT_NE(t.row(20).find("  0 +------"), std::string::npos) << t.screen();
  EXPECT_NE(t.row(21).find("      T  T"), std::string::npos) << t.screen();
  EXPECT_NE(t.screen().find("█"), std::string::npos) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_gone("Attempt History")) << t.screen();
  EXPECT_EQ(t.screen(), score_screen);
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("G.  Retake Missed Questions")) << t.screen();

  // The retake: the first missed question comes first, in the tutorial's
  // form; leaving it keeps the test as it was.
  t.keys("G");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE - [Retake Missed Questions]")) << t.screen();
  ASSERT_TRUE(t.wait_for("TOPIC:")) << t.screen();
  // The second test's answers were all on the second choice: the first
  // missed question is the first whose best answer is another.
  const std::string key = dir.read("as_zeb.dat");
  const std::string best = key.substr(key.find('\n') + 1, 40);
  const int first_missed = static_cast<int>(best.find_first_not_of('2')) + 1;
  const std::string number = (first_missed < 10 ? "  " : " ") + std::to_string(first_missed) + " ";
  EXPECT_NE(t.row(10).find("QUESTION: " + number), std::string::npos) << t.screen();
  t.keys("Space Enter");  // a first try, recorded in the history only
  ASSERT_TRUE(t.wait_for("CONTINUE")) << t.screen();
  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("Test Mode completed", 10000)) << t.screen();
  EXPECT_EQ(dir.read("ss_zeb.dat"), scores);
  const std::vector<material::Attempt> after =
      material::parse_history(dir.read(material::kHistoryFileName));
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2].mode, material::AttemptMode::kRetake);
  EXPECT_EQ(after[2].answers[first_missed - 1], 2);
  t.keys("Escape");
}

}  // namespace
}  // namespace zeb::testing
