// What curses hands the terminal console in (keys) as PC key words. Kept
// free of curses calls so that tests run without a terminal.
#pragma once
#include <cstddef>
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

// Turns what a terminal sends into key words. Every complete sequence is
// read as one: CSI with its parameters and final byte, SS3, Alt as ESC and
// a key, the "modify other keys" forms; one with no PC key is dropped whole,
// so that no part of it acts as a key. ESC is the Escape key only when it
// comes alone (last in the read, or before another ESC). Bracketed paste is
// dropped up to its end, across reads. Shared by the terminal console
// (after curses) and the reading console (on raw bytes).
class KeyDecoder {
 public:
  std::vector<uint16_t> feed(const std::vector<RawInput>& batch);

 private:
  std::size_t escape(const std::vector<RawInput>& b, std::size_t i, uint16_t* word);
  bool pasting_ = false;
};

// One batch through a fresh decoder.
std::vector<uint16_t> decode_batch(const std::vector<RawInput>& batch);

}  // namespace zeb::pc::term
