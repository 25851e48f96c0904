#include "console/cell_styles.h"

// For COLOR_WHITE only; nothing here calls curses.
#include <curses.h>

#include <array>

namespace zeb::pc::term {
namespace {

int most_frequent(const std::array<int, 4>& count) {
  int best = 0;
  for (int c = 1; c < 4; ++c)
    if (count[c] > 0 && (best == 0 || count[c] > count[best])) best = c;
  return best;
}

constexpr uint8_t kPixelAttr[4] = {0x00, 0x0B, 0x0D, 0x0F};
// Background attributes can only be the dim colours.
constexpr uint8_t kPixelBackground[4] = {0x0, 0x3, 0x5, 0x7};

}  // namespace

short curses_colour(int bios_colour) {
  int b = bios_colour & 0x0F;
  return static_cast<short>(((b & 1) << 2) | (b & 2) | ((b >> 2) & 1) | (b & 8));
}

CellStyle colour_style(uint8_t attr, int colours) {
  CellStyle s;
  s.fg = curses_colour(attr & 0x0F);
  s.bg = curses_colour((attr >> 4) & 0x07);
  s.blink = (attr & 0x80) != 0;
  if (colours < 16 && s.fg >= 8) {
    s.fg = static_cast<short>(s.fg - 8);
    s.bold = true;
  }
  return s;
}

CellStyle mono_style(uint8_t attr) {
  CellStyle s;
  int fg = attr & 0x07;
  int bg = (attr >> 4) & 0x07;
  s.blink = (attr & 0x80) != 0;
  if (fg == 0 && bg == 0) {
    s.invisible = true;
    s.blink = false;
    return s;
  }
  if (bg == 7 && fg == 0) {
    s.reverse = true;
    return s;
  }
  s.bold = (attr & 0x08) != 0;
  s.underline = fg == 1 && bg == 0;
  return s;
}

short pair_for(short fg, short bg, int colours) {
  int width = colours >= 16 ? 16 : 8;
  int index = bg * width + fg;
  // Swap white on black (the default) with black on black: pair 0 is the
  // terminal's default pair, set up as white on black.
  if (index == COLOR_WHITE) return 0;
  if (index == 0) return COLOR_WHITE;
  return static_cast<short>(index);
}

PictureCell braille_cell(const uint8_t (&pixels)[8][4]) {
  // Dot bits by dot row (0-3) and column (0-1).
  static constexpr uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  std::array<int, 4> count{};
  unsigned bits = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) {
      int p = pixels[y][x] & 3;
      ++count[p];
      if (p != 0) bits |= kDotBit[y / 2][x / 2];
    }
  if (bits == 0) return {U' ', 0x07};
  return {static_cast<char32_t>(0x2800 + bits), kPixelAttr[most_frequent(count)]};
}

PictureCell half_block_cell(const uint8_t (&pixels)[8][4]) {
  std::array<int, 4> top{};
  std::array<int, 4> bottom{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) ++(y < 4 ? top : bottom)[pixels[y][x] & 3];
  int t = most_frequent(top);
  int b = most_frequent(bottom);
  if (t == 0 && b == 0) return {U' ', 0x07};
  if (t == b) return {U'\u2588', kPixelAttr[t]};
  if (b == 0) return {U'\u2580', kPixelAttr[t]};
  if (t == 0) return {U'\u2584', kPixelAttr[b]};
  return {U'\u2580', static_cast<uint8_t>(kPixelBackground[b] << 4 | kPixelAttr[t])};
}

}  // namespace zeb::pc::term
