// Line by line through the small text files of our own, written with
// either line end.
#pragma once
#include <string_view>

namespace zeb::material {

// Takes the next line off `text`: up to its line feed, a carriage return
// before it dropped. False when no whole line is left.
inline bool next_line(std::string_view& text, std::string_view& line) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;
  line = text.substr(0, end);
  text.remove_prefix(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

}  // namespace zeb::material
