#include "setup/name_entry.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "material/exam_record.h"
#include "material/history.h"
#include "material/extra_time.h"
#include "material/score_file.h"
#include "material/student_stamp.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace zeb::setup {
namespace {

using namespace zeb::screen;

constexpr char kTitle[] = " ZEB SCIENCE - [Clear Score File] ";

constexpr const char* kExplanation[10] = {
    "This function allows the user to clear the score file of any\n",
    "\n",
    "previously entered data.\n",
    "\n",
    nullptr,  // the timer line, of the chosen test time
    "\n",
    "\n",
    "Enter 'Y' to clear score file and enter your name, or enter 'N'\n",
    "\n",
    "to return to the Menu without changing the score file.\n",
};

constexpr char kChoiceLine[] = " Clear score file : No[ ]  or  Yes[ ] ";
constexpr int kChoiceRow = 21;
constexpr int kMarkColumns[2] = {23, 35};  // inside "No[ ]" and "Yes[ ]"

// The test time the new student's clock gets, on the line above the
// choice; F2 steps through the settings. Each new student starts from the
// standard time, as the explanation says.
constexpr int kTimeRow = 19;

constexpr int kTimerRow = 9;  // the explanation's line of the timer

const char* test_minutes(material::TestTime t) {
  switch (t) {
    case material::TestTime::kStandard: break;
    case material::TestTime::kOneAndAHalf: return "52 1/2 minutes";
    case material::TestTime::kDouble: return "70 minutes";
  }
  return "35 minutes";
}

const char* time_kind(material::TestTime t) {
  switch (t) {
    case material::TestTime::kStandard: break;
    case material::TestTime::kOneAndAHalf: return ", extended 1.5x";
    case material::TestTime::kDouble: return ", extended 2x";
  }
  return ", standard";
}

// Both lines that state the test time: the explanation's and the setting's.
void draw_time_line(material::TestTime test_time) {
  char text[48];
  std::snprintf(text, sizeof text, "It will also reset the timer to %s.", test_minutes(test_time));
  char line[96];
  std::snprintf(line, sizeof line, "%-48s", text);
  WINDOW_XY(kMainWindow, kTimerRow, 8);
  WINDOW_PUTS(kMainWindow, line, pc::attr::kCyan);
  std::snprintf(text, sizeof text, "%s%s", test_minutes(test_time), time_kind(test_time));
  std::snprintf(line, sizeof line, " Test time        : %-30s <F2> CHANGE ", text);
  WINDOW_XY(kMainWindow, kTimeRow, 0);
  WINDOW_PUTS(kMainWindow, line, pc::attr::kNormal);
}

[[noreturn]] void leave() { pc::exit_program(-99); }

void draw_first_screen(material::TestTime test_time) {
  clear_screen();
  set_cursor(0, 0);
  MAKE_WINDOW(kMainWindow, kTitle, 0, 0, 24, 78, 1);
  MAKE_WINDOW(kNoticeWindow, "", 1, 1, 23, 77, 0);
  MAKE_WINDOW(kNameWindow, "", 21, 37, 23, 60, 0);
  show_window(kMainWindow);
  for (int i = 0; i < 10; ++i) {
    if (kExplanation[i] == nullptr) continue;
    WINDOW_XY(kMainWindow, 5 + i, 8);
    WINDOW_PUTS(kMainWindow, kExplanation[i], pc::attr::kCyan);
  }
  draw_time_line(test_time);
  WINDOW_XY(kMainWindow, kChoiceRow, 0);
  WINDOW_PUTS(kMainWindow, kChoiceLine, pc::attr::kNormal);
}

// The notice stands alone on the cleared interior of window 0.
void show_notice(const char* text) {
  clear_window(kMainWindow);
  show_window(kNoticeWindow);
  WINDOW_XY(kNoticeWindow, 12, 30);
  WINDOW_PUTS(kNoticeWindow, text, pc::attr::kLightRed);
}

// Blanks the name field's cell at the cursor column `col` and puts the
// cursor there.
void blank_field_cell(int col) {
  Window& w = lib().windows[kNameWindow];
  w.cursor_col = col;
  WINDOW_XY(kNameWindow, w.cursor_row, w.cursor_col);
  put_cell(w.top + 1 + w.cursor_row, w.left + 1 + w.cursor_col, ' ', pc::attr::kNormal);
}

// A test or tutorial in progress with anything done is an attempt of its
// own; finished ones went to the history when they ended.
void record_unfinished(const material::ScoreRecord& old) {
  bool answered = false;
  for (int16_t code : old.answers)
    if (code != material::ANSWER_NONE) answered = true;
  if (old.status == material::STATUS_TEST_IN_PROGRESS &&
      (answered || old.time_left < material::full_test_seconds()))
    material::record_test_attempt(material::AttemptMode::kTestUnfinished, old);
  if (old.status == material::STATUS_TUTORIAL_IN_PROGRESS && answered)
    material::record_attempt(material::AttemptMode::kTutorialUnfinished, old, -1);
}

// The question of a name typed again: the row it is on.
constexpr int kSameRow = 17;

// A No/Yes choice on `row`, the marks at `marks`: 0 for No, 1 for Yes,
// starting at `position`. F2 steps `test_time` when there is one.
int ask_no_yes(int row, const int (&marks)[2], int position, material::TestTime* test_time) {
  auto mark = [&](const char* text, int attr) {
    WINDOW_XY(kMainWindow, row, marks[position]);
    WINDOW_PUTS(kMainWindow, text, attr);
  };
  mark("X", pc::attr::kCyan);
  for (;;) {
    uint16_t key = WINDOW_GETCHE(kMainWindow);
    mark(" ", pc::attr::kNormal);
    // A character compares as a character, whatever its scan code.
    const uint8_t ch = pc::key::ascii(key);
    if (ch != 0) {
      const int found = choice_index("ny", key);
      if (found >= 0) return found;
      if (ch == pc::key::ascii(pc::key::kEnter)) return position;
      if (ch == pc::key::ascii(pc::key::kSpace)) ++position;
    } else {
      if (key == pc::key::kLeft) --position;
      if (key == pc::key::kRight) ++position;
      if (key == pc::key::kF2 && test_time != nullptr) {
        *test_time = material::next_test_time(*test_time);
        draw_time_line(*test_time);
      }
    }
    if (position > 1) position = 0;
    if (position < 0) position = 1;
    mark("X", pc::attr::kCyan);
  }
}

// Whether a student of this name was here before: the one of the score
// file, else the newest of the history. `stamp` is then theirs.
bool known_student(const material::ScoreRecord* old, const std::string& name, std::string& stamp) {
  if (old != nullptr && material::student_name(*old) == name) {
    stamp = material::read_student_stamp();
    return true;
  }
  const std::vector<material::Attempt> history = material::read_history();
  for (auto it = history.rbegin(); it != history.rend(); ++it)
    if (it->name == name) {
      stamp = it->stamp;
      return true;
    }
  return false;
}

// A name typed before: the student who was here goes on with the history
// of before (Yes, the first choice), or a new student of that name starts
// one of their own (No).
bool same_student(const char* name) {
  char line[80];
  std::snprintf(line, sizeof line, " %.*s again: the same student as before? No[ ]  or  Yes[ ] ",
                static_cast<int>(std::strcspn(name, "\n")), name);
  WINDOW_XY(kMainWindow, kSameRow, 0);
  WINDOW_PUTS(kMainWindow, line, pc::attr::kNormal);
  const int end = static_cast<int>(std::strlen(line));
  const int marks[2] = {end - 15, end - 3};
  return ask_no_yes(kSameRow, marks, 1, nullptr) == 1;
}

}  // namespace

