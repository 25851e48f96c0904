#include <new>

#include "platform/pc.h"
#include "screen/screen.h"

namespace zeb::screen {
namespace {

struct FrameStyle {
  uint8_t side, line, top_left, top_right, bottom_left, bottom_right, attr;
};

constexpr FrameStyle kStyles[5] = {
    {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9, pc::attr::kNormal},  // unused slot: as style 1
    {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9, pc::attr::kNormal},  // single line
    {0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC, pc::attr::kNormal},  // double line
    {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9, pc::attr::kReverse},  // single line, reverse
    {0xBA, 0xC4, 0xD6, 0xB7, 0xD3, 0xBD, pc::attr::kNormal},  // double sides, single lines
};

Window& win(int slot) { return lib().windows[static_cast<std::size_t>(slot)]; }

uint8_t* cell(int row, int col) { return lib().screen_base + pc::cell_offset(row, col); }

void write_cell(int row, int col, uint8_t ch, uint8_t attr) {
  // Off-screen positions would land outside video memory.
  if (row < 0 || row > 24 || col < 0 || col > 79) return;
  uint8_t* p = cell(row, col);
  p[0] = ch;
  p[1] = attr;
}

void save_under(int slot);
void restore_under(int slot);
void draw_frame(int slot, int style);
void draw_title(int slot);

}  // namespace

void MAKE_WINDOW(int slot, const char* title, int top, int left, int bottom, int right,
                 int framed) {
  if (slot > 10 || slot < 0) fatal_error(kMsgTooManyWindows, "MAKE_WINDOW");
  if (top > 24 || top < 0 || left > 78 || left < 0) fatal_error(kMsgRangeError, "MAKE_WINDOW");
  if (bottom > 24 || right > 79) fatal_error(kMsgWontFit, "MAKE_WINDOW");
  // Callers pass bottom >= top and right >= left; a reversed rectangle gets
  // no cells, so nothing is saved or restored outside the buffer.
  int rows = bottom - top + 1;
  int cols = right - left + 1;
  std::size_t cells = rows > 0 && cols > 0 ? static_cast<std::size_t>(rows * cols) : 0;
  std::unique_ptr<uint8_t[]> save(new (std::nothrow) uint8_t[cells * 2 + 2]);
  if (!save) fatal_error(kMsgNoMemory, "MAKE_WINDOW");
  Window& w = win(slot);
  w.top = top;
  w.bottom = bottom;
  w.left = left;
  w.right = right;
  w.save = std::move(save);
  w.title = title;
  w.framed = framed;
  w.shown = 0;
  w.cursor_row = 0;
  w.cursor_col = 0;
}

void show_window(int slot) { show_window(slot, 1); }

void show_window(int slot, int style) {
  Window& w = win(slot);
  if (!w.shown) {
    save_under(slot);
    w.shown = 1;
  }
  if (w.framed) draw_frame(slot, style);
  draw_title(slot);
  set_cursor(w.top + w.cursor_row + 1, w.left + w.cursor_col + 1);
}

namespace {

void save_under(int slot) {
  Window& w = win(slot);
  if (!w.save) return;
  uint8_t* out = w.save.get();
  for (int c = w.left; c <= w.right; ++c)
    for (int r = w.top; r <= w.bottom; ++r) {
      uint8_t* p = cell(r, c);
      *out++ = p[0];
      *out++ = p[1];
      p[0] = ' ';
    }
}

void restore_under(int slot) {
  Window& w = win(slot);
  if (w.save) {
    const uint8_t* in = w.save.get();
    for (int c = w.left; c <= w.right; ++c)
      for (int r = w.top; r <= w.bottom; ++r) {
        uint8_t* p = cell(r, c);
        p[0] = *in++;
        p[1] = *in++;
      }
  }
  w.shown = 0;
}

void draw_frame(int slot, int style) {
  if (!lib().full_form || style < 1 || style > 4) style = 1;
  const FrameStyle& s = kStyles[style];
  const Window& w = win(slot);
  for (int r = w.top + 1; r <= w.bottom - 1; ++r) {
    write_cell(r, w.left, s.side, s.attr);
    write_cell(r, w.right, s.side, s.attr);
  }
  for (int c = w.left + 1; c <= w.right - 1; ++c) {
    write_cell(w.top, c, s.line, s.attr);
    write_cell(w.bottom, c, s.line, s.attr);
  }
  write_cell(w.top, w.left, s.top_left, s.attr);
  write_cell(w.top, w.right, s.top_right, s.attr);
  write_cell(w.bottom, w.left, s.bottom_left, s.attr);
  write_cell(w.bottom, w.right, s.bottom_right, s.attr);
}

void draw_title(int slot) {
  const Window& w = win(slot);
  if (w.title == nullptr || w.title[0] == 0) return;
  int length = 0;
  while (w.title[length] != 0) ++length;
  int offset = (w.right - w.left - length) / 2;  // truncates toward zero
  if (offset < 0) return;
  put_text_at(w.top, w.left + offset, w.title, pc::attr::kNormal);
}

}  // namespace

void hide_window(int slot, int release) {
  Window& w = win(slot);
  w.cursor_row = 0;
  w.cursor_col = 0;
  if (w.shown) restore_under(slot);
  if (release == 1) w.save.reset();
}

void clear_window(int slot) {
  Window& w = win(slot);
  for (int r = w.top + 1; r <= w.bottom - 1; ++r)
    for (int c = w.left + 1; c <= w.right - 1; ++c) write_cell(r, c, ' ', pc::attr::kNormal);
  w.cursor_row = 0;
  w.cursor_col = 0;
}

void WINDOW_PUTS(int slot, const char* text, int attr) {
  if (!win(slot).shown) fatal_error(kMsgNotActive, "WINDOW_PUTS");
  for (const char* p = text; *p != 0; ++p) WINDOW_PUTCHAR(slot, *p, attr);
}

namespace {

// One character at the window's cursor, which moves on; a newline moves to
// the next row. Nothing is written past the interior.
void place_char(int slot, char ch, int attr) {
  Window& w = win(slot);
  int row = w.top + w.cursor_row + 1;
  int col = w.left + w.cursor_col + 1;
  if (col >= w.right || row >= w.bottom) return;
  if (ch == '\n') {
    ++w.cursor_row;
    w.cursor_col = 0;
  } else {
    write_cell(row, col, static_cast<uint8_t>(ch), static_cast<uint8_t>(attr));
    ++w.cursor_col;
  }
  WINDOW_XY(slot, w.cursor_row, w.cursor_col);
}

}  // namespace

int WINDOW_PUTCHAR(int slot, char ch, int attr) {
  Window& w = win(slot);
  if (!w.shown) fatal_error(kMsgNotActive, "WINDOW_PUTCHAR");
  LibraryState& s = lib();
  switch (ch) {
    case '{': s.highlight_mode = 1; return 1;
    case '}': s.highlight_mode = 0; return 1;
    case '@': s.highlight_mode = 2; return 1;
  }
  if (s.full_form) {
    if (ch == '~') {
      s.degree_pending = true;
      return 1;
    }
    if (s.degree_pending && ch == '1') {
      ch = static_cast<char>(0xF8);
      s.degree_pending = false;
    }
  }
  if (s.highlight_mode == 1) attr = pc::attr::kReverse;
  if (s.highlight_mode == 2) attr = pc::attr::kYellow;
  place_char(slot, ch, attr);
  return 1;
}

void window_put_text(int slot, const char* text, int attr) {
  if (!win(slot).shown) fatal_error(kMsgNotActive, "WINDOW_PUTS");
  for (const char* p = text; *p != 0; ++p) place_char(slot, *p, attr);
}

int WINDOW_XY(int slot, int row, int col) {
  Window& w = win(slot);
  if (row < 0 || w.top >= w.bottom - 1) fatal_error(kMsgRangeError, "WINDOW_XY");
  if (col < 0 || w.left >= w.right - 1) fatal_error(kMsgRangeError, "WINDOW_XY");
  w.cursor_row = row;
  w.cursor_col = col;
  set_cursor(w.top + row + 1, w.left + col + 1);
  return 1;
}

namespace {

// Keeps the cursor row inside the window, then places the cursor.
uint16_t finish_key(int slot, uint16_t key) {
  Window& w = win(slot);
  if (w.cursor_row < 0) w.cursor_row = 0;
  if (w.top + w.cursor_row > w.bottom - 2) --w.cursor_row;
  WINDOW_XY(slot, w.cursor_row, w.cursor_col);
  return key;
}

}  // namespace

uint16_t WINDOW_GETCHX(int slot) {
  Window& w = win(slot);
  if (!w.shown) fatal_error(kMsgNotActive, "WINDOW_GETCHX");
  WINDOW_XY(slot, w.cursor_row, w.cursor_col);
  uint16_t key = read_key();
  const uint8_t ascii = pc::key::ascii(key);
  if (ascii == 0) return key;
  if (ascii == pc::key::ascii(pc::key::kBackspace)) {
    if (w.cursor_col > 0) --w.cursor_col;
    WINDOW_XY(slot, w.cursor_row, w.cursor_col);
    write_cell(w.top + w.cursor_row + 1, w.left + w.cursor_col + 1, ' ', pc::attr::kNormal);
  } else if (ascii != pc::key::ascii(pc::key::kEnter)) {
    if (w.left + w.cursor_col < w.right - 1) {
      write_cell(w.top + w.cursor_row + 1, w.left + w.cursor_col + 1, ascii, pc::attr::kNormal);
      ++w.cursor_col;
    }
  }
  return finish_key(slot, key);
}

uint16_t WINDOW_GETCHE(int slot) {
  Window& w = win(slot);
  if (!w.shown) fatal_error(kMsgNotActive, "WINDOW_GETCHE");
  WINDOW_XY(slot, w.cursor_row, w.cursor_col);
  uint16_t key = read_key();
  if (pc::key::ascii(key) == 0) return key;
  return finish_key(slot, key);
}

void put_at(int slot, int row, int col, const char* text, int attr) {
  WINDOW_XY(slot, row, col);
  WINDOW_PUTS(slot, text, attr);
}

void put_text_at(int row, int col, const char* text, int attr) {
  int pos = row * 80 + col;
  for (const char* p = text; *p != 0; ++p, ++pos) {
    if (pos < 0 || pos >= 25 * 80) continue;  // past the screen's end
    write_cell(pos / 80, pos % 80, static_cast<uint8_t>(*p), static_cast<uint8_t>(attr));
  }
}

void put_cell(int row, int col, char ch, int attr) {
  write_cell(row, col, static_cast<uint8_t>(ch), static_cast<uint8_t>(attr));
}

}  // namespace zeb::screen
