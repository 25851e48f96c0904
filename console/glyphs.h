// Which characters the terminal console may send: the whole of Unicode in
// a UTF-8 locale, otherwise Latin-1 or plain ASCII, with the terminal's
// line-drawing set for frames where its description has one. Pure tables,
// free of curses, so that tests run without a terminal.
#pragma once
#include <cstdint>

namespace zeb::pc::term {

enum class Charset : uint8_t { kUtf8, kLatin1, kAscii };

// How the mode-4 pictures are drawn.
enum class PictureGlyphs : uint8_t {
  kBraille,     // one dot per 2x2 pixels
  kHalfBlocks,  // an upper and a lower half per cell
  kCharacters,  // the half blocks as plain characters
};

struct Rendering {
  Charset charset = Charset::kUtf8;
  PictureGlyphs picture = PictureGlyphs::kBraille;
  bool line_drawing = false;  // frames and arrows from the terminal's own set
};

struct RenderingInputs {
  const char* codeset = nullptr;   // nl_langinfo(CODESET) of the user's locale
  const char* term = nullptr;      // TERM
  const char* charset = nullptr;   // the ZEB_CHARSET setting: utf-8, latin1 or ascii
  const char* blocks = nullptr;    // the ZEB_BLOCKS setting
  bool has_line_drawing = false;   // the terminal description has acsc
};

// The setting wins; otherwise the locale's codeset decides the charset, and
// the terminal's name whether braille can be shown (the Linux console's
// fonts have none).
Rendering choose_rendering(const RenderingInputs& in);

// A glyph as the terminal is sent it: a character of the charset, or, when
// `line_drawing` is not 0, that letter of the terminal's line-drawing set
// (q a horizontal line, x a vertical one, l k m j the corners...); `ch` is
// then the plain character the same cell would show without one.
struct ShownGlyph {
  char32_t ch;
  char line_drawing;
  bool operator==(const ShownGlyph&) const = default;
};

ShownGlyph shown_glyph(char32_t glyph, const Rendering& rendering);

}  // namespace zeb::pc::term
