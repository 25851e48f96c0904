// The characters the terminal is sent, from the locale, the terminal and
// the settings; and that no rendering sends a character outside its set.
#include <gtest/gtest.h>

#include "console/glyphs.h"
#include "platform/cp437.h"

namespace zeb::pc::term {
namespace {

TEST(TerminalGlyphs, RenderingFromLocaleTerminalAndSettings) {
  struct Case {
    const char* what;
    RenderingInputs in;
    Charset charset;
    PictureGlyphs picture;
    bool line_drawing;
  } cases[] = {
      {"UTF-8 terminal", {"UTF-8", "xterm-256color", nullptr, nullptr, true}, Charset::kUtf8,
       PictureGlyphs::kBraille, false},
      {"half blocks asked for", {"UTF-8", "xterm-256color", nullptr, "1", true}, Charset::kUtf8,
       PictureGlyphs::kHalfBlocks, false},
      {"ZEB_BLOCKS=0", {"UTF-8", "xterm", nullptr, "0", true}, Charset::kUtf8,
       PictureGlyphs::kBraille, false},
      {"Linux console: no braille", {"UTF-8", "linux", nullptr, nullptr, true}, Charset::kUtf8,
       PictureGlyphs::kHalfBlocks, false},
      {"Latin-1 locale", {"ISO-8859-1", "xterm", nullptr, nullptr, true}, Charset::kLatin1,
       PictureGlyphs::kCharacters, true},
      {"Latin-9 locale", {"ISO-8859-15", "xterm", nullptr, nullptr, false}, Charset::kLatin1,
       PictureGlyphs::kCharacters, false},
      {"C locale", {"ANSI_X3.4-1968", "xterm", nullptr, nullptr, true}, Charset::kAscii,
       PictureGlyphs::kCharacters, true},
      {"no line drawing in terminfo", {"ANSI_X3.4-1968", "dumb", nullptr, nullptr, false},
       Charset::kAscii, PictureGlyphs::kCharacters, false},
      {"setting: ascii in a UTF-8 locale", {"UTF-8", "xterm", "ascii", nullptr, true},
       Charset::kAscii, PictureGlyphs::kCharacters, true},
      {"setting: UTF-8 in the C locale", {"ANSI_X3.4-1968", "xterm", "UTF-8", nullptr, true},
       Charset::kUtf8, PictureGlyphs::kBraille, false},
      {"setting: latin1", {"UTF-8", "xterm", "Latin1", nullptr, true}, Charset::kLatin1,
       PictureGlyphs::kCharacters, true},
      {"unknown setting: the locale", {"UTF-8", "xterm", "klingon", nullptr, true},
       Charset::kUtf8, PictureGlyphs::kBraille, false},
  };
  for (const Case& c : cases) {
    Rendering r = choose_rendering(c.in);
    EXPECT_EQ(r.charset, c.charset) << c.what;
    EXPECT_EQ(r.picture, c.picture) << c.what;
    EXPECT_EQ(r.line_drawing, c.line_drawing) << c.what;
  }
}

TEST(TerminalGlyphs, FramesDegreesArrowsAndBlocks) {
  Rendering utf8{Charset::kUtf8, PictureGlyphs::kBraille, false};
  Rendering latin1{Charset::kLatin1, PictureGlyphs::kCharacters, false};
  Rendering latin1_acs{Charset::kLatin1, PictureGlyphs::kCharacters, true};
  Rendering ascii{Charset::kAscii, PictureGlyphs::kCharacters, false};
  Rendering ascii_acs{Charset::kAscii, PictureGlyphs::kCharacters, true};
  struct Case {
    char32_t glyph;
    const Rendering* rendering;
    ShownGlyph shown;
  } cases[] = {
      {U'\u2554', &utf8, {U'\u2554', 0}},      // a double corner stays itself
      {U'\u2554', &latin1, {U'+', 0}},
      {U'\u2554', &ascii_acs, {U'+', 'l'}},    // the terminal's own corner
      {U'\u2550', &ascii, {U'=', 0}},
      {U'\u2500', &latin1_acs, {U'-', 'q'}},
      {U'\u2502', &ascii_acs, {U'|', 'x'}},
      {U'\u00B0', &latin1, {U'\u00B0', 0}},    // Latin-1 has the degree sign
      {U'\u00B0', &latin1_acs, {U'\u00B0', 0}},
      {U'\u00B0', &ascii, {U'o', 0}},
      {U'\u00B0', &ascii_acs, {U'o', 'f'}},
      {U'\u2191', &ascii, {U'^', 0}},
      {U'\u2193', &ascii_acs, {U'v', '.'}},
      {U'\u2588', &ascii, {U'#', 0}},
      {U'\u2580', &latin1, {U'\'', 0}},
      {U'\u2584', &ascii, {U'.', 0}},
      {U'\u00E9', &latin1, {U'\u00E9', 0}},
      {U'\u00E9', &ascii, {U'e', 0}},
      {U'\u2801', &ascii, {U'.', 0}},          // braille from a picture
      {U'\u2800', &ascii, {U' ', 0}},
      {U'A', &ascii, {U'A', 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown_glyph(c.glyph, *c.rendering), c.shown) << std::hex << uint32_t{c.glyph};
}

// Whatever video memory holds, nothing outside the rendering's set is sent.
TEST(TerminalGlyphs, EveryPcGlyphFitsEveryCharset) {
  for (Charset cs : {Charset::kLatin1, Charset::kAscii}) {
    for (bool acs : {false, true}) {
      Rendering r{cs, PictureGlyphs::kCharacters, acs};
      for (int code = 0; code < 256; ++code) {
        char32_t glyph = cp437::to_unicode(static_cast<unsigned char>(code));
        ShownGlyph g = shown_glyph(glyph, r);
        char32_t limit = cs == Charset::kAscii ? 0x7F : 0xFF;
        EXPECT_LE(g.ch, limit) << "code " << code;
        // '?' is the stand-in for a glyph without one; the question marks
        // stand for themselves.
        if (glyph != U'?' && glyph != U'\u00BF') {
          EXPECT_NE(g.ch, U'?') << "no stand-in for code " << code;
        }
        if (!acs) {
          EXPECT_EQ(g.line_drawing, 0) << code;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zeb::pc::term
