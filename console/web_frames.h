// The messages between the web console and the page (relayed unchanged by
// the server): frames of the screen from the console, keys to it. Pure, so
// tests can check them without a socket.
//
// Console to page, first byte the kind:
//   'T' text screen: mode, cursor row, cursor column, cursor start line,
//       cursor end line, cursor shown (one byte each), then runs of changed
//       cells: start cell (u16 LE, row * 80 + column), count (u16 LE), then
//       count pairs of CP437 code and attribute.
//   'G' mode 4: a flags byte (1 = picture follows, 2 = labels follow), then
//       the picture as 200 rows of 80 bytes (four pixels a byte, leftmost in
//       the high bits), then the 25 x 40 label grid (0 = no label).
// Page to console:
//   'K' a key word (u16 LE), for the keys without a character.
//   'C' a character key (one ASCII byte, 1-127): the console gives it the
//       scan code the PC keyboard would, through the machine's own table.
//   'R' send the whole screen again (a page attached; sent by the server).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace zeb::pc {
struct Machine;
}

namespace zeb::pc::web {

constexpr char kText = 'T';
constexpr char kGraphics = 'G';
constexpr char kKey = 'K';
constexpr char kRefresh = 'R';
constexpr char kChar = 'C';
constexpr std::size_t kPictureBytes = kPixelHeight * kPixelWidth / 4;
constexpr std::size_t kTextHeader = 7;

// What the page was last sent.
struct Shown {
  bool valid = false;
  int mode = -1;
  std::array<uint8_t, 6> cursor{};
  std::array<uint8_t, kRows * kCols * 2> cells{};
  std::array<uint8_t, kPictureBytes> picture{};
  std::array<unsigned char, kLabelCols * kRows> labels{};
};

// The message that brings the page from `shown` to the machine's screen,
// or an empty string when nothing changed; `shown` is updated.
std::string frame(const Machine& m, Shown& shown);

// A key message from the page, checked for its shape.
struct PageKey {
  bool character = false;  // `value` is ASCII, not a key word
  uint16_t value = 0;
};
std::optional<PageKey> page_key(std::string_view message);

}  // namespace zeb::pc::web
