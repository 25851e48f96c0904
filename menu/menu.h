// The menu program: logo, title screen, and the loop that shows the
// student's progress, offers the modes it allows and starts them.
#pragma once
#include <cstdint>

#include "screen/screen.h"

namespace zeb::menu {

constexpr int kMenuWindow = 0;

// What the menu takes from the score file.
struct MenuScores {
  char student_name[24] = {};
  int16_t status = 0;
};

// Reads the name and the status; the other fields are skipped.
void READ_SCORES(MenuScores& scores);

struct Choice {
  char letter;
  const char* row_text;  // with its two newlines
  const char* program;   // launched by this name
};
extern const Choice kChoices[6];

// What a status code shows and offers.
struct StatusEntry {
  const char* text;
  int count;
  int choices[4];  // choice numbers, in list order
  int rows[4];     // their rows in window 0
  const char* letters;
};
// The entry for any status code, including ones the suite never writes.
const StatusEntry& status_entry(int status);

// The choice dialogue on window 0: an index into the offered list, or
// -99 for Escape.
int choose(const StatusEntry& entry, const screen::HelpBuffer& help);

// ---- Title screen and logo ----
// Shows the logo picture for five to six seconds, then returns to text.
void DISPLAY();
// The first half of DISPLAY: the picture in graphics memory, moved up one
// text row; visible for tests.
void load_logo();
void show_title_screen();
void wait_for_start(int row);

// The nine title lines, in the order they are placed.
const char* title_line(int index);

// The one line the menu shows when saving cannot work here (the course
// directory or the score file cannot be written), or nullptr.
const char* save_notice();

// The whole program after the start-up steps.
[[noreturn]] void run();

}  // namespace zeb::menu
