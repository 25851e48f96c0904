// Curses input to key words.
#include "console/keydecode.h"

#include <gtest/gtest.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <cstring>
#include <string>

namespace {

using namespace zeb::pc::term;

struct KeyCase {
  InputKind kind;
  uint32_t value;
  uint16_t word;
};

constexpr InputKind C = InputKind::kChar;
constexpr InputKind K = InputKind::kKeyCode;

TEST(DecodeKey, Table) {
  const KeyCase cases[] = {
      {C, 'a', 0x1E61},        {C, 'z', 0x2C7A},      {C, 'A', 0x1E41},
      {C, '1', 0x0231},        {C, '0', 0x0B30},      {C, '9', 0x0A39},
      {C, 0x0D, 0x1C0D},       {C, 0x0A, 0x1C0D},     {C, 0x1B, 0x011B},
      {C, 0x08, 0x0E08},       {C, 0x7F, 0x0E08},     {C, ' ', 0x3920},
      {C, '\t', 0x0F09},       {C, 0x01, 0x1E01},     {C, 0x82A, 0},  // no PC glyph
      {C, 0x00E9, 0x0082},     {C, 0x00FC, 0x0081},   {C, 0x2191, 0},  // arrow glyph: no key
      {K, KEY_BACKSPACE, 0x0E08}, {K, KEY_ENTER, 0x1C0D},
      {K, static_cast<uint32_t>(KEY_F(1)), 0x3B00},  {K, static_cast<uint32_t>(KEY_F(3)), 0x3D00},
      {K, static_cast<uint32_t>(KEY_F(10)), 0x4400}, {K, static_cast<uint32_t>(KEY_F(11)), 0},
      {K, static_cast<uint32_t>(KEY_F(12)), 0},      {K, static_cast<uint32_t>(KEY_F(13)), 0x5400},
      {K, static_cast<uint32_t>(KEY_F(22)), 0x5D00}, {K, static_cast<uint32_t>(KEY_F(23)), 0},
      {K, static_cast<uint32_t>(KEY_F(25)), 0x5E00}, {K, static_cast<uint32_t>(KEY_F(49)), 0x6800},
      {K, KEY_HOME, 0x4700},   {K, KEY_UP, 0x4800},   {K, KEY_PPAGE, 0x4900},
      {K, KEY_LEFT, 0x4B00},   {K, KEY_RIGHT, 0x4D00}, {K, KEY_END, 0x4F00},
      {K, KEY_DOWN, 0x5000},   {K, KEY_NPAGE, 0x5100}, {K, KEY_IC, 0x5200},
      {K, KEY_DC, 0x5300},     {K, KEY_BTAB, 0x0F00}, {K, KEY_FIND, 0x4700},
      {K, KEY_SELECT, 0x4F00}, {K, KEY_A1, 0x4700},   {K, KEY_C3, 0x5100},
      {K, KEY_RESIZE, 0},      {K, KEY_MOUSE, 0},     {K, KEY_B2, 0},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(decode_key(c.kind, c.value), c.word)
        << (c.kind == C ? "char " : "key code ") << std::hex << c.value;
}

std::vector<RawInput> chars(const std::string& s) {
  std::vector<RawInput> out;
  for (unsigned char ch : s) out.push_back({C, ch});
  return out;
}

struct BatchCase {
  const char* bytes;
  std::vector<uint16_t> words;
};

TEST(DecodeBatch, SequencesTheTerminalDescriptionMissed) {
  const BatchCase cases[] = {
      {"\x1b[1~", {0x4700}},
      {"\x1b[4~", {0x4F00}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"\x1bOP\x1b[21~", {0x3B00, 0x4400}},
      {"\x1b[[A", {0x3B00}},  // the Linux console's F1
      {"\x1b", {0x011B}},
      {"\x1bx", {0x011B, 0x2D78}},              // Escape, then x: both kept
      {"\x1b[9~", {0x011B, 0x1A5B, 0x0A39, 0x297E}},  // unknown: every byte a key
      {"\x1b[", {0x011B, 0x1A5B}},              // cut short
      {"ab\x1b\x1b[6~c", {0x1E61, 0x3062, 0x011B, 0x5100, 0x2E63}},
  };
  for (const BatchCase& c : cases) EXPECT_EQ(decode_batch(chars(c.bytes)), c.words) << c.bytes + 1;
}

TEST(DecodeBatch, KeepsOrderAndDropsKeysWithoutWord) {
  std::vector<RawInput> in = {{C, 'a'}, {K, static_cast<uint32_t>(KEY_F(12))}, {K, KEY_RESIZE},
                              {K, static_cast<uint32_t>(KEY_F(1))}, {C, 0x1B}, {C, 'x'}};
  EXPECT_EQ(decode_batch(in), (std::vector<uint16_t>{0x1E61, 0x3B00, 0x011B, 0x2D78}));
}

}  // namespace
