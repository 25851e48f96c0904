// The screen as speech: texts made speakable, windows found from their
// frames, and what the reader says when the screen changes.
#include "console/screen_reading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zeb::pc::reading::find_frames;
using zeb::pc::reading::Frame;
using zeb::pc::reading::ScreenReader;
using zeb::pc::reading::Snapshot;
using zeb::pc::reading::speakable;
using zeb::pc::reading::wrap_lines;
namespace keys = zeb::pc::reading::keys;

std::u32string u32(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t v = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) v = (v << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += v;
    i += static_cast<std::size_t>(len);
  }
  return out;
}

TEST(Speakable, ScreenTextsBecomeSpokenText) {
  struct Case {
    const char* screen;
    const char* spoken;
  } cases[] = {
      {"  <ESC> EXIT :  <F1> HELP :  <F8> STATUS  ", "Escape EXIT, F1 HELP, F8 STATUS"},
      {"  <SPACE BAR> CONTINUE", "Space bar CONTINUE"},
      {"PASSAGE| Line <↑> <↓>, Full <Home>", "PASSAGE, Line Up Down, Full Home"},
      {"│ Ethyl alcohol        │  352 │  542 │", "Ethyl alcohol, 352, 542"},
      {"├──────────────────────┼──────┤", ""},
      {"          C L E A R I N G", "CLEARING"},
      {"QUESTION:   1          <F9> for GRAPH", "QUESTION: 1, F9 for GRAPH"},
      {"Total Questions     =   40", "Total Questions = 40"},
      {"F1   -  Start from beginning", "F1 - Start from beginning"},
      // Letters set apart by more than one blank are a list, not a caption.
      {"  SKIP   A     B     C     D", "SKIP, A, B, C, D"},
      {"vitamin A B C", "vitamin A B C"},
      // The question list's marks in words; a dash inside a word stays.
      {"  4  --      14  open FLAG ", "4 not seen, 14 open flagged"},
      {"well-known -- FLAGS", "well-known not seen FLAGS"},
      {" --  not yet seen   FLAG  flagged", "-- not yet seen, FLAG flagged"},
  };
  for (const Case& c : cases) EXPECT_EQ(speakable(u32(c.screen)), c.spoken) << c.screen;
}

// 25 rows of CP437 text; box characters given as their CP437 codes.
std::vector<std::string> blank_rows() { return std::vector<std::string>(25, std::string(80, ' ')); }

void put(std::vector<std::string>& rows, int row, int col, const std::string& text) {
  rows[static_cast<std::size_t>(row)].replace(static_cast<std::size_t>(col), text.size(), text);
}

void box(std::vector<std::string>& rows, int top, int left, int bottom, int right, const std::string& title = "",
         bool dbl = false) {
  char h = dbl ? '\xCD' : '\xC4', v = dbl ? '\xBA' : '\xB3';
  for (int c = left + 1; c < right; ++c) rows[top][c] = rows[bottom][c] = h;
  for (int r = top + 1; r < bottom; ++r) {
    rows[r][left] = rows[r][right] = v;
    for (int c = left + 1; c < right; ++c) rows[r][c] = ' ';
  }
  rows[top][left] = dbl ? '\xC9' : '\xDA';
  rows[top][right] = dbl ? '\xBB' : '\xBF';
  rows[bottom][left] = dbl ? '\xC8' : '\xC0';
  rows[bottom][right] = dbl ? '\xBC' : '\xD9';
  if (!title.empty()) put(rows, top, left + (right - left - static_cast<int>(title.size())) / 2, title);
}

TEST(Frames, WindowsAreCompleteFramesNotInsideOthers) {
  auto rows = blank_rows();
  box(rows, 0, 0, 24, 78, " MENU ");
  box(rows, 3, 10, 6, 40);  // a table inside the menu's window: text
  auto frames = find_frames(Snapshot::of_rows(rows));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], (Frame{0, 0, 24, 78, "MENU"}));

  // A window half covered by another one is no window until it is whole.
  rows = blank_rows();
  box(rows, 2, 3, 9, 75);
  box(rows, 3, 4, 24, 77, " HELP ", true);
  frames = find_frames(Snapshot::of_rows(rows));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].title, "HELP");
}

