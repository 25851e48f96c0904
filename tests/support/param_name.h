// Names for the cases of parameterized tests: GoogleTest takes only letters,
// digits and underscores, and prints a case it cannot show as a byte dump.
#pragma once
#include <cctype>
#include <string>

namespace zeb::testing {

// "question line too long" -> "question_line_too_long".
inline std::string test_name(const std::string& words) {
  std::string out;
  for (char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
    } else if (!out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "empty" : out;
}

}  // namespace zeb::testing
