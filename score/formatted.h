// printf-style text for the score screens and the report, cut at 255
// characters.
#pragma once
#include <string>

namespace zeb::score {

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zeb::score
