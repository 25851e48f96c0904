#include "tools/picture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace zeb::course {

Picture::Picture() = default;

int Picture::at(int x, int y) const {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
  return pixels_[static_cast<size_t>(y * kWidth + x)];
}

void Picture::set(int x, int y, int colour) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  pixels_[static_cast<size_t>(y * kWidth + x)] =
      static_cast<std::uint8_t>(colour & 3);
}

void Picture::line(int x0, int y0, int x1, int y1, int colour) {
  dotted_line(x0, y0, x1, y1, colour, 1);
}

void Picture::dotted_line(int x0, int y0, int x1, int y1, int colour,
                          int period) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int step = 0;
  while (true) {
    if (step % period == 0) set(x0, y0, colour);
    ++step;
    if (x0 == x1 && y0 == y1) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Picture::fill_rect(int x0, int y0, int x1, int y1, int colour) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) set(x, y, colour);
  }
}

void Picture::text_cell(int row, int column, std::string_view text,
                        int colour) {
  int c = column;
  for (const char ch : text) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        set(c * 8 + x, row * 8 + y, glyph_pixel(ch, x, y) ? colour : kBlack);
      }
    }
    ++c;
  }
}

void Picture::big_text(int x, int y, std::string_view text, int scale,
                       int colour) {
  int left = x;
  for (const char ch : text) {
    for (int gy = 0; gy < 8; ++gy) {
      for (int gx = 0; gx < 8; ++gx) {
        if (!glyph_pixel(ch, gx, gy)) continue;
        fill_rect(left + gx * scale, y + gy * scale, left + gx * scale + scale - 1,
                  y + gy * scale + scale - 1, colour);
      }
    }
    left += 6 * scale;
  }
}

int Picture::offset_of(int x, int y) {
  return (y & 1) * kBankOffset + (y >> 1) * 80 + (x >> 2);
}

std::string Picture::graph_records() const {
  std::string out;
  for (int bank = 0; bank < 2; ++bank) {
    for (int row = bank; row < kHeight; row += 2) {
      for (int xb = 0; xb < 80; ++xb) {
        int value = 0;
        for (int p = 0; p < 4; ++p) value = (value << 2) | at(xb * 4 + p, row);
        if (value == 0) continue;
        const int offset = offset_of(xb * 4, row);
        out += static_cast<char>(offset & 0xFF);
        out += static_cast<char>(offset >> 8);
        out += static_cast<char>(value);
      }
    }
  }
  return out;
}

std::string Picture::logo_image() const {
  std::string out(kLogoBytes, '\0');
  for (int row = 0; row < kHeight; ++row) {
    for (int xb = 0; xb < 80; ++xb) {
      int value = 0;
      for (int p = 0; p < 4; ++p) value = (value << 2) | at(xb * 4 + p, row);
      out[static_cast<size_t>(offset_of(xb * 4, row))] = static_cast<char>(value);
    }
  }
  return out;
}

namespace {

void put_byte(Picture& pic, int offset, int value) {
  const int bank = offset >= kBankOffset ? 1 : 0;
  const int within = offset - bank * kBankOffset;
  if (within < 0 || within >= kBankBytes) return;
  const int row = (within / 80) * 2 + bank;
  const int x = (within % 80) * 4;
  for (int p = 0; p < 4; ++p) pic.set(x + p, row, (value >> (6 - 2 * p)) & 3);
}

}  // namespace

Picture Picture::from_graph_records(const std::string& bytes) {
  Picture pic;
  size_t i = 0;
  for (int n = 0; n < kMaxGraphRecords && i + 2 < bytes.size(); ++n, i += 3) {
    const int offset = static_cast<unsigned char>(bytes[i]) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8);
    put_byte(pic, offset, static_cast<unsigned char>(bytes[i + 2]));
  }
  return pic;
}

Picture Picture::from_logo_image(const std::string& bytes) {
  Picture pic;
  for (int offset = 0; offset < kLogoBytes; ++offset) {
    // A short file shows colour 3 for the rest of the buffer.
    const int value = static_cast<size_t>(offset) < bytes.size()
                          ? static_cast<unsigned char>(bytes[static_cast<size_t>(offset)])
                          : 0xFF;
    put_byte(pic, offset, value);
  }
  return pic;
}

Picture Picture::scrolled_up(int rows) const {
  Picture out;
  for (int y = 0; y + rows < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) out.set(x, y, at(x, y + rows));
  }
  return out;
}

bool write_png(const Picture& picture, int scale, const std::string& path,
               std::string& error) {
  static constexpr unsigned char kRgb[4][3] = {
      {0x00, 0x00, 0x00}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}};
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "libpng failed writing " + path;
    return false;
  }
  const int w = kWidth * scale;
  const int h = kHeight * scale;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int c = picture.at(x / scale, y / scale);
      for (int k = 0; k < 3; ++k) row[static_cast<size_t>(x) * 3 + k] = kRgb[c][k];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    error = "cannot finish " + path;
    return false;
  }
  return true;
}

}  // namespace zeb::course
