#include "console/web_frames.h"

#include <cstring>

#include "platform/machine.h"

namespace zeb::pc::web {
namespace {

bool text_mode(int mode) { return mode == 2 || mode == 3 || mode == 7; }

void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

std::array<uint8_t, 6> cursor_of(const Machine& m) {
  bool hidden = m.cursor_start > m.cursor_end || (m.cursor_start & 0x20) != 0;
  bool inside = m.cursor_row >= 0 && m.cursor_row < kRows && m.cursor_col >= 0 && m.cursor_col < kCols;
  bool shown = !hidden && inside;
  return {static_cast<uint8_t>(m.mode),
          static_cast<uint8_t>(shown ? m.cursor_row : 0),
          static_cast<uint8_t>(shown ? m.cursor_col : 0),
          static_cast<uint8_t>(m.cursor_start & 0x1F),
          static_cast<uint8_t>(m.cursor_end & 0x1F),
          static_cast<uint8_t>(shown ? 1 : 0)};
}

std::string text_frame(const Machine& m, Shown& shown, bool full) {
  std::array<uint8_t, 6> cursor = cursor_of(m);
  std::string out;
  out += kText;
  out.append(reinterpret_cast<const char*>(cursor.data()), cursor.size());
  constexpr int kCells = kRows * kCols;
  const uint8_t* now = m.vram.data();
  auto changed = [&](int i) {
    return full || std::memcmp(now + 2 * i, shown.cells.data() + 2 * i, 2) != 0;
  };
  for (int i = 0; i < kCells;) {
    if (!changed(i)) {
      ++i;
      continue;
    }
    // A run bridges short gaps of unchanged cells: cheaper than a new header.
    int end = i + 1;
    for (int j = i + 1, gap = 0; j < kCells && gap <= 2; ++j) {
      if (changed(j)) {
        end = j + 1;
        gap = 0;
      } else {
        ++gap;
      }
    }
    put16(out, static_cast<unsigned>(i));
    put16(out, static_cast<unsigned>(end - i));
    out.append(reinterpret_cast<const char*>(now + 2 * i), static_cast<std::size_t>(2 * (end - i)));
    i = end;
  }
  bool any_cells = out.size() > kTextHeader;
  if (!full && !any_cells && cursor == shown.cursor) return {};
  std::memcpy(shown.cells.data(), now, shown.cells.size());
  shown.cursor = cursor;
  return out;
}

std::string graphics_frame(const Machine& m, Shown& shown, bool full) {
  std::array<uint8_t, kPictureBytes> picture;
  for (int y = 0; y < kPixelHeight; ++y)
    std::memcpy(picture.data() + y * 80, m.vram.data() + (y >> 1) * 80 + (y & 1) * 0x2000, 80);
  bool pic = full || picture != shown.picture;
  bool lab = full || m.labels != shown.labels;
  if (!pic && !lab) return {};
  std::string out;
  out += kGraphics;
  out += static_cast<char>((pic ? 1 : 0) | (lab ? 2 : 0));
  if (pic) out.append(reinterpret_cast<const char*>(picture.data()), picture.size());
  if (lab) out.append(reinterpret_cast<const char*>(m.labels.data()), m.labels.size());
  shown.picture = picture;
  shown.labels = m.labels;
  return out;
}

}  // namespace

std::string frame(const Machine& m, Shown& shown) {
  bool full = !shown.valid || shown.mode != m.mode;
  std::string out;
  if (text_mode(m.mode)) {
    out = text_frame(m, shown, full);
  } else if (m.mode == 4) {
    out = graphics_frame(m, shown, full);
  } else {
    return {};
  }
  shown.valid = true;
  shown.mode = m.mode;
  return out;
}

std::optional<PageKey> page_key(std::string_view message) {
  if (message.size() == 2 && message[0] == kChar) {
    auto ch = static_cast<uint8_t>(message[1]);
    if (ch == 0 || ch > 127) return std::nullopt;
    return PageKey{true, ch};
  }
  if (message.size() != 3 || message[0] != kKey) return std::nullopt;
  auto k = static_cast<uint16_t>(static_cast<uint8_t>(message[1]) |
                                 (static_cast<uint8_t>(message[2]) << 8));
  if (k == 0) return std::nullopt;
  return PageKey{false, k};
}

}  // namespace zeb::pc::web
