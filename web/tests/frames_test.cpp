// The web console's frames: whole screens first, then only what changed.
#include <gtest/gtest.h>

#include "console/web_frames.h"
#include "platform/machine.h"

namespace zeb::pc::web {
namespace {

Machine text_machine() {
  Machine m;
  for (int i = 0; i < kRows * kCols; ++i) {
    m.vram[2 * i] = ' ';
    m.vram[2 * i + 1] = 0x07;
  }
  return m;
}

struct CellRun {
  int start, count;
};

// The runs of a text frame, checked against the cells they carry.
std::vector<CellRun> runs_of(const std::string& f, const Machine& m) {
  std::vector<CellRun> out;
  std::size_t at = kTextHeader;
  while (at + 4 <= f.size()) {
    int start = static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1]) << 8;
    int count = static_cast<uint8_t>(f[at + 2]) | static_cast<uint8_t>(f[at + 3]) << 8;
    at += 4;
    for (int i = 0; i < count; ++i, at += 2) {
      EXPECT_EQ(static_cast<uint8_t>(f[at]), m.vram[2 * (start + i)]);
      EXPECT_EQ(static_cast<uint8_t>(f[at + 1]), m.vram[2 * (start + i) + 1]);
    }
    out.push_back({start, count});
  }
  EXPECT_EQ(at, f.size());
  return out;
}

TEST(WebFrames, FirstFrameIsTheWholeScreenThenNothingUntilAChange) {
  Machine m = text_machine();
  m.cursor_row = 4;
  m.cursor_col = 9;
  Shown shown;
  std::string f = frame(m, shown);
  ASSERT_EQ(f[0], kText);
  EXPECT_EQ(std::string(f.begin() + 1, f.begin() + 7), std::string("\x03\x04\x09\x06\x07\x01", 6));
  auto runs = runs_of(f, m);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].start, 0);
  EXPECT_EQ(runs[0].count, kRows * kCols);
  EXPECT_EQ(frame(m, shown), "");
  shown.valid = false;  // a page attached again
  EXPECT_EQ(runs_of(frame(m, shown), m).size(), 1u);
}

TEST(WebFrames, ChangedCellsMakeRunsThatBridgeShortGaps) {
  struct Case {
    std::vector<int> changed;
    std::vector<std::pair<int, int>> runs;
  };
  const Case cases[] = {
      {{0}, {{0, 1}}},
      {{1999}, {{1999, 1}}},
      {{10, 11, 12}, {{10, 3}}},
      {{10, 13}, {{10, 4}}},             // two unchanged cells between: one run
      {{10, 14}, {{10, 1}, {14, 1}}},    // three: two runs
      {{79, 80}, {{79, 2}}},             // across a row's end
  };
  for (const Case& c : cases) {
    Machine m = text_machine();
    Shown shown;
    frame(m, shown);
    for (int i : c.changed) m.vram[2 * i] = 'x';
    std::string f = frame(m, shown);
    std::vector<std::pair<int, int>> got;
    for (CellRun r : runs_of(f, m)) got.emplace_back(r.start, r.count);
    EXPECT_EQ(got, c.runs) << "first changed cell " << c.changed[0];
    EXPECT_EQ(frame(m, shown), "");
  }
}

TEST(WebFrames, AnAttributeOrTheCursorAloneIsAChange) {
  Machine m = text_machine();
  Shown shown;
  frame(m, shown);
  m.vram[2 * 5 + 1] = 0x1F;
  auto runs = runs_of(frame(m, shown), m);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].start, 5);
  m.cursor_col = 3;
  std::string f = frame(m, shown);
  EXPECT_EQ(f.size(), kTextHeader);
  EXPECT_EQ(f[3], 3);
  // A hidden cursor (start line above end line, or bit 5) says so.
  m.cursor_start = 0x20;
  f = frame(m, shown);
  ASSERT_EQ(f.size(), kTextHeader);
  EXPECT_EQ(f[6], 0);
}

TEST(WebFrames, ModeFourSendsThePictureInRowOrderAndTheLabelsWhenEachChanges) {
  Machine m;
  m.mode = 4;
  Shown shown;
  std::string f = frame(m, shown);
  ASSERT_EQ(f.size(), 2 + kPictureBytes + kLabelCols * kRows);
  EXPECT_EQ(f[0], kGraphics);
  EXPECT_EQ(f[1], 3);
  EXPECT_EQ(frame(m, shown), "");

  // Odd pixel rows live at 2000h in video memory; the frame has rows in order.
  m.vram[0x2000 + 80 * 3 + 1] = 0xC0;  // row 7, pixels 4-7: the first is colour 3
  f = frame(m, shown);
  ASSERT_EQ(f.size(), 2 + kPictureBytes);
  EXPECT_EQ(f[1], 1);
  EXPECT_EQ(static_cast<uint8_t>(f[2 + 7 * 80 + 1]), 0xC0);

  m.labels[40 * 23 + 2] = 'A';
  f = frame(m, shown);
  ASSERT_EQ(f.size(), 2 + kLabelCols * kRows);
  EXPECT_EQ(f[1], 2);
  EXPECT_EQ(f[2 + 40 * 23 + 2], 'A');

  // Back to text: the whole text screen again.
  m.mode = 3;
  EXPECT_EQ(runs_of(frame(m, shown), m).size(), 1u);
}

TEST(WebFrames, PageKeysAreCheckedForTheirShape) {
  struct Case {
    std::string message;
    bool ok;
    bool character;
    uint16_t value;
  };
  const Case cases[] = {
      {std::string("K\x00\x43", 3), true, false, 0x4300},
      {"K\x0D\x1C", true, false, 0x1C0D},
      {"Ca", true, true, 'a'},
      {std::string("K\x00\x00", 3), false, false, 0},
      {std::string("C\x00", 2), false, false, 0},
      {"C\x80", false, false, 0},
      {"K\x0D", false, false, 0},
      {std::string("K\x0D\x1C\x00", 4), false, false, 0},
      {"Cab", false, false, 0},
      {"R", false, false, 0},
      {"", false, false, 0},
  };
  for (const Case& c : cases) {
    auto k = page_key(c.message);
    ASSERT_EQ(k.has_value(), c.ok) << c.message.size();
    if (!k) continue;
    EXPECT_EQ(k->character, c.character);
    EXPECT_EQ(k->value, c.value);
  }
}

}  // namespace
}  // namespace zeb::pc::web
