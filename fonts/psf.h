// The VGA console fonts (PSF version 1 with a Unicode table, gzipped, as
// Debian's console-setup-linux ships them), read for the README pictures
// and for the web page's glyph atlas, so both draw the same glyphs.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zeb::psf {

struct Font {
  int height = 0;
  std::vector<uint8_t> glyphs;    // 8 pixels wide, `height` rows each
  std::map<char32_t, int> index;  // Unicode -> glyph
};

bool load(const std::string& path, Font* font);

// The glyph drawn for a character: its own, '?' for one the font lacks,
// -1 (blank) for a space or no-break space the font lacks.
int glyph_for(const Font& font, char32_t ch);

// Gives `font` a glyph for every CP437 character it lacks: the block
// elements, the shades and the solid pointers drawn from their geometry,
// the rest taken from `other`, squeezed to half its rows when `other` is
// twice as tall.
void complete_cp437(Font* font, const Font& other);

// The two faces of the screens, 8x16 for text and 8x8 for the graphics
// mode's captions, read from Debian's console font directory: Uni2's VGA
// faces, completed from the same VGA face in its fuller Cyrillic set and
// the 8x8 from the 8x16, so that every one of the 256 codes has its glyph.
struct ScreenFonts {
  Font text;      // 16 rows
  Font captions;  // 8 rows
};
bool load_screen_fonts(const std::string& dir, ScreenFonts* fonts, std::string* error);

// The rows of the glyph of every CP437 code, 256 * height bytes in code
// order (a row's leftmost pixel is its high bit).
std::vector<uint8_t> cp437_table(const Font& font);

}  // namespace zeb::psf