// The question screen: the passage window over rows 2-9, the question from
// row 10, the answer markers on row 23.
std::vector<std::string> question_screen(int number, int marker) {
  auto rows = blank_rows();
  put(rows, 0, 26, " ZEB SCIENCE - [Test Mode] ");
  box(rows, 2, 3, 9, 75);
  for (int i = 0; i < 6; ++i) put(rows, 3 + i, 4, "Passage line " + std::to_string(i + 1) + ".");
  put(rows, 10, 3, "QUESTION: " + std::to_string(number));
  put(rows, 11, 3, "Which liquid has the highest vapor pressure at a temperature of sixty");
  put(rows, 12, 3, "degrees?");
  put(rows, 13, 3, "A  Ethyl alcohol");
  put(rows, 14, 3, "B  Water");
  put(rows, 22, 1, " SKIP   A     B");
  put(rows, 23, 1, " [ ]   [ ]   [ ]  :");
  rows[23][3 + 6 * marker] = 'X';
  put(rows, 24, 0, " <ESC> EXIT :  <F1> HELP :  <F7> TIME :  <F8> STATUS");
  return rows;
}

TEST(Reader, AQuestionIsReadNumberPassageTextChoicesThenTheMarker) {
  ScreenReader reader;
  auto said = reader.update(Snapshot::of_rows(question_screen(1, 0)));
  std::vector<std::string> expected = {
      "QUESTION: 1",
      "ZEB SCIENCE - [Test Mode]",
      "Passage:",
      "Passage line 1.",
      "Passage line 2.",
      "Passage line 3.",
      "Passage line 4.",
      "Passage line 5.",
      "Passage line 6.",
      "Which liquid has the highest vapor pressure at a temperature of sixty degrees?",
      "A Ethyl alcohol",
      "B Water",
      "SKIP, A, B",
      "choice SKIP",
      "Escape EXIT, F1 HELP, F7 TIME, F8 STATUS",
  };
  EXPECT_EQ(said, expected);
  // Nothing changed, nothing said.
  EXPECT_TRUE(reader.update(Snapshot::of_rows(question_screen(1, 0))).empty());
  // The marker's move is said as the choice it stands on.
  EXPECT_EQ(reader.update(Snapshot::of_rows(question_screen(1, 2))), std::vector<std::string>{"choice B"});
}

TEST(Reader, SaysOnlyWhatChanged) {
  ScreenReader reader;
  auto rows = question_screen(1, 0);
  put(rows, 1, 56, "TIME LEFT: 34:59");
  reader.update(Snapshot::of_rows(rows));

  // The running clock is not read out each second.
  put(rows, 1, 56, "TIME LEFT: 34:58");
  EXPECT_TRUE(reader.update(Snapshot::of_rows(rows)).empty());
  EXPECT_EQ(reader.answer(keys::kTime), std::vector<std::string>{"TIME LEFT: 34:58"});

  // A window that opens: its title, then its text; the rows it covers in
  // part are not read, and when it goes, nothing is read again.
  auto with_status = rows;
  box(with_status, 16, 10, 24, 62, " SESSION STATUS ", true);
  put(with_status, 18, 25, "Questions answered     3");
  EXPECT_EQ(reader.update(Snapshot::of_rows(with_status)),
            (std::vector<std::string>{"SESSION STATUS", "Questions answered, 3"}));
  EXPECT_EQ(reader.answer(keys::kCounts), (std::vector<std::string>{"SESSION STATUS", "Questions answered, 3"}));
  EXPECT_TRUE(reader.update(Snapshot::of_rows(rows)).empty());
  EXPECT_EQ(reader.answer(keys::kCounts),
            std::vector<std::string>{"The status counts are not on the screen; F8 shows them."});

  // A scroll brings in one passage line: only that one is read, and the
  // passage from its start holds every line seen.
  auto scrolled = rows;
  for (int i = 0; i < 6; ++i) put(scrolled, 3 + i, 4, "Passage line " + std::to_string(i + 2) + ".");
  EXPECT_EQ(reader.update(Snapshot::of_rows(scrolled)), std::vector<std::string>{"Passage line 7."});
  auto passage = reader.answer(keys::kPassage);
  ASSERT_EQ(passage.size(), 8u);
  EXPECT_EQ(passage.front(), "Passage:");
  EXPECT_EQ(passage[1], "Passage line 1.");
  EXPECT_EQ(passage.back(), "Passage line 7.");

  // A new question: its number first.
  auto next = question_screen(2, 0);
  for (int i = 0; i < 6; ++i) put(next, 3 + i, 4, "Passage line " + std::to_string(i + 2) + ".");
  put(next, 1, 56, "TIME LEFT: 34:58");
  EXPECT_EQ(reader.update(Snapshot::of_rows(next)), std::vector<std::string>{"QUESTION: 2"});
  EXPECT_EQ(reader.answer(keys::kQuestion).front(), "QUESTION: 2");
}

