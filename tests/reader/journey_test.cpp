// A student's journey through the reading console: the menu, a test
// question with its chart as a table, an answer, the tutorial's explanation, the
// review summary and the score table. The transcript is kept beside this
// test (journey.golden); ZEB_UPDATE_GOLDEN=1 writes it anew. espeak-ng then
// reads a part of it to a sound file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "script_runner/script_runner.h"
#include "tests/support/shell.h"

namespace {

using zeb::testing::CourseDir;

// The whole journey in one menu session; "#" lines say what the student does.
constexpr char kJourney[] = R"(
Space                 # the title screen
d Space               # the tutorial and its first question
key:1000              # the reader's own key: the question again
a                     # a wrong first answer: its explanation
Space Esc             # back to the menu
f y "Ann Lee" Enter   # a new name
b Space               # the timed test and its first question
F9 t Space            # the chart, the chart as a table, then back
key:1900              # the passage from its start
key:2300              # the reader's own keys, each line within 80 cells
c                     # an answer; question 2 follows
F4 Esc                # the question list, in words, and back
key:1400              # the time left
+2101s Space          # the time runs out
c Space F1 F1         # the explanations, from question 1: the summary
F5 Esc Esc            # the explanation of the answer, then back
e Space Esc           # the score table
Esc
)";

std::string transcript(const char* width = "80") {
  CourseDir dir;
  dir.write_scores("NEW STUDENT", 2100, 0, std::string(40, '0'));
  auto r = zeb::testing::run(dir, "zeb_menu", kJourney,
                             {{"ZEB_CONSOLE", "reader"}, {"ZEB_READER_KEYS", "script"}, {"ZEB_READER_WIDTH", width}});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 157) << r.err;
  return r.out;
}

TEST(ReaderJourney, TranscriptMatchesTheGoldenFile) {
  std::string said = transcript();
  if (const char* update = std::getenv("ZEB_UPDATE_GOLDEN"); update && *update == '1') {
    std::ofstream(ZEB_READER_GOLDEN, std::ios::binary) << said;
    GTEST_SKIP() << "golden file written";
  }
  EXPECT_EQ(said, zeb::testing::read_text_file(ZEB_READER_GOLDEN));
  // Braille lines: none over 80 characters.
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    std::size_t chars = 0;
    for (unsigned char c : line) chars += (c & 0xC0) != 0x80;
    EXPECT_LE(chars, 80u) << line;
  }
  // Plain lines: no cursor addressing, no colour, no screen glyphs.
  for (char c : said) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
  for (const char* glyph : {"\xE2\x94", "\xE2\x95", "[X]", "[ ]", "\x1B"})  // U+25xx frames
    EXPECT_EQ(said.find(glyph), std::string::npos) << glyph;
}

// The setting for a 40-cell braille display.
TEST(ReaderJourney, FortyCellLines) {
  std::istringstream lines(transcript("40"));
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    std::size_t chars = 0;
    for (unsigned char c : line) chars += (c & 0xC0) != 0x80;
    EXPECT_LE(chars, 40u) << line;
  }
  EXPECT_GT(count, 300u);
}

TEST(ReaderJourney, EspeakReadsTheTranscriptToASoundFile) {
  if (std::system("command -v espeak-ng >/dev/null 2>&1") != 0) GTEST_SKIP() << "espeak-ng is not installed";
  std::string said = zeb::testing::read_text_file(ZEB_READER_GOLDEN);
  // The first question of the test, from its number to its choices.
  std::size_t from = said.find("QUESTION: 1, F9");
  std::size_t to = said.find("choice SKIP", from);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  CourseDir dir;
  dir.write("part.txt", said.substr(from, to - from));
  std::string wav = dir.file("part.wav");
  std::string cmd = "espeak-ng -w '" + wav + "' -f '" + dir.file("part.txt") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string sound = zeb::testing::read_text_file(wav);
  ASSERT_GT(sound.size(), 44u);
  EXPECT_EQ(sound.substr(0, 4), "RIFF");
  EXPECT_EQ(sound.substr(8, 4), "WAVE");
  // A few seconds of speech at 22050 samples of two bytes a second: the
  // lines were read as words, not skipped.
  EXPECT_GT(sound.size(), 22050u * 2 * 5);
}

}  // namespace
