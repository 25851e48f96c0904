#include "menu/course_card.h"

#include <cstdio>

#include "platform/dosfile.h"

namespace zeb::menu {
namespace {

std::string printable(std::string_view line, std::size_t limit) {
  std::string out;
  for (const char ch : line) {
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) continue;
    if (out.size() == limit) break;
    out += ch;
  }
  return out;
}

}  // namespace

TestCard parse_test_card(std::string_view bytes) {
  TestCard card;
  card.present = true;
  std::size_t at = 0;
  for (int n = 0; n < 10 && at <= bytes.size(); ++n) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    if (n == 0) {
      card.name = printable(line, kMaxTestName);
    } else {
      card.title[static_cast<std::size_t>(n - 1)] = printable(line, kMaxTitleLine);
    }
  }
  return card;
}

const TestCard& test_card() {
  static const TestCard card = [] {
    // A FIFO or a device in its place is no card: the menu goes on with
    // the first test's title rather than wait on it.
    std::FILE* f = pc::open_regular_file(kTestCardFile);
    if (f == nullptr) return TestCard{};
    std::string bytes;
    char buffer[512];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < 4096) {
      bytes.append(buffer, got);
    }
    std::fclose(f);
    return parse_test_card(bytes);
  }();
  return card;
}

const char* menu_title() {
  static const std::string title = [] {
    const TestCard& card = test_card();
    const std::string name = card.present && !card.name.empty() ? card.name : "TEST #1";
    return " ZEB SCIENCE MENU : " + name + " ";
  }();
  return title.c_str();
}

}  // namespace zeb::menu
