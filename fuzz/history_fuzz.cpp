// The history reader on any bytes: every line it keeps writes back to the
// very same line and reads again to the same attempt, and a damaged line
// never costs the intact lines after it.
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "material/history.h"

namespace m = zeb::material;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::fuzz::boot_once();
  zeb::fuzz::write_file(m::kHistoryFileName, data, size);
  const std::vector<m::Attempt> read = m::read_history();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (read.size() != m::parse_history(text).size() && size <= m::kHistoryLimit) __builtin_trap();
  std::string again;
  for (const m::Attempt& a : read) {
    if (a.name.size() > 23 || a.correct > a.asked || a.asked > 40) __builtin_trap();
    const std::string line = m::format_attempt(a);
    if (line.size() > m::kHistoryLineLimit + 1) __builtin_trap();
    m::Attempt back;
    if (!m::parse_attempt(line, back) || m::format_attempt(back) != line) __builtin_trap();
    again += line;
  }
  // The kept lines with a damaged one between each: all of them still read.
  std::string spoiled;
  for (std::size_t i = 0; i < read.size(); ++i) spoiled += m::format_attempt(read[i]) + "H1 x\n";
  if (m::parse_history(spoiled).size() != read.size()) __builtin_trap();
  if (m::parse_history(again).size() != read.size()) __builtin_trap();
  return 0;
}
