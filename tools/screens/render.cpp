// Renders scripted-console dumps as PNG pictures in the PC's colours, with
// a VGA console font: 8x16 cells for the text screens, the 320x200 picture
// doubled with 8x8 captions in the graphics mode.
//
//   zeb_render FONTS_DIR DUMPFILE OUT.png [INDEX]
//
// INDEX picks one dump of the file (0 = first, -1 = last, the default).
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script_runner/script_runner.h"
#include "fonts/psf.h"

namespace {

using zeb::psf::Font;

std::vector<char32_t> decode_utf8(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t v = len == 1 ? c : c & (0xFF >> (len + 1));
    for (int k = 1; k < len && i + static_cast<std::size_t>(k) < s.size(); ++k)
      v = (v << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    out.push_back(v);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

// The sixteen text colours of the PC, and mode 4's default palette.
constexpr std::array<uint32_t, 16> kText = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr std::array<uint32_t, 4> kMode4 = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

struct Image {
  int w, h;
  std::vector<uint32_t> px;
  void set(int x, int y, uint32_t c) { px[static_cast<std::size_t>(y * w + x)] = c; }
};

// Draws one glyph; `scale` doubles it for the graphics mode's 8x8 captions.
void draw_glyph(Image& img, const Font& f, char32_t ch, int x0, int y0, int scale, uint32_t fg,
                uint32_t bg) {
  int g = zeb::psf::glyph_for(f, ch);
  for (int y = 0; y < f.height; ++y) {
    uint8_t bits = g < 0 ? 0 : f.glyphs[static_cast<std::size_t>(g * f.height + y)];
    for (int x = 0; x < 8; ++x) {
      uint32_t c = (bits & (0x80 >> x)) ? fg : bg;
      for (int sy = 0; sy < scale; ++sy)
        for (int sx = 0; sx < scale; ++sx) img.set(x0 + x * scale + sx, y0 + y * scale + sy, c);
    }
  }
}

bool write_png(const Image& img, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(img.w), static_cast<png_uint_32>(img.h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<std::size_t>(img.w * 3));
  for (int y = 0; y < img.h; ++y) {
    for (int x = 0; x < img.w; ++x) {
      uint32_t c = img.px[static_cast<std::size_t>(y * img.w + x)];
      row[static_cast<std::size_t>(3 * x)] = static_cast<uint8_t>(c >> 16);
      row[static_cast<std::size_t>(3 * x + 1)] = static_cast<uint8_t>(c >> 8);
      row[static_cast<std::size_t>(3 * x + 2)] = static_cast<uint8_t>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s FONTS_DIR DUMPFILE OUT.png [INDEX]\n", argv[0]);
    return 2;
  }
  zeb::psf::ScreenFonts fonts;
  std::string error;
  if (!zeb::psf::load_screen_fonts(argv[1], &fonts, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const Font& big = fonts.text;
  const Font& small = fonts.captions;
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  auto screens = zeb::testing::parse_dumps(ss.str());
  if (screens.empty()) {
    std::fprintf(stderr, "no dump in %s\n", argv[2]);
    return 1;
  }
  long index = argc > 4 ? std::strtol(argv[4], nullptr, 10) : -1;
  if (index < 0) index += static_cast<long>(screens.size());
  if (index < 0 || index >= static_cast<long>(screens.size())) {
    std::fprintf(stderr, "%s holds %zu dumps\n", argv[2], screens.size());
    return 1;
  }
  const zeb::testing::Screen& s = screens[static_cast<std::size_t>(index)];
  Image img{640, 25 * big.height, {}};
  img.px.assign(static_cast<std::size_t>(img.w * img.h), 0);
  if (s.mode == 4) {
    img.h = 400;
    img.px.assign(static_cast<std::size_t>(img.w * img.h), 0);
    for (int y = 0; y < 200 && y < static_cast<int>(s.pixels.size()); ++y)
      for (int x = 0; x < 320 && x < static_cast<int>(s.pixels[static_cast<std::size_t>(y)].size()); ++x) {
        uint32_t c = kMode4[static_cast<std::size_t>((s.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] - '0') & 3)];
        for (int k = 0; k < 4; ++k) img.set(2 * x + (k & 1), 2 * y + (k >> 1), c);
      }
    for (int r = 0; r < 25 && r < static_cast<int>(s.labels.size()); ++r) {
      auto cells = decode_utf8(s.labels[static_cast<std::size_t>(r)]);
      for (int c = 0; c < 40 && c < static_cast<int>(cells.size()); ++c) {
        if (cells[static_cast<std::size_t>(c)] == U' ') continue;  // no caption: the picture shows
        draw_glyph(img, small, cells[static_cast<std::size_t>(c)], c * 16, r * 16, 2, kMode4[3], 0);
      }
    }
    return write_png(img, argv[3]) ? 0 : 1;
  }
  for (int r = 0; r < 25 && r < static_cast<int>(s.rows.size()); ++r) {
    auto cells = decode_utf8(s.rows[static_cast<std::size_t>(r)]);
    for (int c = 0; c < 80 && c < static_cast<int>(cells.size()); ++c) {
      uint8_t a = s.attr(r, c);
      draw_glyph(img, big, cells[static_cast<std::size_t>(c)], c * 8, r * big.height, 1,
                 kText[a & 15], kText[(a >> 4) & 7]);
    }
  }
  return write_png(img, argv[3]) ? 0 : 1;
}
