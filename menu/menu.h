// The menu program: logo, title screen, and the loop that shows the
// student's progress, offers the modes it allows and starts them.
#pragma once
#include <cstdint>
#include <string>

#include "screen/screen.h"

namespace zeb::menu {

constexpr int kMenuWindow = 0;

// What the menu takes from the score file.
struct MenuScores {
  char student_name[24] = {};
  int16_t status = 0;
  int16_t answers[40] = {};
};

// Reads the name and the status; the other fields are skipped.
void READ_SCORES(MenuScores& scores);

struct Choice {
  char letter;
  const char* row_text;  // with its two newlines
  const char* program;   // launched by this name
  const char* argument = "exec";  // its one argument
};
extern const Choice kChoices[6];
// The seventh line, below the six: the retake of the missed questions,
// offered only after a finished test with questions not answered right.
constexpr int kRetakeChoice = 6;
extern const Choice kRetake;
const Choice& choice(int number);

// What a status code shows and offers.
struct StatusEntry {
  const char* text;
  int count;
  int choices[5];  // choice numbers, in list order
  int rows[5];     // their rows in window 0
  const char* letters;
};
// The entry for any status code, including ones the suite never writes.
const StatusEntry& status_entry(int status);
// The entry with the retake's line added when the scores offer it; the
// letters live in `letters`.
StatusEntry menu_entry(const MenuScores& scores, std::string& letters);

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
// The line for a history that cannot take an attempt, or nullptr. (With the
// whole directory unwritable the save notice says it all.)
const char* history_notice();

// The whole program after the start-up steps.
[[noreturn]] void run();

}  // namespace zeb::menu
