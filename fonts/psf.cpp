#include "fonts/psf.h"

#include <zlib.h>

#include "platform/cp437.h"

namespace zeb::psf {
namespace {

bool read_gz(const std::string& path, std::string* out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[8192];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out->append(buf, static_cast<std::size_t>(n));
  gzclose(f);
  return true;
}

}  // namespace

bool load(const std::string& path, Font* font) {
  std::string d;
  if (!read_gz(path, &d) || d.size() < 4 || static_cast<uint8_t>(d[0]) != 0x36 ||
      static_cast<uint8_t>(d[1]) != 0x04)
    return false;
  int mode = static_cast<uint8_t>(d[2]);
  font->height = static_cast<uint8_t>(d[3]);
  int count = mode & 1 ? 512 : 256;
  std::size_t glyph_bytes = static_cast<std::size_t>(count * font->height);
  if (font->height == 0 || d.size() < 4 + glyph_bytes) return false;
  font->glyphs.assign(d.begin() + 4, d.begin() + 4 + static_cast<long>(glyph_bytes));
  std::size_t i = 4 + glyph_bytes;
  for (int g = 0; g < count && i + 1 < d.size(); i += 2) {
    unsigned v = static_cast<uint8_t>(d[i]) | (static_cast<uint8_t>(d[i + 1]) << 8);
    if (v == 0xFFFF) {
      ++g;
      continue;
    }
    if (v != 0xFFFE) font->index.emplace(static_cast<char32_t>(v), g);
  }
  return true;
}

int glyph_for(const Font& font, char32_t ch) {
  auto it = font.index.find(ch);
  if (it != font.index.end()) return it->second;
  if (ch == U' ' || ch == 0xA0) return -1;
  auto q = font.index.find(U'?');
  return q == font.index.end() ? -1 : q->second;
}

std::vector<uint8_t> cp437_table(const Font& font) {
  auto h = static_cast<std::size_t>(font.height);
  std::vector<uint8_t> out(256 * h, 0);
  for (int code = 0; code < 256; ++code) {
    int g = glyph_for(font, cp437::to_unicode(static_cast<unsigned char>(code)));
    if (g < 0) continue;
    for (std::size_t y = 0; y < h; ++y)
      out[static_cast<std::size_t>(code) * h + y] = font.glyphs[static_cast<std::size_t>(g) * h + y];
  }
  return out;
}

}  // namespace zeb::psf
