#include "console/keydecode.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <algorithm>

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

// The PC word for Alt and a character key: letters by their scan code, the
// top-row digits, '-' and '=' by the words the PC gives them. Other
// characters have none.
uint16_t alt_word(uint32_t ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
    return static_cast<uint16_t>(key::from_ascii(static_cast<unsigned char>(ch | 0x20)) & 0xFF00);
  if (ch >= '1' && ch <= '9') return static_cast<uint16_t>((0x78 + ch - '1') << 8);
  if (ch == '0') return 0x8100;
  if (ch == '-') return 0x8200;
  if (ch == '=') return 0x8300;
  return 0;
}

// The xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4); 1 when absent.
enum Mod : int { kShift = 1, kAlt = 2, kCtrl = 4 };

// A character key reported with modifiers (the "modify other keys" forms
// CSI 27;m;c ~ and CSI c;m u).
uint16_t other_key(uint32_t ch, int mods) {
  mods &= ~kShift;  // the character already is the shifted one
  if (mods == 0) return decode_char(ch);
  if (mods == kAlt) return alt_word(ch);
  if (mods == kCtrl && ((ch | 0x20) >= 'a' && (ch | 0x20) <= 'z'))
    return key::from_ascii(static_cast<unsigned char>(ch & 0x1F));
  return 0;
}

// F1...F10 under a modifier: the PC has words for Shift, Ctrl and Alt alone.
uint16_t function_key(int n, int mods) {
  if (n < 1 || n > 10) return 0;
  uint16_t scan = mods == 0 ? 0x3B : mods == kShift ? 0x54 : mods == kCtrl ? 0x5E : mods == kAlt ? 0x68 : 0;
  return scan == 0 ? 0 : static_cast<uint16_t>((scan + n - 1) << 8);
}

// Cursor and editing keys: only unmodified ones have a word under the BIOS
// read the programs use.
uint16_t cursor_key(char final, int mods) {
  if (mods != 0) return 0;
  switch (final) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return key::kRight;
    case 'D': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
  }
  return 0;
}

// CSI n ~ keys (VT220 editing pad and function keys).
uint16_t tilde_key(int n, int mods) {
  static constexpr int kFunction[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};
  for (int f = 0; f < 10; ++f)
    if (kFunction[f] == n) return function_key(f + 1, mods);
  if (mods != 0) return 0;
  switch (n) {
    case 1:
    case 7: return key::kHome;
    case 2: return key::kInsert;
    case 3: return key::kDelete;
    case 4:
    case 8: return key::kEnd;
    case 5: return key::kPgUp;
    case 6: return key::kPgDn;
  }
  return 0;
}

bool is_char(const RawInput& in, uint32_t ch) { return in.kind == InputKind::kChar && in.value == ch; }

// Numeric parameters of a CSI; a missing one is 0.
std::vector<int> parameters(const std::vector<RawInput>& b, std::size_t from, std::size_t to, bool* plain) {
  std::vector<int> out(1, 0);
  *plain = true;
  for (std::size_t k = from; k < to; ++k) {
    uint32_t c = b[k].value;
    if (c >= '0' && c <= '9') {
      out.back() = std::min(out.back() * 10 + static_cast<int>(c - '0'), 1 << 20);
    } else if (c == ';') {
      out.push_back(0);
    } else {
      *plain = false;  // private markers (<, ?, >) and intermediates
    }
  }
  return out;
}

int modifiers(const std::vector<int>& p, std::size_t at) {
  return at < p.size() && p[at] > 1 ? p[at] - 1 : 0;
}

// The word of a complete CSI; 0 for the many the suite has no use for
// (modified cursor keys, F11 and F12, mouse and focus reports, replies).
uint16_t csi_word(const std::vector<RawInput>& b, std::size_t from, std::size_t to, uint32_t final) {
  bool plain = true;
  std::vector<int> p = parameters(b, from, to, &plain);
  if (!plain) return 0;
  int mods = modifiers(p, 1);
  switch (final) {
    case '~':
      if (p[0] == 27 && p.size() >= 3) return other_key(static_cast<uint32_t>(p[2]), modifiers(p, 1));
      return tilde_key(p[0], mods);
    case 'u': return other_key(static_cast<uint32_t>(p[0]), mods);
    case 'Z': return mods == 0 ? static_cast<uint16_t>(0x0F00) : static_cast<uint16_t>(0);  // Shift+Tab
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return function_key(static_cast<int>(final - 'P') + 1, mods);
  }
  return cursor_key(static_cast<char>(final), mods);
}

