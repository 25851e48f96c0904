// The terminal key decoder on any batch of curses input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/keydecode.h"

using zeb::pc::term::InputKind;
using zeb::pc::term::RawInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<RawInput> batch;
  for (size_t i = 0; i + 2 < size; i += 3) {
    InputKind kind = data[i] & 1 ? InputKind::kKeyCode : InputKind::kChar;
    uint32_t value = static_cast<uint32_t>(data[i + 1] | (data[i + 2] << 8));
    if (kind == InputKind::kChar && (data[i] & 2)) value &= 0x7F;  // mostly plain characters
    batch.push_back({kind, value});
  }
  std::vector<uint16_t> keys = zeb::pc::term::decode_batch(batch);
  // A sequence never produces more keys than it has inputs.
  if (keys.size() > batch.size()) __builtin_trap();
  for (uint16_t k : keys)
    if (k == 0) __builtin_trap();  // dropped keys are left out, never passed on as 0
  return 0;
}
