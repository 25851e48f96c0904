// The logo picture: its bytes in graphics memory, the one-row scroll, the
// fill after a short file, and the wait on the clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "menu/menu.h"
#include "platform/pc.h"

namespace {

namespace pc = zeb::pc;

// Pixel colour of the test image: it changes along both axes.
int image_pixel(int x, int y) { return (x / 4 + y) % 4; }

std::string image_bytes(std::size_t length) {
  std::string out(length, '\0');
  for (int y = 0; y < 200; ++y) {
    std::size_t base = (y % 2 ? 8192u : 0u) + static_cast<std::size_t>(y / 2) * 80;
    for (int x = 0; x < 320; ++x) {
      std::size_t at = base + static_cast<std::size_t>(x / 4);
      if (at >= length) continue;
      int shift = 6 - 2 * (x % 4);
      out[at] = static_cast<char>(out[at] | (image_pixel(x, y) << shift));
    }
  }
  return out;
}

class Logo : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zeb-logo-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    setenv("ZEB_CONSOLE", "script", 1);
    setenv("ZEB_DUMP", "/dev/null", 1);
    setenv("ZEB_GRAPHICS", "1", 1);
    zeb::screen::StartupOptions options;
    options.program_name = "zeb_menu";
    options.probe_graphics = true;
    zeb::screen::start_up(options);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  void write_logo(const std::string& bytes) {
    std::ofstream("zeblogo.pic", std::ios::binary) << bytes;
  }

  std::filesystem::path dir_, old_;
};

TEST_F(Logo, PictureStandsOneTextRowHigher) {
  write_logo(image_bytes(16384));
  zeb::menu::load_logo();
  ASSERT_EQ(pc::get_mode(), 4);
  int wrong = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 320; ++x) wrong += pc::pixel(x, y) != image_pixel(x, y + 8);
  EXPECT_EQ(wrong, 0);
  // The row that came in at the bottom shows the background.
  for (int y = 192; y < 200; ++y)
    for (int x = 0; x < 320; x += 7) ASSERT_EQ(pc::pixel(x, y), 0) << x << "," << y;
}

TEST_F(Logo, ShortFileLeavesColourThreeAfterItsEnd) {
  // The file ends inside the even rows: even rows from 100 on and every
  // odd row get colour 3.
  write_logo(image_bytes(16384).substr(0, 4000));
  zeb::menu::load_logo();
  for (int y = 0; y < 192; ++y) {
    int source = y + 8;
    bool from_file = source % 2 == 0 && source / 2 < 50;
    for (int x = 0; x < 320; x += 3) {
      int expected = from_file ? image_pixel(x, source) : 3;
      ASSERT_EQ(pc::pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(Logo, EmptyFileShowsColourThree) {
  write_logo("");
  zeb::menu::load_logo();
  for (int y = 0; y < 192; y += 5)
    for (int x = 0; x < 320; x += 5) ASSERT_EQ(pc::pixel(x, y), 3);
}

TEST_F(Logo, LongerFileIsReadOnlyToTheImageSize) {
  std::string bytes = image_bytes(16384) + std::string(5000, '\x55');
  write_logo(bytes);
  zeb::menu::load_logo();
  int wrong = 0;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 320; ++x) wrong += pc::pixel(x, y) != image_pixel(x, y + 8);
  EXPECT_EQ(wrong, 0);
}

TEST_F(Logo, DisplayWaitsSixClockSecondsAndReturnsToText) {
  write_logo(image_bytes(16384));
  uint32_t start = pc::clock_seconds();
  zeb::menu::DISPLAY();
  EXPECT_EQ(pc::clock_seconds(), start + 6);
  EXPECT_EQ(pc::get_mode(), 3);
}

}  // namespace
