#include "fonts/psf.h"

#include <zlib.h>

#include "platform/cp437.h"

namespace zeb::psf {
namespace {

// The PC's solid pointers, which the VGA faces lack (their triangles are
// drawn as arrows): seven columns at the middle row, one at the tips.
bool draw_pointer(char32_t ch, int height, std::vector<uint8_t>* rows) {
  if (ch != 0x25BA && ch != 0x25C4) return false;
  rows->assign(static_cast<std::size_t>(height), 0);
  const int middle = height >= 16 ? 7 : 3;
  const int step = height >= 16 ? 1 : 2;
  for (int y = 0; y < height; ++y) {
    const int away = y > middle ? y - middle : middle - y;
    const int width = 7 - step * away;
    if (width <= 0) continue;
    const auto lit = static_cast<uint8_t>(0xFF << (8 - width));
    (*rows)[static_cast<std::size_t>(y)] = ch == 0x25BA ? lit : static_cast<uint8_t>(lit >> (7 - width));
  }
  return true;
}

// A block element's or shade's rows at `height`, or false for another character.
bool draw_block(char32_t ch, int height, std::vector<uint8_t>* rows) {
  if (draw_pointer(ch, height, rows)) return true;
  rows->assign(static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    uint8_t& r = (*rows)[static_cast<std::size_t>(y)];
    const bool upper = y < height / 2;
    switch (ch) {
      case 0x2588: r = 0xFF; break;
      case 0x2580: r = upper ? 0xFF : 0x00; break;
      case 0x2584: r = upper ? 0x00 : 0xFF; break;
      case 0x258C: r = 0xF0; break;
      case 0x2590: r = 0x0F; break;
      // Light, medium and dark shade: a quarter, half and three quarters lit.
      case 0x2591: r = y % 2 ? 0x22 : 0x88; break;
      case 0x2592: r = y % 2 ? 0x55 : 0xAA; break;
      case 0x2593: r = y % 2 ? 0xDD : 0x77; break;
      default: return false;
    }
  }
  return true;
}

// The glyph number of `ch` in `font`, or -1.
int own_glyph(const Font& font, char32_t ch) {
  auto it = font.index.find(ch);
  return it == font.index.end() ? -1 : it->second;
}

void add_glyph(Font* font, char32_t ch, const std::vector<uint8_t>& rows) {
  font->index[ch] = static_cast<int>(font->glyphs.size()) / font->height;
  font->glyphs.insert(font->glyphs.end(), rows.begin(), rows.end());
}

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

void complete_cp437(Font* font, const Font& other) {
  if (font->height <= 0) return;
  const auto h = static_cast<std::size_t>(font->height);
  std::vector<uint8_t> rows;
  for (int code = 1; code < 256; ++code) {
    const char32_t ch = cp437::to_unicode(static_cast<unsigned char>(code));
    if (ch == U' ' || ch == 0xA0 || font->index.count(ch)) continue;
    if (draw_block(ch, font->height, &rows)) {
      add_glyph(font, ch, rows);
      continue;
    }
    const int g = own_glyph(other, ch);
    if (g < 0) continue;
    const auto oh = static_cast<std::size_t>(other.height);
    const uint8_t* src = &other.glyphs[static_cast<std::size_t>(g) * oh];
    rows.assign(h, 0);
    if (oh == h) {
      rows.assign(src, src + h);
    } else if (oh == 2 * h) {
      // Either row of a pair lit lights the one row: thin strokes survive.
      for (std::size_t y = 0; y < h; ++y) rows[y] = src[2 * y] | src[2 * y + 1];
    } else {
      continue;
    }
    add_glyph(font, ch, rows);
  }
}

bool load_screen_fonts(const std::string& dir, ScreenFonts* fonts, std::string* error) {
  const std::string text = dir + "/Uni2-VGA16.psf.gz";
  const std::string captions = dir + "/Uni2-VGA8.psf.gz";
  const std::string fuller = dir + "/FullCyrSlav-VGA16.psf.gz";
  Font more;
  if (!load(text, &fonts->text) || !load(captions, &fonts->captions) || !load(fuller, &more) ||
      fonts->text.height != 16 || fonts->captions.height != 8 || more.height != 16) {
    *error = "cannot read the VGA console fonts " + text + ", " + captions + " and " + fuller +
             " (Debian's console-setup-linux package has them)";
    return false;
  }
  complete_cp437(&fonts->text, more);
  complete_cp437(&fonts->captions, fonts->text);
  return true;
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