int ask_clear(material::TestTime& test_time) { return ask_no_yes(kChoiceRow, kMarkColumns, 0, &test_time); }

void enter_student_name(char (&name)[24]) {
  std::memset(name, 0, sizeof name);
  int length = 0;
  show_window(kNameWindow);
  WINDOW_XY(kMainWindow, 21, 17);
  WINDOW_PUTS(kMainWindow, "Enter Student Name: ", pc::attr::kNormal);
  for (;;) {
    uint16_t key = WINDOW_GETCHX(kNameWindow);
    int ch = key & 0xFF;
    if (ch == pc::key::ascii(pc::key::kEnter)) {
      name[length] = '\n';
      return;
    }
    if (ch == pc::key::ascii(pc::key::kEscape)) leave();
    if (ch == pc::key::ascii(pc::key::kBackspace)) {
      // The echo has already stepped back and blanked the cell.
      if (length > 0) name[--length] = 0;
      continue;
    }
    if (ch >= 32 && ch <= 122) {
      // A full name waits for Enter: the keys typed on were meant for the
      // name, and must not reach the menu. Past the field they have no echo.
      if (length < kMaxNameLength) name[length++] = static_cast<char>(ch);
      continue;
    }
    if (ch == 0) {
      // A cursor or function key takes back the last character.
      if (length == 0) continue;
      name[--length] = 0;
      int col = lib().windows[kNameWindow].cursor_col;
      blank_field_cell(col > 0 ? col - 1 : 0);
      continue;
    }
    // Any other character was echoed but cannot be part of a name: its
    // echo goes and the name stays as it was.
    if (lib().windows[kNameWindow].cursor_col > length) blank_field_cell(length);
  }
}

