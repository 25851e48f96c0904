// The screen fonts draw every one of the 256 codes: never the stand-in '?'
// of a character the console font lacks, never a blank where the code has ink.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fonts/psf.h"
#include "platform/cp437.h"

namespace {

constexpr const char* kFontsDir = "/usr/share/consolefonts";

std::vector<uint8_t> rows_of(const std::vector<uint8_t>& table, int height, int code) {
  auto first = table.begin() + code * height;
  return {first, first + height};
}

class ScreenFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(kFontsDir) + "/Uni2-VGA16.psf.gz"))
      GTEST_SKIP() << "no VGA console fonts (apt-get install console-setup-linux)";
    std::string error;
    ASSERT_TRUE(zeb::psf::load_screen_fonts(kFontsDir, &fonts_, &error)) << error;
  }
  zeb::psf::ScreenFonts fonts_;
};

TEST_F(ScreenFonts, EveryCodeHasItsOwnGlyphInBothFaces) {
  for (const zeb::psf::Font* face : {&fonts_.text, &fonts_.captions}) {
    const auto table = zeb::psf::cp437_table(*face);
    const auto question = rows_of(table, face->height, '?');
    const std::vector<uint8_t> blank(static_cast<std::size_t>(face->height), 0);
    for (int code = 0; code < 256; ++code) {
      const auto rows = rows_of(table, face->height, code);
      const bool space = code == 0 || code == ' ' || code == 0xFF;
      SCOPED_TRACE(testing::Message() << "code " << code << ", " << face->height << " rows");
      if (space) {
        EXPECT_EQ(rows, blank);
        continue;
      }
      EXPECT_NE(rows, blank);
      if (code != '?') {
        EXPECT_NE(rows, question);
      }
    }
  }
}

// The history's bars and the shades are drawn from their geometry where the
// font lacks them, so they must have it: the upper half lit above, the
// lower below, and the left and right halves side by side.
TEST_F(ScreenFonts, BlockElementsKeepTheirShape) {
  for (const zeb::psf::Font* face : {&fonts_.text, &fonts_.captions}) {
    const auto table = zeb::psf::cp437_table(*face);
    const int h = face->height;
    SCOPED_TRACE(testing::Message() << h << " rows");
    const auto upper = rows_of(table, h, 0xDF), lower = rows_of(table, h, 0xDC);
    const auto left = rows_of(table, h, 0xDD), right = rows_of(table, h, 0xDE);
    for (int y = 0; y < h; ++y) {
      const auto i = static_cast<std::size_t>(y);
      EXPECT_EQ(upper[i] != 0, y < h / 2) << "row " << y;
      EXPECT_EQ(lower[i] != 0, y >= h / 2) << "row " << y;
      EXPECT_EQ(left[i] & right[i], 0) << "row " << y;
    }
    EXPECT_NE(rows_of(table, h, 0xB0), rows_of(table, h, 0xB2));
  }
}

}  // namespace
