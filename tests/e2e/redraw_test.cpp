// The terminal shows what video memory holds after the console's shortcuts
// (moved rows in a scroll region, cursor moves, attribute changes kept):
// the screen in tmux equals the scripted console's screen after the same
// keys, in a UTF-8 and in an ASCII terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "script_runner/script_runner.h"
#include "tests/terminal/tmux_harness.h"

namespace {

using zeb::testing::CourseDir;
using zeb::testing::Tmux;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  lines.resize(25);
  return lines;
}

// The screen once it has stopped changing (but for the clock's row).
std::string settled(const Tmux& t) {
  std::string last = t.screen();
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string now = t.screen();
    auto a = lines_of(last), b = lines_of(now);
    a[1] = b[1] = "";
    if (a == b) return now;
    last = now;
  }
  return last;
}

TEST(TerminalRedraw, ScrollsMarkerMovesAndHelpMatchTheScriptedScreen) {
  // Keys as tmux names them and as the scripted console does.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Space", "Space"}, {"Down", "Down"}, {"Down", "Down"}, {"Up", "Up"},
      {"Right", "Right"}, {"Down", "Down"}, {"Down", "Down"}, {"Down", "Down"},
      {"Right", "Right"}, {"Up", "Up"},     {"F1", "F1"},     {"Space", "Space"},
      {"Left", "Left"},   {"Down", "Down"},
  };
  struct Case {
    const char* what;
    const char* locale;
  } cases[] = {{"UTF-8", "C.UTF-8"}, {"ASCII", "C"}};
  for (const Case& c : cases) {
    CourseDir dir;
    std::string script;
    for (const auto& k : keys) script += k.second + " ";
    zeb::testing::RunResult scripted = zeb::testing::run(dir, "zeb_s", script + "dump Esc");
    ASSERT_FALSE(scripted.screens.empty()) << c.what;
    dir.write_scores("STUDENT", 2100, 0, std::string(40, '0'));

    Tmux t(dir.path(), std::string("unset ZEB_CONSOLE; LC_ALL=") + c.locale +
                           " ./zeb_s exec; echo EXIT=$?; sleep 60");
    ASSERT_TRUE(t.wait_for("TEST MODE")) << t.screen();
    for (const auto& k : keys) {
      t.keys(k.first);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::vector<std::string> shown = lines_of(settled(t));
    const zeb::testing::Screen& want = scripted.screens.front();  // the "dump", before Escape
    ASSERT_EQ(want.reason, "dump");
    for (int r = 0; r < 25; ++r) {
      if (r == 1) continue;  // the clock runs on in the terminal
      std::string expected = want.text(r);
      while (!expected.empty() && expected.back() == ' ') expected.pop_back();
      if (std::string(c.locale) == "C") {
        // Plain capture shows the line-drawing set's letters.
        static const std::pair<const char*, char> kLetters[] = {
            {"\u2500", 'q'}, {"\u2502", 'x'}, {"\u250C", 'l'}, {"\u2510", 'k'},
            {"\u2514", 'm'}, {"\u2518", 'j'}, {"\u2550", 'q'}, {"\u2551", 'x'},
            {"\u2554", 'l'}, {"\u2557", 'k'}, {"\u255A", 'm'}, {"\u255D", 'j'},
            {"\u00B0", 'f'}, {"\u2191", '-'}, {"\u2193", '.'}};
        for (const auto& [glyph, letter] : kLetters) {
          std::size_t at;
          while ((at = expected.find(glyph)) != std::string::npos)
            expected.replace(at, std::string(glyph).size(), 1, letter);
        }
      }
      EXPECT_EQ(shown[static_cast<std::size_t>(r)], expected) << c.what << " row " << r;
    }
  }
}

}  // namespace
