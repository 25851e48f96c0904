// The pages of the introduction: fixed text, placed by window row and
// column of window 0. "{" and "}" mark words shown in reverse video.
#pragma once

namespace zeb::intro {

struct Line {
  int row;
  int col;
  int attr;
  const char* text;
};

struct Page {
  const char* heading;
  const Line* lines;
  int count;
};

extern const Page kPages[];
extern const int kPageCount;

// Draws page `index` (0-based) with its heading, number and key line.
void draw_page(int index);

// Pages until the student leaves; ends the program with -99.
[[noreturn]] void run();

}  // namespace zeb::intro
