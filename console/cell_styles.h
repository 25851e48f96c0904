// What video memory holds as the terminal console shows it: attribute
// bytes as colours and attributes of terminal cells, and the mode-4
// picture as braille or half-block cells. Pure tables, free of curses
// calls, so that tests run without a terminal.
#pragma once
#include <cstdint>

namespace zeb::pc::term {

struct CellStyle {
  short fg = 7;  // curses colour numbers (red = 1, blue = 4)
  short bg = 0;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool invisible = false;  // draw a blank
};

// A BIOS colour number (blue = 1, red = 4) as a curses colour number.
short curses_colour(int bios_colour);

// An attribute byte on a colour terminal with `colours` colours (8 or at
// least 16). With 8, bright foregrounds become bold.
CellStyle colour_style(uint8_t attr, int colours);

// An attribute byte on a monochrome display: 07h normal, 0Fh bold, 70h
// reverse, 01h underline, 00h invisible.
CellStyle mono_style(uint8_t attr);

// The colour pair that shows fg/bg (curses numbers, fg 0-15 or 0-7, bg 0-7).
// White on black is pair 0 so that 8-colour terminals with 64 pairs suffice.
short pair_for(short fg, short bg, int colours);

// ---- Mode 4 ----

// One terminal cell of the mode-4 picture: a glyph and the PC attribute it
// is drawn with (pixel colours 1-3 as 0Bh, 0Dh, 0Fh on black).
struct PictureCell {
  char32_t glyph;
  uint8_t attr;
};

// The cell for 4x8 pixels (pixels[y][x], values 0-3): braille, one dot per
// 2x2 pixels, lit when any of them is not background; coloured by the most
// frequent non-background colour.
PictureCell braille_cell(const uint8_t (&pixels)[8][4]);

// The same pixels as an upper and a lower half block, each half coloured by
// its most frequent non-background colour.
PictureCell half_block_cell(const uint8_t (&pixels)[8][4]);

}  // namespace zeb::pc::term
