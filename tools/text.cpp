#include "tools/text.h"

#include <cstdio>

#include "platform/cp437.h"

namespace zeb::course {
namespace {

// Decodes the next UTF-8 sequence; returns U+FFFD for malformed input so the
// caller reports it as an unmappable character.
char32_t next_code_point(const std::string& s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  return cp;
}

}  // namespace

std::optional<std::string> to_cp437(const std::string& utf8, bool degree_markup,
                                    std::string& error) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = next_code_point(utf8, i);
    if (cp == U'~') {
      error = "\"~\" is window markup; write the degree sign instead";
      return std::nullopt;
    }
    if (cp == U'\u00B0' && degree_markup) {
      out += "~1";
      continue;
    }
    if (cp < 0x20 || cp == 0x7F) {
      error = "control character in the text";
      return std::nullopt;
    }
    const int code = cp437::from_unicode(cp);
    if (code < 0) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "character U+%04lX has no CP437 code",
                    static_cast<unsigned long>(cp));
      error = buf;
      return std::nullopt;
    }
    out += static_cast<char>(code);
  }
  return out;
}

int visible_width(const std::string& line, bool degree_markup) {
  int width = 0;
  for (const char ch : line) {
    if (ch == '{' || ch == '}' || ch == '@') continue;
    if (ch == '~' && degree_markup) continue;
    if (ch == '\n' || ch == '\r') continue;
    ++width;
  }
  return width;
}

std::optional<std::vector<std::string>> wrap(const std::string& paragraph,
                                             const std::string& first_prefix,
                                             const std::string& indent,
                                             int width, int max_bytes,
                                             bool degree_markup,
                                             std::string& error) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : paragraph) {
    if (ch == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += ch;
  }
  if (!word.empty()) words.push_back(word);

  std::vector<std::string> lines;
  std::string line = first_prefix;
  bool line_has_word = false;
  const auto fits = [&](const std::string& candidate) {
    return visible_width(candidate, degree_markup) <= width &&
           static_cast<int>(candidate.size()) <= max_bytes;
  };
  for (const std::string& w : words) {
    const std::string candidate = line_has_word ? line + " " + w : line + w;
    if (fits(candidate)) {
      line = candidate;
      line_has_word = true;
      continue;
    }
    if (!line_has_word) {
      error = "the word \"" + w + "\" does not fit on a line";
      return std::nullopt;
    }
    lines.push_back(line);
    line = indent + w;
    if (!fits(line)) {
      error = "the word \"" + w + "\" does not fit on a line";
      return std::nullopt;
    }
  }
  lines.push_back(line);
  return lines;
}

}  // namespace zeb::course
