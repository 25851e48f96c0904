// The introduction on the scripted console: page turning, the way out,
// and every line of every page inside the window.
#include <gtest/gtest.h>

#include <string>

#include "intro/pages.h"
#include "script_runner/script_runner.h"

namespace {

using zeb::testing::CourseDir;
using zeb::testing::run;
using zeb::testing::RunResult;
using zeb::testing::Screen;

// The page number a dump shows, from "Page n of m".
int page_of(const Screen& s) {
  // Pages count from 1, so the 0 returned for a row without "Page " can match no expected page.
  // The offset 5 skips that word and atoi stops at the first non-digit: "Page 3 of 9" gives 3.
  std::string row = s.text(21);
  auto at = row.find("Page ");
  if (at == std::string::npos) return 0;
  return std::atoi(row.c_str() + at + 5);
}

// Drops the markup characters, which take no cell on the screen, so that the result can be
// compared with the dumped text and its size gives the width: "{SPACE BAR}" becomes 9 characters.
std::string visible(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p)
    if (*p != '{' && *p != '}' && *p != '@') out += *p;
  return out;
}

TEST(Intro, PagesTurnForwardAndBack) {
  struct Case {
    const char* keys;
    int page;
  };
  // PgUp on page 1 is ignored, not saved up: after "PgUp PgUp Space" the page is 2. Keys that turn
  // no page leave it at 1.
  const Case cases[] = {
      {"", 1},           {"Space", 2},          {"PgDn", 2},         {"Space PgDn", 3},
      {"Space PgUp", 1}, {"PgUp", 1},           {"PgUp PgUp Space", 2},
      {"x Enter F1 Down Up Home", 1},           {"Space Space Space", 4},
      {"Space Space Space PgUp", 3},
  };
  for (const Case& c : cases) {
    CourseDir dir;
    RunResult r = run(dir, "intro", std::string(c.keys) + " dump Esc");
    // The program ends with -99, and an exit status keeps only the low 8 bits: 256 - 99 = 157.
    ASSERT_EQ(r.exit_code, 157) << c.keys;
    ASSERT_GE(r.screens.size(), 2u) << c.keys;
    EXPECT_EQ(page_of(r.screens[0]), c.page) << c.keys << "\n" << r.screens[0].str();
  }
}

TEST(Intro, TurningPastTheLastPageLeaves) {
  CourseDir dir;
  std::string keys;
  // One Space fewer would stop on the last page; the final one has no page to turn to and so ends
  // the program.
  for (int i = 0; i < zeb::intro::kPageCount; ++i) keys += "Space ";
  // Nothing after the last Space: the program must end by itself.
  RunResult r = run(dir, "intro", keys);
  EXPECT_EQ(r.exit_code, 157);
  EXPECT_EQ(r.last().reason, "exit:-99");
}

TEST(Intro, EscapeLeavesFromAnyPage) {
  for (const char* keys : {"Esc", "Space Esc", "Space Space Space Esc"}) {
    CourseDir dir;
    RunResult r = run(dir, "intro", keys);
    EXPECT_EQ(r.exit_code, 157) << keys;
    EXPECT_EQ(r.last().reason, "exit:-99") << keys;
  }
}

TEST(Intro, EveryLineShowsWhole) {
  CourseDir dir;
  std::string keys;
  // Each dump comes before its Space, so screens[p] holds page p + 1 and the last Space leaves.
  for (int i = 0; i < zeb::intro::kPageCount; ++i) keys += "dump Space ";
  RunResult r = run(dir, "intro", keys);
  ASSERT_EQ(r.exit_code, 157);
  ASSERT_GE(r.screens.size(), static_cast<std::size_t>(zeb::intro::kPageCount));
  for (int p = 0; p < zeb::intro::kPageCount; ++p) {
    const Screen& s = r.screens[static_cast<std::size_t>(p)];
    const zeb::intro::Page& page = zeb::intro::kPages[p];
    EXPECT_EQ(page_of(s), p + 1);
    EXPECT_TRUE(s.contains(page.heading)) << s.str();
    EXPECT_EQ(s.text(0, 24, 30), " ZEB SCIENCE - [Introduction] ");
    for (int i = 0; i < page.count; ++i) {
      const zeb::intro::Line& line = page.lines[i];
      std::string text = visible(line.text);
      // Line positions count from inside the frame, hence the + 1 below. The borders stand in
      // columns 0 and 78, so text at col 70 may have 7 characters and ends in screen column 77.
      ASSERT_LE(line.col + static_cast<int>(text.size()), 77) << text;
      EXPECT_EQ(s.text(line.row + 1, line.col + 1, static_cast<int>(text.size())), text);
      EXPECT_EQ(s.attr(line.row + 1, line.col + 1), line.attr) << text;
    }
    // The frame is whole: nothing ran over it.
    for (int row = 1; row < 24; ++row) {
      EXPECT_EQ(s.text(row, 0, 1), "│");
      EXPECT_EQ(s.text(row, 78, 1), "│");
    }
    EXPECT_TRUE(s.contains(p + 1 == zeb::intro::kPageCount ? "<SPACE BAR> MENU" : "<SPACE BAR> NEXT PAGE"));
  }
}

TEST(Intro, KeyWordsShowInReverseVideo) {
  CourseDir dir;
  RunResult r = run(dir, "intro", "dump Esc");
  ASSERT_EQ(r.exit_code, 157);
  const Screen& s = r.screens[0];
  int at = -1;
  // The last start tried is 69, where nine characters end in column 77, just inside the frame.
  for (int c = 1; c < 70 && at < 0; ++c)
    if (s.text(18, c, 9) == "SPACE BAR") at = c;
  ASSERT_GT(at, 0) << s.str();
  // 0x70 is 0x07 with foreground and background swapped.
  for (int c = at; c < at + 9; ++c) EXPECT_EQ(s.attr(18, c), 0x70);
  EXPECT_EQ(s.attr(18, at - 2), 0x07);
}

}  // namespace
