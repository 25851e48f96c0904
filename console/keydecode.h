// What curses hands the terminal console in (keys) as PC key words. Kept
// free of curses calls so that tests run without a terminal.
#pragma once
#include <cstdint>
#include <vector>

namespace zeb::pc::term {

// What one get_wch call returned: a character (OK) or a key code
// (KEY_CODE_YES).
enum class InputKind : uint8_t { kChar, kKeyCode };

struct RawInput {
  InputKind kind;
  uint32_t value;
};

// The PC key word for one curses input, or 0 when the PC has no such key.
uint16_t decode_key(InputKind kind, uint32_t value);

// Decodes a batch read in one go. Besides decode_key, it recognises the
// common cursor and function key sequences that reach the program as plain
// characters when the terminal description does not list them (ESC [ 1 ~
// and the like). An Escape not followed by a complete sequence stays an
// Escape, and the characters after it stay keys of their own.
std::vector<uint16_t> decode_batch(const std::vector<RawInput>& batch);

}  // namespace zeb::pc::term
