#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "menu/menu.h"
#include "menu/course_card.h"
#include "menu/title_text.h"
#include "platform/dosfile.h"
#include "platform/pc.h"

namespace zeb::menu {
namespace {

using namespace zeb::screen;

constexpr char kStartPrompt[] = " <SPACE BAR> START           \n";
constexpr int kTitleLines = 9;

struct TitlePlace {
  int row, col, attr;
};
// Window rows and columns of the nine lines, in their order.
constexpr TitlePlace kTitlePlaces[kTitleLines] = {
    {5, 36, pc::attr::kLightGreen}, {7, 29, pc::attr::kNormal},  {9, 16, pc::attr::kNormal},
    {11, 29, pc::attr::kLightGreen}, {13, 27, pc::attr::kCyan}, {15, 13, pc::attr::kCyan},
    {16, 13, pc::attr::kCyan},      {18, 13, pc::attr::kCyan},   {19, 13, pc::attr::kCyan},
};

// The course's title text, one line each; missing lines are empty.
const std::array<std::string, kTitleLines>& title_lines() {
  static const std::array<std::string, kTitleLines> lines = [] {
    std::array<std::string, kTitleLines> out;
    std::string text = kTitleText;
    std::size_t at = 0;
    for (std::string& line : out) {
      if (at >= text.size()) break;
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      at = end + 1;
    }
    return out;
  }();
  return lines;
}

}  // namespace

const char* title_line(int index) {
  // A course directory of another test names it in its own title lines.
  // Each line is cut where the window's interior ends (column 76).
  const TestCard& card = test_card();
  if (card.present) {
    static const std::array<std::string, kTitleLines> cut = [&card] {
      std::array<std::string, kTitleLines> out;
      for (int k = 0; k < kTitleLines; ++k) {
        out[static_cast<std::size_t>(k)] = card.title[static_cast<std::size_t>(k)].substr(
            0, static_cast<std::size_t>(77 - kTitlePlaces[k].col));
      }
      return out;
    }();
    return cut[static_cast<std::size_t>(index)].c_str();
  }
  return title_lines()[static_cast<std::size_t>(index)].c_str();
}

void load_logo() {
  // Opened while still in text mode, so a missing file is reported there.
  std::FILE* file = pc::open_regular_file("zeblogo.pic");
  if (file == nullptr) fatal_error(kMsgCantOpen, "DISPLAY");
  set_bios_video_mode(4);
  uint8_t* video = pc::memory(pc::kSegmentColour);
  bool ended = false;
  for (std::size_t i = 0; i < pc::kVideoBytes; ++i) {
    int byte = ended ? EOF : std::fgetc(file);
    if (byte == EOF) ended = true;
    video[i] = ended ? 0xFF : static_cast<uint8_t>(byte);
  }
  std::fclose(file);
  // The newline at the bottom row scrolls the picture up one text row.
  set_cursor(24, 0);
  pc::teletype('\n');
}

// A setting for the tests that drive the menu through a real terminal but
// are not about the logo: the picture is drawn as always, without the wait.
namespace {
constexpr char kSkipLogoWaitVariable[] = "ZEB_TEST_SKIP_LOGO_WAIT";

bool skip_logo_wait() {
  const char* value = std::getenv(kSkipLogoWaitVariable);
  return value != nullptr && std::strcmp(value, "1") == 0;
}
}  // namespace

void DISPLAY() {
  load_logo();
  // Whole seconds: waiting for t0 + 6 shows the picture five to six
  // seconds. Keys typed meanwhile stay queued for the title screen.
  uint32_t t0 = pc::clock_seconds();
  if (!skip_logo_wait()) pc::sleep_until(t0 + 6);
  pc::graphics_set_default_mode();
}

void wait_for_start(int row) {
  WINDOW_XY(kMenuWindow, row + 1, 0);
  WINDOW_PUTS(kMenuWindow, kStartPrompt, pc::attr::kNormal);
  for (;;) {
    int ch = WINDOW_GETCHE(kMenuWindow) & 0xFF;
    if (ch == pc::key::ascii(pc::key::kEscape)) pc::exit_program(-88);
    if (ch == pc::key::ascii(pc::key::kSpace)) return;
  }
}

void show_title_screen() {
  clear_screen();
  set_cursor(0, 0);
  MAKE_WINDOW(kMenuWindow, "", 0, 0, 24, 78, 0);
  show_window(kMenuWindow);
  clear_window(kMenuWindow);
  for (int i = 0; i < kTitleLines; ++i) {
    const TitlePlace& p = kTitlePlaces[i];
    WINDOW_XY(kMenuWindow, p.row, p.col);
    WINDOW_PUTS(kMenuWindow, title_line(i), p.attr);
  }
  wait_for_start(21);
  hide_window(kMenuWindow, 1);
}

}  // namespace zeb::menu
