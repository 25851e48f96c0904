// A student's way to the score screen in a real terminal: the menu after a
// completed test, E, the help and its second page, the totals, a printed
// report to a file, and back to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "tests/score/fixtures.h"
#include "script_runner/script_runner.h"
#include "tests/terminal/tmux_harness.h"

namespace zeb::testing::score {
namespace {

// Returns line `number`, counted from 1, without outer blanks, carriage returns, braces or "@", so
// that text from a help file can be searched for on the screen. A line past the end and a blank
// line both give "".
std::string line_of(const std::string& text, int number) {
  std::size_t start = 0;
  for (int n = 1; n < number; ++n) {
    start = text.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  // The last line may have no line end; then the rest of the text is taken.
  std::size_t end = text.find('\n', start);
  std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  line.erase(std::remove_if(line.begin(), line.end(),
                            [](char c) { return c == '\r' || c == '{' || c == '}' || c == '@'; }),
             line.end());
  std::size_t first = line.find_first_not_of(' ');
  // A blank line has to leave here, because `first` is no position to cut from.
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// The first non-blank line of a help page, as the screen shows it.
std::string page_sample(const std::string& help, int page) {
  // The first line of the help file is a table of three-column numbers. Page 1 takes its first
  // line number from columns 3-5 and its last from columns 30-32; atoi skips the leading blanks.
  std::string raw = help.substr(0, help.find('\n'));
  int first = std::atoi(raw.substr(static_cast<std::size_t>(3 * page), 3).c_str());
  int last = std::atoi(raw.substr(static_cast<std::size_t>(27 + 3 * page), 3).c_str());
  for (int n = first; n <= last; ++n) {
    std::string text = line_of(help, n);
    if (!text.empty()) return text;
  }
  return "";
}

// The program writes the report in its own process, so the test polls every 50 ms until the file
// holds at least `lines` line ends or `ms` has passed. Counting line ends, not just looking for
// the file, keeps a half-written report from being read.
bool wait_for_file_lines(const std::string& path, long lines, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    std::string bytes = read_text_file(path);
    if (std::count(bytes.begin(), bytes.end(), '\n') >= lines) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(ScoreJourney, FromTheMenuThroughHelpTotalsAndPrinting) {
  if (run_capture("command -v tmux").empty()) GTEST_SKIP() << "no tmux";
  CourseDir dir(true);
  if (!dir.exists("as_zeb.dat") || !dir.exists("zeb_ss.hlp") || !dir.exists("menu1.hlp"))
    GTEST_SKIP() << "the compiled course is not built";
  std::string key = dir.read("as_zeb.dat");
  // The forty best answers follow the heading line directly; the topics come after them.
  std::string best = key.substr(key.find('\n') + 1, 40);
  // Questions 1-27 are right and 28-40 wrong, which gives the 27, 13 and 67.5 (100 x 27 / 40)
  // expected below.
  dir.write_scores("JOURNEY", 0, 4, answers_where(best, [](int i) { return i < 27; }));
  std::string help = dir.read("zeb_ss.hlp");
  std::string page0 = page_sample(help, 0);
  std::string page1 = page_sample(help, 1);
  // An empty sample would be found on any screen, and the waits below would prove nothing.
  ASSERT_FALSE(page0.empty());
  ASSERT_FALSE(page1.empty());
  std::string printer = dir.file("report.txt");

  // With exec the program takes the shell's place in the terminal. ZEB_PRINTER sends the report to
  // a file that the test can read.
  Tmux t(dir.path(), "unset ZEB_CONSOLE; ZEB_PRINTER=" + shell_quote(printer) + " exec ./zeb_menu");
  ASSERT_TRUE(t.wait_for("<SPACE BAR> START", 20000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("Test Mode completed")) << t.screen();
  t.keys("E");
  ASSERT_TRUE(t.wait_for(page0)) << t.screen();
  EXPECT_NE(t.row(0).find(" ZEB SCIENCE - [Score & Analysis] "), std::string::npos) << t.screen();
  EXPECT_EQ(t.row(1).rfind("│┌", 0), 0u) << t.screen();  // help frame in the score window
  t.keys("F9");
  ASSERT_TRUE(t.wait_for(page1)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for(page0)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("Percent Correct")) << t.screen();
  EXPECT_EQ(t.row(1).rfind("│ STUDENT:  JOURNEY ", 0), 0u) << t.screen();
  EXPECT_NE(t.row(4).find("Questions Correct   =   27"), std::string::npos) << t.screen();
  EXPECT_NE(t.row(5).find("Questions Incorrect =   13"), std::string::npos) << t.screen();
  EXPECT_NE(t.row(6).find("Percent Correct     =   67.5"), std::string::npos) << t.screen();
  EXPECT_NE(t.row(23).find("<ESC> EXIT :  <F9> PRINT"), std::string::npos) << t.screen();
  // Kept to show later that the notice leaves no trace on the score screen.
  std::string before = t.screen();

  t.keys("F9");
  // Twenty line ends are a whole report here: fifteen of the report proper and five added, as
  // thirteen missed numbers fit on one line.
  ASSERT_TRUE(wait_for_file_lines(printer, 20, 5000)) << read_text_file(printer);
  std::string report = read_text_file(printer);
  EXPECT_EQ(report.substr(0, 40), "      ZEB SCIENCE - [Score & Analysis]\n\n");
  EXPECT_NE(report.find("STUDENT: JOURNEY\n\n\n"), std::string::npos) << report;
  EXPECT_NE(report.find("   Questions Correct    = 27\n   Questions Incorrect  = 13\n"
                        "   Percent Correct      = 67.5\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\r'), 0);
  // The notice says where the report went and goes by itself after two
  // seconds, leaving the score screen as it was.
  ASSERT_TRUE(t.wait_for("REPORT SENT TO")) << t.screen();
  EXPECT_NE(t.row(21).find("report.txt"), std::string::npos) << t.screen();
  // The limit is twice the two seconds that the notice stays up, which leaves room for a slow
  // terminal.
  ASSERT_TRUE(t.wait_gone("REPORT SENT TO", 4000)) << t.screen();
  EXPECT_EQ(t.screen(), before);

  t.keys("Escape");
  ASSERT_TRUE(t.wait_for("ZEB SCIENCE MENU")) << t.screen();
  EXPECT_EQ(read_text_file(printer), report);  // one report, nothing more
}

}  // namespace
}  // namespace zeb::testing::score
