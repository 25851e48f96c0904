// Text handling shared by the course tools: UTF-8 source to CP437 bytes,
// the width a line takes on screen once the window markup is consumed, and
// word wrapping to a window's width.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zeb::course {

// Converts one UTF-8 source line to CP437. A degree sign becomes the "~1"
// markup when degree_markup is set (the question programs' windows turn it
// into the PC's degree glyph). Returns nothing and sets error when a
// character has no CP437 code or the source uses "~" itself.
std::optional<std::string> to_cp437(const std::string& utf8, bool degree_markup,
                                    std::string& error);

// Cells a CP437 line takes in a window: "{", "}" and "@" take none, and with
// degree_markup "~" takes none either (the "1" after it shows as the sign).
int visible_width(const std::string& line, bool degree_markup);

// Greedy word wrap of one paragraph: the first line starts with first_prefix,
// later ones with indent; no line is wider than width cells or longer than
// max_bytes bytes. A word that cannot fit on a line of its own is an error.
std::optional<std::vector<std::string>> wrap(const std::string& paragraph,
                                             const std::string& first_prefix,
                                             const std::string& indent,
                                             int width, int max_bytes,
                                             bool degree_markup,
                                             std::string& error);

}  // namespace zeb::course
