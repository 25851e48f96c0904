// CP437, the PC's character set, and Unicode.
#pragma once
#include <cstdint>
#include <string>

namespace zeb::cp437 {

// The glyph a PC shows for a code, control codes included (18h is an up arrow).
char32_t to_unicode(unsigned char code);

// The code whose glyph is this character, or -1. Plain ASCII maps to itself.
int from_unicode(char32_t ch);

// A run of CP437 bytes as UTF-8 glyphs.
std::string to_utf8(const std::string& bytes);

// Appends the UTF-8 form of one character.
void append_utf8(std::string& out, char32_t ch);

}  // namespace zeb::cp437
