// Attributes to cell styles, mode-4 pixels to picture cells.
#include "console/cell_styles.h"

#include <gtest/gtest.h>

#include <curses.h>

namespace {

using namespace zeb::pc::term;

TEST(Colour, BiosNumbersSwapRedAndBlue) {
  const short expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int b = 0; b < 16; ++b) EXPECT_EQ(curses_colour(b), expected[b]) << b;
}

struct StyleCase {
  uint8_t attr;
  int colours;
  short fg, bg;
  bool bold, blink;
};

TEST(Colour, AttributeToStyle) {
  const StyleCase cases[] = {
      {0x07, 16, COLOR_WHITE, COLOR_BLACK, false, false},
      {0x1F, 16, 15, COLOR_BLUE, false, false},
      {0x1F, 8, COLOR_WHITE, COLOR_BLUE, true, false},  // 8 colours: bright is bold
      {0x04, 16, COLOR_RED, COLOR_BLACK, false, false},
      {0x70, 16, COLOR_BLACK, COLOR_WHITE, false, false},
      {0x08, 8, COLOR_BLACK, COLOR_BLACK, true, false},
      {0x8E, 16, 11, COLOR_BLACK, false, true},          // blink bit, bright yellow
      {0x4E, 8, COLOR_YELLOW, COLOR_RED, true, false},
  };
  for (const StyleCase& c : cases) {
    CellStyle s = colour_style(c.attr, c.colours);
    EXPECT_EQ(s.fg, c.fg) << std::hex << int(c.attr) << " / " << c.colours;
    EXPECT_EQ(s.bg, c.bg) << std::hex << int(c.attr);
    EXPECT_EQ(s.bold, c.bold) << std::hex << int(c.attr);
    EXPECT_EQ(s.blink, c.blink) << std::hex << int(c.attr);
  }
}

TEST(Colour, MonochromeAttributes) {
  struct Case {
    uint8_t attr;
    bool bold, underline, reverse, invisible;
  };
  const Case cases[] = {
      {0x07, false, false, false, false}, {0x0F, true, false, false, false},
      {0x70, false, false, true, false},  {0x01, false, true, false, false},
      {0x09, true, true, false, false},   {0x00, false, false, false, true},
      {0x1F, true, false, false, false},  // a colour attribute reads as plain text
  };
  for (const Case& c : cases) {
    CellStyle s = mono_style(c.attr);
    EXPECT_EQ(s.bold, c.bold) << std::hex << int(c.attr);
    EXPECT_EQ(s.underline, c.underline) << std::hex << int(c.attr);
    EXPECT_EQ(s.reverse, c.reverse) << std::hex << int(c.attr);
    EXPECT_EQ(s.invisible, c.invisible) << std::hex << int(c.attr);
  }
}

TEST(Colour, PairsAreDistinctAndFitThePairCount) {
  for (int colours : {8, 16}) {
    std::vector<int> seen(256, 0);
    for (short bg = 0; bg < 8; ++bg)
      for (short fg = 0; fg < colours; ++fg) {
        short p = pair_for(fg, bg, colours);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, colours * 8);  // 64 pairs on an 8-colour terminal
        EXPECT_EQ(seen[static_cast<size_t>(p)]++, 0) << fg << "/" << bg;
      }
    EXPECT_EQ(pair_for(COLOR_WHITE, COLOR_BLACK, colours), 0);
  }
}

TEST(Picture, BrailleDotsAndColour) {
  uint8_t px[8][4] = {};
  EXPECT_EQ(braille_cell(px).glyph, U' ');
  // Dots 1, 2 and 5: pixel (0,0), (1,3) and (2,2).
  px[0][0] = 1;
  px[3][1] = 2;
  px[2][3] = 2;
  PictureCell c = braille_cell(px);
  EXPECT_EQ(c.glyph, U'\u2813');
  EXPECT_EQ(c.attr, 0x0D);  // colour 2 (light magenta) is under more pixels
  // Dots 7 and 8 (the bottom row) and colour 3.
  uint8_t bottom[8][4] = {};
  bottom[7][0] = 3;
  bottom[6][3] = 3;
  c = braille_cell(bottom);
  EXPECT_EQ(c.glyph, U'\u28C0');
  EXPECT_EQ(c.attr, 0x0F);
}

TEST(Picture, HalfBlocks) {
  uint8_t px[8][4] = {};
  EXPECT_EQ(half_block_cell(px).glyph, U' ');
  px[1][1] = 1;
  EXPECT_EQ(half_block_cell(px).glyph, U'\u2580');
  EXPECT_EQ(half_block_cell(px).attr, 0x0B);
  px[6][2] = 1;
  EXPECT_EQ(half_block_cell(px).glyph, U'\u2588');
  px[6][2] = 3;
  PictureCell c = half_block_cell(px);  // two colours: top as foreground
  EXPECT_EQ(c.glyph, U'\u2580');
  EXPECT_EQ(c.attr, 0x7B);
  px[1][1] = 0;
  EXPECT_EQ(half_block_cell(px).glyph, U'\u2584');
  EXPECT_EQ(half_block_cell(px).attr, 0x0F);
}

}  // namespace
