// The test a course directory serves: zebtest.dat, a file of our own beside
// the course files. Line 1 is the test's name for the menu's title
// ("TEST #2"), lines 2-10 the nine title lines. A directory without it is
// the first test, with the built-in name and title.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace zeb::menu {

inline constexpr char kTestCardFile[] = "zebtest.dat";
inline constexpr std::size_t kMaxTestName = 12;
inline constexpr std::size_t kMaxTitleLine = 64;

struct TestCard {
  bool present = false;
  std::string name;                   // printable, at most 12 characters
  std::array<std::string, 9> title;   // printable, each cut to its place
};

// Reads the bytes of a test card; control characters are dropped and long
// lines cut, so whatever the file holds can go straight to the screen.
TestCard parse_test_card(std::string_view bytes);

// The card of the current directory, read once.
const TestCard& test_card();

// " ZEB SCIENCE MENU : TEST #1 " or the card's name in its place.
const char* menu_title();

}  // namespace zeb::menu
