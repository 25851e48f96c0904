// A 320 x 200 four-colour picture in the layout of the PC's graphics mode 4,
// with the two file forms the suite reads (sparse graph records and the raw
// logo image) and a PNG writer for previews.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::course {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr int kBankOffset = 0x2000;
inline constexpr int kBankBytes = 8000;  // 100 rows of 80 bytes
inline constexpr int kLogoBytes = 16384;
inline constexpr int kMaxGraphRecords = 16000;

// The colours of mode 4 right after the mode is set: black, light cyan,
// light magenta, white.
enum Colour : std::uint8_t { kBlack = 0, kCyan = 1, kMagenta = 2, kWhite = 3 };

class Picture {
 public:
  Picture();
  int at(int x, int y) const;
  void set(int x, int y, int colour);  // outside the picture: ignored
  void line(int x0, int y0, int x1, int y1, int colour);
  void dotted_line(int x0, int y0, int x1, int y1, int colour, int period);
  void fill_rect(int x0, int y0, int x1, int y1, int colour);
  // Text the way the BIOS writes it in graphics mode: each character
  // rewrites its whole 8 x 8 cell, background included.
  void text_cell(int row, int column, std::string_view text, int colour);
  // Larger text for the logo: each font pixel becomes a scale x scale block;
  // only the set pixels are drawn.
  void big_text(int x, int y, std::string_view text, int scale, int colour);

  // Byte offset of pixel (x, y) in the video buffer, and its bit shift.
  static int offset_of(int x, int y);

  // Three-byte records (offset low, offset high, value) for every byte that
  // is not background, in offset order.
  std::string graph_records() const;
  // The 16384-byte memory image: even rows, 192 unused, odd rows, 192 unused.
  std::string logo_image() const;

  // Applies graph records in file order; records outside the buffer halves
  // are dropped, as the display must not write outside the picture.
  static Picture from_graph_records(const std::string& bytes);
  static Picture from_logo_image(const std::string& bytes);

  // The picture as the logo display leaves it: the screen has scrolled up by
  // one character row, so rows 8-199 stand at 0-191 and the bottom is black.
  Picture scrolled_up(int rows) const;

 private:
  std::array<std::uint8_t, kWidth * kHeight> pixels_{};
};

// Font of the tools: whether pixel (x, y) of the 8 x 8 cell of ch is set.
bool glyph_pixel(char ch, int x, int y);
bool has_glyph(char ch);

// Writes the picture scaled up by scale as an RGB PNG; false with error set
// when the file cannot be written.
bool write_png(const Picture& picture, int scale, const std::string& path,
               std::string& error);

}  // namespace zeb::course
