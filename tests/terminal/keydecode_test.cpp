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
      {"\x1b[1;2P\x1b[15;5~", {0x5400, 0x6200}},  // Shift+F1, Ctrl+F5
      {"\x1bOM\x1bOp", {0x1C0D, 0x0B30}},          // keypad Enter and 0
      {"\x1b", {0x011B}},
      {"\x1b[Z", {0x0F00}},            // Shift+Tab, as curses gives it
      {"a\x1b[1;5", {0x1E61}},         // cut short: dropped as far as it went
      {"ab\x1b\x1b[6~c", {0x1E61, 0x3062, 0x011B, 0x5100, 0x2E63}},
  };
  for (const BatchCase& c : cases) EXPECT_EQ(decode_batch(chars(c.bytes)), c.words) << c.bytes + 1;
}

// Alt in each of the forms terminals send it: ESC and the key, and the
// "modify other keys" reports.
TEST(DecodeBatch, AltForms) {
  const BatchCase cases[] = {
      {"\x1bh", {0x2300}},           {"\x1bH", {0x2300}},
      {"\x1b" "1", {0x7800}},        {"\x1b[27;3;115~", {0x1F00}},
      {"\x1b[112;3u", {0x1900}},     {"\x1b[27;1;97~", {0x1E61}},
      {"\x1b[27;5;99~", {0x2E03}},   {"\x1b[27;7;99~", {}},  // Ctrl+Alt: no word
      {"\x1b.", {}},                 {"\x1b\r", {}},
  };
  for (const BatchCase& c : cases) EXPECT_EQ(decode_batch(chars(c.bytes)), c.words) << c.bytes + 1;
}

// Complete sequences the suite has no key for go whole: no Escape and no
// stray characters from their tails, and the key after them is kept.
TEST(DecodeBatch, UnusedSequencesAreDroppedWhole) {
  const char* const sequences[] = {
      "\x1b[23~",        "\x1b[24~",          // F11, F12
      "\x1b[24;2~",      "\x1b[1;5D",         // Shift+F12, Ctrl+Left
      "\x1b[1;2A",       "\x1b[2;5~",         // Shift+Up, Ctrl+Insert
      "\x1b[2;3~",       "\x1b[1;6C",         // Alt+Insert, Ctrl+Shift+Right
      "\x1b[M !!",       "\x1b[<0;10;5M",     // mouse reports, X10 and SGR
      "\x1b[<0;10;5m",   "\x1b[I",            // release, focus in
      "\x1b[12;40R",     "\x1b[?1;2c",        // cursor and device reports
      "\x1b[9~",         "\x1bO5A",           // unknown, SS3 with modifier
      "\x1b[200~paste\x1b[201~",              // bracketed paste
  };
  for (const char* seq : sequences)
    EXPECT_EQ(decode_batch(chars(std::string("a") + seq + "b")), (std::vector<uint16_t>{0x1E61, 0x3062}))
        << seq + 1;
}

TEST(KeyDecoder, PasteSpanningReadsIsDroppedToItsEnd) {
  KeyDecoder d;
  EXPECT_EQ(d.feed(chars("a\x1b[200~qq")), (std::vector<uint16_t>{0x1E61}));
  EXPECT_EQ(d.feed(chars("\x1b[A yes\x1b[201~b")), (std::vector<uint16_t>{0x3062}));
  EXPECT_EQ(d.feed(chars("q")), (std::vector<uint16_t>{0x1071}));
}

TEST(DecodeBatch, KeepsOrderAndDropsKeysWithoutWord) {
  std::vector<RawInput> in = {{C, 'a'}, {K, static_cast<uint32_t>(KEY_F(12))}, {K, KEY_RESIZE},
                              {K, static_cast<uint32_t>(KEY_F(1))}, {C, 0x1B}, {K, KEY_UP}, {C, 'x'}};
  EXPECT_EQ(decode_batch(in), (std::vector<uint16_t>{0x1E61, 0x3B00, 0x011B, 0x4800, 0x2D78}));
}

}  // namespace