// SS3 keys: cursor keys and F1-F4 in application mode, and the keypad.
uint16_t ss3_word(uint32_t final, int mods) {
  if (final >= 'P' && final <= 'S') return function_key(static_cast<int>(final - 'P') + 1, mods);
  if (mods != 0) return 0;
  if (final == 'M') return key::kEnter;
  if (final >= 'j' && final <= 'y') return decode_char("*+,-./0123456789"[final - 'j']);
  if (final == 'X') return decode_char('=');
  return cursor_key(static_cast<char>(final), 0);
}

}  // namespace

uint16_t decode_key(InputKind kind, uint32_t value) {
  if (kind == InputKind::kChar) return decode_char(value);
  return decode_key_code(value);
}

// Reads one complete sequence that starts with the ESC at b[i]; returns the
// index after it and sets *word (0 when the sequence has no key).
std::size_t KeyDecoder::escape(const std::vector<RawInput>& b, std::size_t i, uint16_t* word) {
  std::size_t n = b.size();
  *word = 0;
  // ESC alone (or before another ESC, or before a curses key code) is
  // the Escape key.
  if (i + 1 >= n || b[i + 1].kind != InputKind::kChar || b[i + 1].value == 0x1B) {
    *word = key::kEscape;
    return i + 1;
  }
  uint32_t next = b[i + 1].value;
  if (next == '[') {
    // The Linux console's F1-F5: ESC [ [ A...E.
    if (i + 2 < n && is_char(b[i + 2], '[')) {
      if (i + 3 < n && b[i + 3].value >= 'A' && b[i + 3].value <= 'E') {
        *word = static_cast<uint16_t>((0x3B + b[i + 3].value - 'A') << 8);
        return i + 4;
      }
      return std::min(n, i + 4);
    }
    // X10 mouse report: ESC [ M and three raw bytes.
    if (i + 2 < n && is_char(b[i + 2], 'M')) return std::min(n, i + 6);
    std::size_t k = i + 2;
    while (k < n && b[k].kind == InputKind::kChar && b[k].value >= 0x20 && b[k].value <= 0x3F) ++k;
    // Cut short or broken by a control character: dropped as far as it went.
    if (k >= n || b[k].kind != InputKind::kChar || b[k].value < 0x40 || b[k].value > 0x7E) return k;
    uint32_t final = b[k].value;
    bool plain = true;
    std::vector<int> p = parameters(b, i + 2, k, &plain);
    if (final == '~' && plain && p[0] == 200) {
      pasting_ = true;
      return k + 1;
    }
    *word = csi_word(b, i + 2, k, final);
    return k + 1;
  }
  if (next == 'O' && i + 2 < n) {
    std::size_t k = i + 2;
    int mods = 0;
    while (k < n && b[k].kind == InputKind::kChar && b[k].value >= '0' && b[k].value <= '9') {
      mods = std::min(mods * 10 + static_cast<int>(b[k].value - '0'), 100);
      ++k;
    }
    if (k >= n || b[k].kind != InputKind::kChar) return k;
    *word = ss3_word(b[k].value, mods > 1 ? mods - 1 : 0);
    return k + 1;
  }
  // Alt and a key, as terminals send it with the meta key as ESC prefix.
  *word = alt_word(next);
  return i + 2;
}

std::vector<uint16_t> KeyDecoder::feed(const std::vector<RawInput>& b) {
  std::vector<uint16_t> words;
  for (std::size_t i = 0; i < b.size();) {
    if (pasting_) {
      // Pasted text is not typing: everything up to the paste's end goes.
      if (is_char(b[i], 0x1B) && i + 5 < b.size() && is_char(b[i + 1], '[') && is_char(b[i + 2], '2') &&
          is_char(b[i + 3], '0') && is_char(b[i + 4], '1') && is_char(b[i + 5], '~')) {
        pasting_ = false;
        i += 6;
      } else {
        ++i;
      }
      continue;
    }
    const RawInput& in = b[i];
    if (is_char(in, 0x1B)) {
      uint16_t word = 0;
      i = escape(b, i, &word);
      if (word != 0) words.push_back(word);
      continue;
    }
    // Curses took the mouse report's introducer; its SGR tail follows as
    // characters and is no typing either.
    if (in.kind == InputKind::kKeyCode && in.value == static_cast<uint32_t>(KEY_MOUSE)) {
      std::size_t k = i + 1;
      while (k < b.size() && b[k].kind == InputKind::kChar &&
             ((b[k].value >= '0' && b[k].value <= '9') || b[k].value == ';' || b[k].value == '<'))
        ++k;
      if (k > i + 1 && k < b.size() && (is_char(b[k], 'M') || is_char(b[k], 'm'))) ++k;
      i = k;
      continue;
    }
    uint16_t word = decode_key(in.kind, in.value);
    if (word != 0) words.push_back(word);
    ++i;
  }
  return words;
}

std::vector<uint16_t> decode_batch(const std::vector<RawInput>& batch) {
  KeyDecoder decoder;
  return decoder.feed(batch);
}


}  // namespace zeb::pc::term
