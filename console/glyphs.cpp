/*
 * Decides from settings and locale strings what the terminal can be sent, then maps single glyphs
 * under that decision. choose_rendering produces a Rendering, and shown_glyph takes it along with
 * each glyph, going to the fallback table when the charset cannot carry the glyph itself. The
 * table is constant and nothing is remembered between calls, so a changed Rendering takes effect
 * with the next glyph.
 */
#include "console/glyphs.h"

#include <cstring>
#include <string_view>

namespace zeb::pc::term {
namespace {

// Every glyph of the PC's character set outside ASCII: the plain character
// that stands for it, and the letter of the line-drawing set that draws it
// (0 for none). Latin-1 shows its own characters as they are.
struct Fallback {
  char32_t glyph;
  char ascii;
  char line_drawing;
};

// Double and mixed frames share the line-drawing letter of the single ones, so 0x2550 and 0x2500
// both give 'q' and differ only in their plain characters, '=' and '-'. The accented Latin-1
// letters need their rows too, for the ASCII charset.
constexpr Fallback kFallbacks[] = {
    // The control-code glyphs.
    {0x263A, 'o', 0}, {0x263B, 'o', 0}, {0x2665, '*', 0}, {0x2666, '*', '`'},
    {0x2663, '*', 0}, {0x2660, '*', 0}, {0x2022, 'o', '~'}, {0x25D8, '#', 0},
    {0x25CB, 'o', 0}, {0x25D9, '#', 0}, {0x2642, '*', 0}, {0x2640, '*', 0},
    {0x266A, '*', 0}, {0x266B, '*', 0}, {0x263C, '*', 0}, {0x25BA, '>', '+'},
    {0x25C4, '<', ','}, {0x2195, '|', 0}, {0x203C, '!', 0}, {0x00B6, 'P', 0},
    {0x00A7, 'S', 0}, {0x25AC, '-', 0}, {0x21A8, '|', 0}, {0x2191, '^', '-'},
    {0x2193, 'v', '.'}, {0x2192, '>', '+'}, {0x2190, '<', ','}, {0x221F, '+', 'm'},
    {0x2194, '-', 0}, {0x25B2, '^', '-'}, {0x25BC, 'v', '.'}, {0x2302, '^', 0},
    // Letters and signs.
    {0x00C7, 'C', 0}, {0x00FC, 'u', 0}, {0x00E9, 'e', 0}, {0x00E2, 'a', 0},
    {0x00E4, 'a', 0}, {0x00E0, 'a', 0}, {0x00E5, 'a', 0}, {0x00E7, 'c', 0},
    {0x00EA, 'e', 0}, {0x00EB, 'e', 0}, {0x00E8, 'e', 0}, {0x00EF, 'i', 0},
    {0x00EE, 'i', 0}, {0x00EC, 'i', 0}, {0x00C4, 'A', 0}, {0x00C5, 'A', 0},
    {0x00C9, 'E', 0}, {0x00E6, 'a', 0}, {0x00C6, 'A', 0}, {0x00F4, 'o', 0},
    {0x00F6, 'o', 0}, {0x00F2, 'o', 0}, {0x00FB, 'u', 0}, {0x00F9, 'u', 0},
    {0x00FF, 'y', 0}, {0x00D6, 'O', 0}, {0x00DC, 'U', 0}, {0x00A2, 'c', 0},
    {0x00A3, 'L', '}'}, {0x00A5, 'Y', 0}, {0x20A7, 'P', 0}, {0x0192, 'f', 0},
    {0x00E1, 'a', 0}, {0x00ED, 'i', 0}, {0x00F3, 'o', 0}, {0x00FA, 'u', 0},
    {0x00F1, 'n', 0}, {0x00D1, 'N', 0}, {0x00AA, 'a', 0}, {0x00BA, 'o', 0},
    {0x00BF, '?', 0}, {0x2310, '-', 0}, {0x00AC, '-', 0}, {0x00BD, '/', 0},
    {0x00BC, '/', 0}, {0x00A1, '!', 0}, {0x00AB, '<', 0}, {0x00BB, '>', 0},
    // Shades and blocks.
    {0x2591, ':', 'a'}, {0x2592, '%', 'a'}, {0x2593, '#', 'a'}, {0x2588, '#', '0'},
    {0x2584, '.', 0}, {0x258C, '#', 0}, {0x2590, '#', 0}, {0x2580, '\'', 0},
    {0x25A0, '#', 0},
    // Frames, single and double: lines, corners, tees and crosses.
    {0x2502, '|', 'x'}, {0x2551, '|', 'x'}, {0x2500, '-', 'q'}, {0x2550, '=', 'q'},
    {0x250C, '+', 'l'}, {0x2552, '+', 'l'}, {0x2553, '+', 'l'}, {0x2554, '+', 'l'},
    {0x2510, '+', 'k'}, {0x2555, '+', 'k'}, {0x2556, '+', 'k'}, {0x2557, '+', 'k'},
    {0x2514, '+', 'm'}, {0x2558, '+', 'm'}, {0x2559, '+', 'm'}, {0x255A, '+', 'm'},
    {0x2518, '+', 'j'}, {0x255B, '+', 'j'}, {0x255C, '+', 'j'}, {0x255D, '+', 'j'},
    {0x251C, '+', 't'}, {0x255E, '+', 't'}, {0x255F, '+', 't'}, {0x2560, '+', 't'},
    {0x2524, '+', 'u'}, {0x2561, '+', 'u'}, {0x2562, '+', 'u'}, {0x2563, '+', 'u'},
    {0x2534, '+', 'v'}, {0x2567, '+', 'v'}, {0x2568, '+', 'v'}, {0x2569, '+', 'v'},
    {0x252C, '+', 'w'}, {0x2564, '+', 'w'}, {0x2565, '+', 'w'}, {0x2566, '+', 'w'},
    {0x253C, '+', 'n'}, {0x256A, '+', 'n'}, {0x256B, '+', 'n'}, {0x256C, '+', 'n'},
    // Greek letters and mathematics.
    {0x03B1, 'a', 0}, {0x00DF, 'B', 0}, {0x0393, 'G', 0}, {0x03C0, 'p', '{'},
    {0x03A3, 'E', 0}, {0x03C3, 's', 0}, {0x00B5, 'u', 0}, {0x03C4, 't', 0},
    {0x03A6, 'F', 0}, {0x0398, 'O', 0}, {0x03A9, 'O', 0}, {0x03B4, 'd', 0},
    {0x221E, '8', 0}, {0x03C6, 'f', 0}, {0x03B5, 'e', 0}, {0x2229, 'n', 0},
    {0x2261, '=', 0}, {0x00B1, '+', 'g'}, {0x2265, '>', 'z'}, {0x2264, '<', 'y'},
    {0x2320, '(', 0}, {0x2321, ')', 0}, {0x00F7, '/', 0}, {0x2248, '~', 0},
    {0x00B0, 'o', 'f'}, {0x2219, '.', '~'}, {0x00B7, '.', '~'}, {0x221A, 'v', 0},
    {0x207F, 'n', 0}, {0x00B2, '2', 0}, {0x00A0, ' ', 0},
};

// A linear scan, so rows may stand in any order; of two rows for one glyph the first would win.
// The pointer is into the constant table and stays valid.
const Fallback* find_fallback(char32_t glyph) {
  for (const Fallback& f : kFallbacks)
    if (f.glyph == glyph) return &f;
  return nullptr;
}

// Only `value` is folded to lower case, so `names` must be written in lower case: "UTF-8" matches
// the name "utf-8", but a name "UTF-8" could match nothing.
bool equals_any(std::string_view value, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    // Equal lengths keep value[i] in range below and stop a mere prefix from matching.
    if (value.size() != n.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < n.size() && same; ++i) {
      char a = value[i];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      same = a == n[i];
    }
    if (same) return true;
  }
  return false;
}

bool set(const char* v) { return v != nullptr && v[0] != '\0'; }

// Terminals whose fonts have no braille: the Linux console and its kin.
bool braille_terminal(const char* term) {
  if (!set(term)) return false;
  // Compared as prefixes, case included: "vt" also covers "vt100" and "vt220", while "xterm"
  // passes.
  for (const char* plain : {"linux", "vt", "cons", "ansi", "dumb"})
    if (std::strncmp(term, plain, std::strlen(plain)) == 0) return false;
  return true;
}

}  // namespace

