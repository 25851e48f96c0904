// The suite through tmux under every terminal description and locale a
// student may bring: the menu, a help window over it, a question with its
// passage, the question list and a chart. tmux's capture marks the cells of
// the line-drawing set, so a frame must come as marked line drawing or box
// characters, never as the set's letters in plain text, and no delay mark
// of a description may reach the screen as text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "script_runner/script_runner.h"
#include "tests/terminal/tmux_harness.h"

namespace fs = std::filesystem;

namespace zeb::testing {
namespace {

struct Locale {
  const char* name;    // for the test's name
  const char* lc_all;  // "" for the Latin-1 locale made in the set-up
};

const Locale kLocales[] = {{"C", "C"}, {"utf8", "C.UTF-8"}, {"latin1", ""}};
const char* const kTerms[] = {"xterm", "xterm-256color", "tmux-256color", "screen",
                              "linux", "vt100",          "vt220"};

// A Latin-1 locale of the test's own, compiled where the system keeps the
// sources of its locales (Debian's locales package); empty when it cannot be.
struct Latin1 {
  std::string locpath, name, why_not;
};

const Latin1& latin1() {
  static const Latin1 made = [] {
    Latin1 l;
    std::string dir = fs::temp_directory_path() / ("zeb-latin1-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string out;
    int rc = shell("localedef -i en_US -f ISO-8859-1 " + shell_quote(dir + "/en_US.ISO-8859-1"), &out);
    if (rc != 0 && rc != 1) {  // 1: made, with warnings
      l.why_not = "localedef could not make en_US.ISO-8859-1 (the locales package): " + out;
      return l;
    }
    std::string charmap =
        run_capture("LOCPATH=" + shell_quote(dir) + " LC_ALL=en_US.ISO-8859-1 locale charmap 2>/dev/null");
    if (charmap != "ISO-8859-1\n") {
      l.why_not = "the locale made by localedef is not ISO-8859-1: " + charmap;
      return l;
    }
    l.locpath = dir;
    l.name = "en_US.ISO-8859-1";
    return l;
  }();
  return made;
}

struct Case {
  std::string term;
  Locale locale;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.term << " in " << c.locale.name; }

std::string case_name(const ::testing::TestParamInfo<Case>& i) {
  std::string n = i.param.term + "_" + i.param.locale.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

// The screen without the cells tmux marks as line drawing (SO ... SI).
std::string without_line_drawing(const std::string& escaped) {
  std::string out;
  bool in_set = false;
  for (char c : escaped) {
    if (c == '\x0e') {
      in_set = true;
    } else if (c == '\x0f') {
      in_set = false;
    } else if (!in_set) {
      out += c;
    }
  }
  return out;
}

// What every screen of the matrix must be: frames drawn as frames, no
// letters of the line-drawing set as text, no delay marks.
void expect_sound_screen(const std::string& what, const std::string& escaped) {
  SCOPED_TRACE(what);
  EXPECT_EQ(escaped.find("$<"), std::string::npos) << escaped;
  std::string text = without_line_drawing(escaped);
  EXPECT_FALSE(std::regex_search(text, std::regex("[lmqx]qqq|qqq[kjx]"))) << escaped;
  bool marked = escaped.find("\x0eqqq") != std::string::npos ||
                escaped.find("\x0elqq") != std::string::npos;
  bool boxes = escaped.find("\u2500\u2500") != std::string::npos ||
               escaped.find("\u2550\u2550") != std::string::npos;
  bool ascii = escaped.find("+---") != std::string::npos;
  EXPECT_TRUE(marked || boxes || ascii) << "no frame on the screen:\n" << escaped;
}

class TerminalMatrix : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalMatrix, FramesStayFramesAndNothingLeaksAsText) {
  const Case& c = GetParam();
  std::string locale_env = "LC_ALL=" + std::string(c.locale.lc_all);
  if (c.locale.lc_all[0] == '\0') {
    const Latin1& l = latin1();
    if (l.name.empty()) GTEST_SKIP() << l.why_not;
    locale_env = "LOCPATH=" + shell_quote(l.locpath) + " LC_ALL=" + l.name;
  }
  CourseDir dir;
  ASSERT_TRUE(dir.exists("zebs01.g1")) << "the compiled course is missing";
  dir.write_scores("NEW STUDENT", 2100, 0, std::string(40, '0'));
  Tmux t(dir.path(), "unset ZEB_CONSOLE ZEB_CHARSET ZEB_BLOCKS NO_COLOR; export TERM=" + c.term + " " +
                         locale_env + " XDG_CACHE_HOME=" + shell_quote(dir.file("cache")) +
                         " ZEB_TEST_SKIP_LOGO_WAIT=1; ./zeb_menu; echo EXIT=$?; sleep 60");

  ASSERT_TRUE(t.wait_for("<SPACE BAR> START", 20000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("STATUS:  No options in progress")) << t.screen();
  std::string menu = t.screen_with_escapes();
  expect_sound_screen("the menu", menu);
  // The logo's picture cells (blocks, braille or ASCII dots) are all gone.
  std::string plain = t.screen();
  plain.erase(0, plain.find('\n'));  // the title row has "TEST #1"
  for (const char* piece : {"#", "'", "\u2580", "\u2584", "\u2588", "\xE2\xA0", "\xE2\xA1",
                            "\xE2\xA2", "\xE2\xA3"})
    EXPECT_EQ(plain.find(piece), std::string::npos) << piece << " in\n" << plain;

  t.keys("F1");
  ASSERT_TRUE(t.wait_for("Press the SPACE BAR to return to the menu.")) << t.screen();
  expect_sound_screen("the help window over the menu", t.screen_with_escapes());
  t.keys("Space");
  ASSERT_TRUE(t.wait_gone("Press the SPACE BAR to return to the menu.")) << t.screen();

  t.keys("b");
  ASSERT_TRUE(t.wait_for("to start the clock", 10000)) << t.screen();
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("QUESTION:  1")) << t.screen();
  ASSERT_TRUE(t.wait_for("The vapor pressure of a liquid")) << t.screen();
  expect_sound_screen("a question with its passage", t.screen_with_escapes());

  t.keys("F4");
  ASSERT_TRUE(t.wait_for(" QUESTIONS ")) << t.screen();
  expect_sound_screen("the question list", t.screen_with_escapes());
  t.keys("Escape");
  ASSERT_TRUE(t.wait_gone(" QUESTIONS ")) << t.screen();

  t.keys("F9");
  ASSERT_TRUE(t.wait_for("C O N T I N U E")) << t.screen();
  std::string chart = t.screen_with_escapes();
  EXPECT_EQ(chart.find("$<"), std::string::npos) << chart;
  EXPECT_NE(chart.find("V a p o r"), std::string::npos) << chart;
  t.keys("Space");
  ASSERT_TRUE(t.wait_for("QUESTION:  1")) << t.screen();
  expect_sound_screen("the question again after the chart", t.screen_with_escapes());
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const Locale& l : kLocales)
    for (const char* term : kTerms) cases.push_back({term, l});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Everywhere, TerminalMatrix, ::testing::ValuesIn(all_cases()), case_name);

// A description without cursor addressing: one line that says so and points
// at the reading console, and exit code 1.
TEST(TerminalWithoutCursorAddressing, SaysSoInOneLineAndPointsAtTheReader) {
  CourseDir dir;
  Tmux t(dir.path(), "unset ZEB_CONSOLE; TERM=dumb ./zeb_menu; echo EXIT=$?; sleep 60");
  ASSERT_TRUE(t.wait_for("EXIT=")) << t.screen();
  std::string s = t.screen();
  EXPECT_EQ(s.substr(0, s.find("EXIT=")),
            "zeb: TERM=dumb cannot place the cursor; zeb-science --reader works on it\n")
      << s;
  EXPECT_NE(s.find("EXIT=1\n"), std::string::npos) << s;
}

}  // namespace
}  // namespace zeb::testing
