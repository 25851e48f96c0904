#include "console/keydecode.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/cp437.h"
#include "platform/pc.h"

namespace zeb::pc::term {
namespace {

struct KeyCodeEntry {
  int code;
  uint16_t word;
};

// Curses key codes with a PC key. Keypad keys in application mode (A1...C3)
// are the keys printed on the keypad; a VT220-style editing pad reports
// Home and End as Find and Select.
constexpr KeyCodeEntry kKeyCodes[] = {
    {KEY_HOME, key::kHome},   {KEY_UP, key::kUp},         {KEY_PPAGE, key::kPgUp},
    {KEY_LEFT, key::kLeft},   {KEY_RIGHT, key::kRight},   {KEY_END, key::kEnd},
    {KEY_DOWN, key::kDown},   {KEY_NPAGE, key::kPgDn},    {KEY_IC, key::kInsert},
    {KEY_DC, key::kDelete},   {KEY_BACKSPACE, key::kBackspace},
    {KEY_ENTER, key::kEnter}, {KEY_BTAB, 0x0F00},         {KEY_A1, key::kHome},
    {KEY_A3, key::kPgUp},     {KEY_C1, key::kEnd},        {KEY_C3, key::kPgDn},
    {KEY_FIND, key::kHome},   {KEY_SELECT, key::kEnd},
};

// Function keys by curses number. Terminals of the xterm family number
// Shift+F1 as F13, Ctrl+F1 as F25 and Alt+F1 as F49; the PC has words for
// those. F11 and F12 are discarded by the BIOS read used here.
struct FunctionRange {
  int first;      // curses function key number of F1 in this group
  uint16_t scan;  // PC scan code of F1 in this group
};
constexpr FunctionRange kFunctionRanges[] = {{1, 0x3B}, {13, 0x54}, {25, 0x5E}, {49, 0x68}};

uint16_t decode_char(uint32_t ch) {
  switch (ch) {
    case 0x0A:
    case 0x0D: return key::kEnter;  // Enter is ^M after nonl(), ^J before
    case 0x08:
    case 0x7F: return key::kBackspace;  // terminals send either for Backspace
    case 0x1B: return key::kEscape;
    case 0x09: return key::kTab;
    case 0x20: return key::kSpace;
  }
  if (ch == 0) return 0x0300;  // Ctrl+@ (Ctrl+2) is a PC key word too
  if (ch < 0x80) return key::from_ascii(static_cast<unsigned char>(ch));
  // A character of the PC's own set (é, ü, ...) arrives as Alt+keypad
  // input does: scan code 0, its CP437 code.
  int code = cp437::from_unicode(static_cast<char32_t>(ch));
  if (code >= 0x80 && code <= 0xFE) return static_cast<uint16_t>(code);
  return 0;
}

uint16_t decode_key_code(uint32_t code) {
  for (const KeyCodeEntry& e : kKeyCodes)
    if (static_cast<uint32_t>(e.code) == code) return e.word;
  if (code >= static_cast<uint32_t>(KEY_F0) && code <= static_cast<uint32_t>(KEY_F(63))) {
    int n = static_cast<int>(code) - KEY_F0;
    for (const FunctionRange& r : kFunctionRanges)
      if (n >= r.first && n < r.first + 10) return static_cast<uint16_t>((r.scan + n - r.first) << 8);
  }
  return 0;
}

// Sequences that terminals send for PC keys, tried when an Escape arrives
// with more characters in the same read. Only the unmodified forms: the
// modified ones have no word under the BIOS read used here.
struct Sequence {
  const char* tail;  // what follows ESC
  uint16_t word;
};
constexpr Sequence kSequences[] = {
    {"[A", key::kUp},     {"[B", key::kDown},   {"[C", key::kRight},  {"[D", key::kLeft},
    {"[H", key::kHome},   {"[F", key::kEnd},    {"OA", key::kUp},     {"OB", key::kDown},
    {"OC", key::kRight},  {"OD", key::kLeft},   {"OH", key::kHome},   {"OF", key::kEnd},
    {"OP", key::kF1},     {"OQ", key::kF2},     {"OR", key::kF3},     {"OS", key::kF4},
    {"[1~", key::kHome},  {"[2~", key::kInsert}, {"[3~", key::kDelete}, {"[4~", key::kEnd},
    {"[5~", key::kPgUp},  {"[6~", key::kPgDn},  {"[7~", key::kHome},  {"[8~", key::kEnd},
    {"[11~", key::kF1},   {"[12~", key::kF2},   {"[13~", key::kF3},   {"[14~", key::kF4},
    {"[15~", key::kF5},   {"[17~", key::kF6},   {"[18~", key::kF7},   {"[19~", key::kF8},
    {"[20~", key::kF9},   {"[21~", key::kF10},  {"[[A", key::kF1},    {"[[B", key::kF2},
    {"[[C", key::kF3},    {"[[D", key::kF4},    {"[[E", key::kF5},
};

// Length of the sequence tail matched at batch[i + 1...], 0 when none.
std::size_t match_sequence(const std::vector<RawInput>& batch, std::size_t i, uint16_t* word) {
  for (const Sequence& s : kSequences) {
    std::size_t n = 0;
    while (s.tail[n] != 0) {
      std::size_t at = i + 1 + n;
      if (at >= batch.size() || batch[at].kind != InputKind::kChar ||
          batch[at].value != static_cast<unsigned char>(s.tail[n]))
        break;
      ++n;
    }
    if (s.tail[n] == 0) {
      *word = s.word;
      return n;
    }
  }
  return 0;
}

}  // namespace

uint16_t decode_key(InputKind kind, uint32_t value) {
  if (kind == InputKind::kChar) return decode_char(value);
  return decode_key_code(value);
}

std::vector<uint16_t> decode_batch(const std::vector<RawInput>& batch) {
  std::vector<uint16_t> words;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const RawInput& in = batch[i];
    if (in.kind == InputKind::kChar && in.value == 0x1B) {
      uint16_t word = 0;
      std::size_t used = match_sequence(batch, i, &word);
      if (used > 0) {
        words.push_back(word);
        i += used;
        continue;
      }
    }
    uint16_t word = decode_key(in.kind, in.value);
    if (word != 0) words.push_back(word);
  }
  return words;
}

}  // namespace zeb::pc::term