TEST(Reader, TypingIsEchoedAndLeavingForgetsTheScreen) {
  ScreenReader reader;
  auto rows = blank_rows();
  box(rows, 0, 0, 24, 78, " NAME ");
  put(rows, 22, 18, "Enter Student Name: ");
  reader.update(Snapshot::of_rows(rows));
  put(rows, 22, 38, "An");
  EXPECT_EQ(reader.update(Snapshot::of_rows(rows)), std::vector<std::string>{"An"});
  EXPECT_EQ(reader.answer(keys::kQuestion), std::vector<std::string>{"There is no question on this screen."});
  reader.forget();
  EXPECT_EQ(reader.update(Snapshot::of_rows(rows)), (std::vector<std::string>{"NAME", "Enter Student Name: An"}));
  EXPECT_EQ(reader.answer(keys::kScreen), (std::vector<std::string>{"NAME", "Enter Student Name: An"}));
}

TEST(Reader, TheChartScreenIsReadFromItsLabels) {
  ScreenReader reader;
  reader.update(Snapshot::of_rows(question_screen(1, 0)));
  Snapshot chart;
  chart.mode = 4;
  auto label = [&](int row, int col, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      chart.labels[static_cast<std::size_t>(row * 40 + col) + i] = static_cast<unsigned char>(text[i]);
  };
  label(1, 1, " QUESTION #1     (E) = Ethyl alcohol");
  label(23, 0, "          <SPACE BAR> CONTINUE");
  EXPECT_EQ(reader.update(chart),
            (std::vector<std::string>{"QUESTION #1", "(E) = Ethyl alcohol", "Space bar CONTINUE"}));
  // Back on the unchanged question screen: nothing to say.
  EXPECT_TRUE(reader.update(Snapshot::of_rows(question_screen(1, 0))).empty());
}

// Steps the screen hardly shows are said in a word: the key the program
// took since the last update comes with the screen.
TEST(Reader, EveryStepIsSpokenBriefly) {
  constexpr uint16_t kKeyC = 0x2E63, kEnter = 0x1C0D, kF8 = 0x4200, kF12 = 0x8600;
  ScreenReader reader;
  auto rows = question_screen(1, 0);
  reader.update(Snapshot::of_rows(rows));
  struct Step {
    std::vector<std::string> screen;
    uint16_t key;
    std::vector<std::string> first;  // what is said first, or nothing at all
  };
  auto with_status = rows;
  box(with_status, 16, 10, 24, 62, " SESSION STATUS ", true);
  auto second = question_screen(2, 0);
  auto third = question_screen(3, 0);
  const Step steps[] = {
      {rows, kF12, {"no action"}},           // an ignored key: once per screen
      {rows, kF12, {}},
      {with_status, kF8, {"SESSION STATUS"}},
      {rows, kEnter, {"question 1, answer row"}},  // the window closed
      {second, kKeyC, {"C recorded"}},
      {third, kEnter, {"skipped"}},          // Enter on SKIP
      {third, 0, {}},                        // no key, no step
  };
  for (const Step& s : steps) {
    auto said = reader.update(Snapshot::of_rows(s.screen), s.key);
    if (s.first.empty()) {
      EXPECT_TRUE(said.empty()) << said.front();
    } else {
      ASSERT_FALSE(said.empty()) << s.first.front();
      EXPECT_EQ(said.front(), s.first.front());
    }
  }
  // A picture without a word on it is named.
  ScreenReader logo;
  Snapshot picture;
  picture.mode = 4;
  EXPECT_EQ(logo.update(picture), std::vector<std::string>{"ZEB Science, a picture"});
}

TEST(WrapLines, NoLineOverTheWidthPartedAtAWord) {
  struct Case {
    std::string line;
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"short", 40, {"short"}},
      {"the vapor pressure of benzene at 80°C is 758 torr", 20, {"the vapor pressure", "of benzene at 80°C", "is 758 torr"}},
      {std::string(45, 'x'), 40, {std::string(40, 'x'), "xxxxx"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_lines({c.line}, c.width), c.lines) << c.line;
}

}  // namespace