namespace {

// A fresh score file: the full time, no status, no answers.
material::ScoreRecord fresh_record() {
  material::ScoreRecord record;
  record.time_left = material::kFullTestTime;
  record.status = material::STATUS_NONE;
  record.reserved = 99;
  for (int16_t& a : record.answers) a = material::ANSWER_NONE;
  return record;
}

}  // namespace

int write_new_student() {
  material::ScoreRecord record = fresh_record();
  std::snprintf(record.student_name, sizeof record.student_name, "%s", "NEW STUDENT\n");
  if (material::WRITE_SCORES(record) == pc::ReadStatus::kOk) return 0;
  std::fprintf(stderr, "qs_set: cannot write the score file ss_zeb.dat\n");
  return 1;
}

void run() {
  material::ScoreRecord record = fresh_record();
  material::TestTime test_time = material::TestTime::kStandard;

  for (;;) {
    draw_first_screen(test_time);
    if (ask_clear(test_time) == 0) leave();

    show_notice("C L E A R I N G");
    hide_window(kNoticeWindow, 0);

    char name[24];
    enter_student_name(name);
    if (name[0] != '\n') {
      std::memcpy(record.student_name, name, sizeof name);
      // What was done since the last finished attempt goes to the history
      // before the score file forgets it; the attempt's times with it.
      material::ScoreRecord old;
      const bool had_scores = material::read_score_file(old) == pc::ReadStatus::kOk;
      std::string stamp;
      const bool known = known_student(had_scores ? &old : nullptr, material::student_name(record), stamp);
      if (!known || !same_student(name)) stamp = material::new_student_stamp();
      show_notice("U P D A T I N G");
      record.time_left = material::clock_seconds(test_time);
      screen::check_read(material::WRITE_SCORES(record), "WRITE_SCORES");
      // Before the new setting replaces the one the old attempt had.
      if (had_scores) record_unfinished(old);
      // The old student's stamp went with that line; this one's starts here.
      material::write_student_stamp(stamp);
      // The test's flags and times belong to the attempt that just ended.
      material::clear_exam_record();
      // Only the menu's note depends on this file: the clock is in the score file.
      material::write_test_time(test_time);
      leave();
    }
    // An empty name asks the question again, from a clean screen.
    hide_window(kNameWindow, 1);
    hide_window(kNoticeWindow, 1);
    hide_window(kMainWindow, 1);
  }
}

}  // namespace zeb::setup
