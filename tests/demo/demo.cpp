// A test-only program that exercises the terminal console through pc::
// services alone: a framed box, a coloured line, CP437 glyphs, key reports
// (F1 and Escape by name, every key as its word), the clock, a mode-4
// picture with labels, a child program, a sleep and a fatal exit.
//
// Keys: g picture (any key returns), c child, s sleep two seconds,
// f fatal exit, q quit. Started with argv[0] "child", it is the child program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "console/choose.h"
#include "platform/pc.h"

namespace {

using namespace zeb;

uint8_t* screen() {
  return pc::memory(pc::get_mode() == 7 ? pc::kSegmentMono : pc::kSegmentColour);
}

void put(int row, int col, const std::string& text, uint8_t attr) {
  uint8_t* m = screen();
  for (size_t i = 0; i < text.size() && col + static_cast<int>(i) < pc::kCols; ++i) {
    m[pc::cell_offset(row, col + static_cast<int>(i))] = static_cast<uint8_t>(text[i]);
    m[pc::cell_offset(row, col + static_cast<int>(i)) + 1] = attr;
  }
}

void clear_row(int row) { put(row, 0, std::string(80, ' '), 0x07); }

std::string hex4(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v);
  return buf;
}

std::deque<uint16_t> g_recent;
std::string g_message;
uint32_t g_start = 0;

void draw_box(int top, int left, int bottom, int right, uint8_t attr) {
  for (int c = left + 1; c < right; ++c) {
    put(top, c, "\xCD", attr);
    put(bottom, c, "\xCD", attr);
  }
  for (int r = top + 1; r < bottom; ++r) {
    put(r, left, "\xBA", attr);
    put(r, right, "\xBA", attr);
    put(r, left + 1, std::string(static_cast<size_t>(right - left - 1), ' '), attr);
  }
  put(top, left, "\xC9", attr);
  put(top, right, "\xBB", attr);
  put(bottom, left, "\xC8", attr);
  put(bottom, right, "\xBC", attr);
}

void draw_seconds() {
  clear_row(18);
  put(18, 2, "Seconds: " + std::to_string(pc::clock_seconds() - g_start), 0x07);
}

void draw_keys() {
  clear_row(14);
  clear_row(15);
  clear_row(16);
  if (!g_recent.empty()) put(14, 2, "Last key: " + hex4(g_recent.back()), 0x0E);
  std::string all = "Keys:";
  for (uint16_t k : g_recent) all += " " + hex4(k);
  put(15, 2, all, 0x07);
  put(16, 2, g_message, 0x0A);
}

void draw_all() {
  pc::set_mode(pc::get_mode() == 7 ? 7 : 3);
  put(0, 2, "ZEB terminal demo  READY", 0x0F);
  draw_box(2, 10, 8, 69, 0x1F);
  put(5, 30, "Framed box", 0x1E);
  // A coloured line: the 16 foregrounds, then the 8 backgrounds.
  put(10, 2, "Colours:", 0x07);
  for (int i = 0; i < 16; ++i) put(10, 11 + 2 * i, "\xDB\xDB", static_cast<uint8_t>(i));
  for (int i = 0; i < 8; ++i) put(10, 44 + 2 * i, "  ", static_cast<uint8_t>(i << 4));
  // The attributes a monochrome display knows.
  put(11, 2, "Attrs:", 0x07);
  put(11, 11, "REV", 0x70);
  put(11, 15, "UND", 0x01);
  put(11, 19, "INV", 0x00);
  put(11, 23, "BRI", 0x0F);
  put(0, 40, "mode " + std::to_string(pc::get_mode()), 0x07);
  put(12, 2, "Glyphs: \x18 \x19 \xF8 \x01 \xB0\xB1\xB2", 0x07);
  put(24, 2, "q quit  g picture  c child  s sleep  f fatal", 0x07);
  draw_keys();
  draw_seconds();
  pc::set_cursor(22, 2);
}

void show_picture() {
  pc::graphics_set_mode4();
  // A block of colour 1 (cells 0-15, rows 0-3), a line of colour 2 across
  // pixel row 100 (terminal row 12), a white dot pair at the far right.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) pc::set_pixel(x, y, 1);
  for (int x = 0; x < pc::kPixelWidth; ++x) pc::set_pixel(x, 100, 2);
  pc::set_pixel(316, 196, 3);
  pc::set_cursor(20, 10);
  pc::teletype("LABEL");
  pc::read_key();
  pc::graphics_set_default_mode();
}

void stop_hook() {
  const char* file = std::getenv("ZEB_DEMO_STOPFILE");
  if (file == nullptr) return;
  if (FILE* f = std::fopen(file, "w")) {
    std::fputs("stop hook ran\n", f);
    std::fclose(f);
  }
}

int child_main() {
  put(0, 2, "CHILD RUNNING - press a key", 0x0F);
  pc::read_key();
  pc::exit_program(7);
}

}  // namespace

int main(int argc, char** argv) {
  consoles::boot("demo");
  pc::set_stop_hook(stop_hook);
  pc::set_cursor_shape(0, 0);
  if (argc > 0 && std::strcmp(argv[0], "child") == 0) return child_main();
  g_start = pc::clock_seconds();
  draw_all();
  for (;;) {
    if (!pc::key_waiting()) {
      draw_seconds();
      continue;
    }
    uint16_t k = pc::read_key();
    g_recent.push_back(k);
    if (g_recent.size() > 12) g_recent.pop_front();
    g_message.clear();
    if (k == pc::key::kF1) g_message = "F1 pressed";
    if (k == pc::key::kEscape) g_message = "Escape pressed";
    switch (k & 0xFF) {
      case 'q': pc::exit_program(0);
      case 'g':
        show_picture();
        draw_all();
        break;
      case 'c': {
        int error = 0;
        int rc = pc::run_program("demo.exe", "child", &error);
        g_message = "child returned " + std::to_string(rc);
        draw_all();
        break;
      }
      case 's': {
        uint32_t until = pc::clock_seconds() + 2;
        pc::sleep_until(until);
        g_message = "SLEPT";
        break;
      }
      case 'f': {
        std::string lines;
        for (int i = 0; i < 23; ++i) lines += "ERROR : demo fatal DEMO\n";
        pc::exit_program(99, lines);
      }
    }
    draw_keys();
  }
}