// An unrecognised charset setting is no error: it falls through to the codeset, and a codeset that
// is unknown or absent ends in ASCII.
Rendering choose_rendering(const RenderingInputs& in) {
  Rendering r;
  // A null pointer must not reach string_view, which would read through it to find the length.
  std::string_view setting = set(in.charset) ? in.charset : "";
  std::string_view codeset = set(in.codeset) ? in.codeset : "";
  if (equals_any(setting, {"utf-8", "utf8"})) {
    r.charset = Charset::kUtf8;
  } else if (equals_any(setting, {"latin1", "latin-1", "iso-8859-1"})) {
    r.charset = Charset::kLatin1;
  } else if (equals_any(setting, {"ascii"})) {
    r.charset = Charset::kAscii;
  } else if (equals_any(codeset, {"utf-8", "utf8"})) {
    r.charset = Charset::kUtf8;
  } else if (equals_any(codeset, {"iso-8859-1", "iso-8859-15", "iso8859-1", "iso8859-15"})) {
    r.charset = Charset::kLatin1;
  } else {
    r.charset = Charset::kAscii;
  }
  // Any non-empty value other than exactly "0" turns blocks on, even "no" or "00".
  bool blocks = set(in.blocks) && std::strcmp(in.blocks, "0") != 0;
  // The charset is tested first because braille and half blocks both need Unicode; outside UTF-8
  // the blocks setting has no effect.
  if (r.charset != Charset::kUtf8) {
    r.picture = PictureGlyphs::kCharacters;
  } else if (blocks || !braille_terminal(in.term)) {
    r.picture = PictureGlyphs::kHalfBlocks;
  } else {
    r.picture = PictureGlyphs::kBraille;
  }
  r.line_drawing = r.charset != Charset::kUtf8 && in.has_line_drawing;
  return r;
}

// For example, 0x2554 in ASCII gives '+' with letter 'l' when line drawing is on, and '+' with 0
// when it is off.
ShownGlyph shown_glyph(char32_t glyph, const Rendering& rendering) {
  if (glyph < 0x80 || rendering.charset == Charset::kUtf8) return {glyph, 0};
  const Fallback* f = find_fallback(glyph);
  // Tested before the table row is used, so in Latin-1 0x00B0 is sent as itself although its row
  // has the letter 'f'; in ASCII it becomes 'o' with that letter.
  if (rendering.charset == Charset::kLatin1 && glyph <= 0xFF) return {glyph, 0};
  if (f == nullptr) {
    // Braille, from a picture drawn before the rendering was known: any dot
    // is a mark.
    if (glyph >= 0x2800 && glyph <= 0x28FF) return {glyph == 0x2800 ? U' ' : U'.', 0};
    // Still one character, so an unknown glyph keeps its cell filled.
    return {U'?', 0};
  }
  return {static_cast<char32_t>(f->ascii), rendering.line_drawing ? f->line_drawing : '\0'};
}

}  // namespace zeb::pc::term
