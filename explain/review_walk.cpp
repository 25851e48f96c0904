// The option selection and the walk through the course that finds the
// next or previous question passing the chosen filter.
#include "explain/explain.h"
#include "platform/pc.h"

namespace zeb::explain {

using screen::WINDOW_PUTS;
using screen::WINDOW_XY;

namespace {

constexpr uint8_t kGrey = 0x07, kLightRed = 0x0C, kMagenta = 0x0D;
constexpr int kScanF1 = 59, kScanF3 = 61, kScanF5 = 63, kScanF7 = 65;
constexpr int kAsciiEscape = 27, kAsciiSpace = 32;
constexpr int kFirstQuestionMessage = 2, kLastQuestionMessage = 3;

constexpr const char kExitLine[] = "             <ESC> EXIT";

void put_at(int slot, int row, int col, const char* text, int attr) {
  WINDOW_XY(slot, row, col);
  WINDOW_PUTS(slot, text, attr);
}

// Scan code of an extended key, 0 for keys with an ASCII code.
int extended_scan(uint16_t key) { return (key & 0xFF) == 0 ? key >> 8 : 0; }

void load_question_file(Program& prog) {
  material::READ_FILE(prog.questions, material::kQuestionFileNames[prog.file],
                      material::ReadFileOptions{nullptr, true});
}

int start_of(const Program& prog, int position) {
  return prog.questions.question_start[position];
}

// A boundary message ends the review on Escape; the search screen, when a
// search had it up, goes with it.
bool boundary_continues(int message, int direction_on_space) {
  Program& prog = program();
  if (show_boundary_message(message) == kAsciiEscape) {
    screen::hide_window(kSearchWindow, 0);
    return false;
  }
  if (prog.review_filter != REVIEW_ALL) prog.search_direction = direction_on_space;
  return true;
}

// Each step returns false when the student left the review at a boundary.
bool forward_step() {
  Program& prog = program();
  prog.position += 1;
  if (prog.position <= 9) {
    prog.start_line = start_of(prog, prog.position);
  } else if (prog.file == 4) {
    prog.position = 9;
    prog.start_line = start_of(prog, 9);
    return boundary_continues(kLastQuestionMessage, kResultPrevious);
  } else {
    prog.file += 1;
    load_question_file(prog);
    prog.position = 0;
    prog.start_line = start_of(prog, 0);
  }
  // The fourth file may hold fewer than ten questions. A damaged file may
  // hold none; there is no question before the first to step back to.
  if (prog.start_line == 0 && prog.file == 4 && prog.position > 0) {
    prog.position -= 1;
    prog.start_line = start_of(prog, prog.position);
    return boundary_continues(kLastQuestionMessage, kResultPrevious);
  }
  return true;
}

bool backward_step() {
  Program& prog = program();
  prog.position -= 1;
  if (prog.position >= 0) {
    prog.start_line = start_of(prog, prog.position);
    return true;
  }
  if (prog.file == 1) {
    prog.position = 0;
    prog.start_line = start_of(prog, 0);
    return boundary_continues(kFirstQuestionMessage, kResultNext);
  }
  prog.file -= 1;
  load_question_file(prog);
  prog.position = 9;
  prog.start_line = start_of(prog, 9);
  return true;
}

void review_loop() {
  Program& prog = program();
  for (;;) {
    int r = filter_test();
    if (r == kPasses) r = review_question(prog.start_line);
    if (r == kResultOptions) return;
    if (r == kNoIncorrect || r == kNoCorrect) {
      prog.search_direction = kNoIncorrect;
      return;
    }
    if (r == kResultPrevious) {
      prog.search_direction = kResultPrevious;
      if (!backward_step()) return;
      continue;
    }
    if (r == kResultNext) prog.search_direction = kResultNext;
    if (!forward_step()) return;
  }
}

}  // namespace

Program& program() {
  static Program prog;
  return prog;
}

int answer_of(const material::ScoreRecord& record, int number) {
  if (number < 1 || number > material::kQuestions) return material::ANSWER_NONE;
  return record.answers[number - 1];
}

bool passes_filter(int filter, int answer, int best_answer) {
  bool correct = answer == best_answer;
  switch (static_cast<ReviewFilter>(filter)) {
    case REVIEW_ALL: return true;
    case REVIEW_CORRECT: return correct;
    case REVIEW_INCORRECT: return !correct;
  }
  return true;
}

void choose_review_filter() {
  Program& prog = program();
  screen::show_window(kOptionWindow, 2);
  screen::clear_window(kOptionWindow);
  put_at(kOptionWindow, 1, 0, "   F1 to Examine ALL Answers      ", kGrey);
  put_at(kOptionWindow, 4, 0, "   F3 to Examine CORRECT Answers  ", kGrey);
  put_at(kOptionWindow, 7, 0, "   F5 to Examine INCORRECT Answers", kGrey);
  if (prog.search_direction == kNoIncorrect) {
    put_at(kOptionWindow, 11, 0, "           NO MATCHES FOUND", kMagenta);
    prog.search_direction = 0;
  }
  put_at(kOptionWindow, 12, 0, kExitLine, kGrey);
  for (;;) {
    uint16_t key = screen::WINDOW_GETCHE(kScreenWindow);
    if ((key & 0xFF) == kAsciiEscape) pc::exit_program(-99);
    int scan = extended_scan(key);
    if (scan == kScanF1) { prog.review_filter = REVIEW_ALL; break; }
    if (scan == kScanF3) { prog.review_filter = REVIEW_CORRECT; break; }
    if (scan == kScanF5) { prog.review_filter = REVIEW_INCORRECT; break; }
  }
  screen::clear_window(kOptionWindow);
}

void choose_start_point() {
  Program& prog = program();
  put_at(kOptionWindow, 1, 0, " F1   -  Start from beginning", kGrey);
  put_at(kOptionWindow, 3, 0, " F3   -  Start at Question 11", kGrey);
  put_at(kOptionWindow, 5, 0, " F5   -  Start at Question 21", kGrey);
  put_at(kOptionWindow, 7, 0, " F7   -  Start at Question 31", kGrey);
  put_at(kOptionWindow, 12, 0, kExitLine, kGrey);
  for (;;) {
    uint16_t key = screen::WINDOW_GETCHE(kScreenWindow);
    if ((key & 0xFF) == kAsciiEscape) pc::exit_program(-99);
    int scan = extended_scan(key);
    if (scan == kScanF1) { prog.file = 1; break; }
    if (scan == kScanF3) { prog.file = 2; break; }
    if (scan == kScanF5) { prog.file = 3; break; }
    if (scan == kScanF7) { prog.file = 4; break; }
  }
  screen::hide_window(kOptionWindow, 0);
}

int show_boundary_message(int message) {
  screen::show_window(kBoundaryWindow, 1);
  put_at(kBoundaryWindow, 1, 0,
         message == kFirstQuestionMessage ? "                 -FIRST QUESTION- "
                                          : "                  -LAST QUESTION- ",
         kLightRed);
  put_at(kBoundaryWindow, 5, 9, "<SPACE BAR> CONTINUE  :  <ESC> EXIT", kGrey);
  int ascii = 0;
  while (ascii != kAsciiEscape && ascii != kAsciiSpace)
    ascii = screen::WINDOW_GETCHE(kScreenWindow) & 0xFF;
  screen::hide_window(kBoundaryWindow, 0);
  return ascii;
}

int filter_test() {
  Program& prog = program();
  material::QuestionHeader header = material::decode_header(prog.questions.buffer.line(prog.start_line));
  int answer = answer_of(prog.record, header.number);
  bool searching = prog.review_filter != REVIEW_ALL;
  if (searching) {
    // Shown again on an open search screen, nothing is saved a second time.
    screen::show_window(kSearchWindow, 1);
    screen::clear_window(kSearchWindow);
    put_at(kSearchWindow, 15, 29, "S E A R C H I N G", kLightRed);
  }
  if (answer == header.best_answer) {
    prog.passed_correct += 1;
  } else {
    prog.passed_other += 1;
  }
  if (header.number == material::kQuestions) {
    if (prog.passed_correct == material::kQuestions && prog.review_filter == REVIEW_INCORRECT) {
      screen::hide_window(kSearchWindow, 0);
      return kNoIncorrect;
    }
    if (prog.passed_other == material::kQuestions && prog.review_filter == REVIEW_CORRECT) {
      screen::hide_window(kSearchWindow, 0);
      return kNoCorrect;
    }
  }
  if (!passes_filter(prog.review_filter, answer, header.best_answer)) return prog.search_direction;
  if (searching) screen::hide_window(kSearchWindow, 0);
  prog.passed_correct = 0;
  prog.passed_other = 0;
  return kPasses;
}

void run_option_loop() {
  Program& prog = program();
  for (;;) {
    screen::show_window(kScreenWindow, 1);
    screen::show_window(kTextWindow, 1);
    screen::put_text_at(24, 0, "  <ESC> OPTIONS :  <F1> HELP :", kGrey);
    screen::show_window(kPassageWindow, 1);
    put_at(kScreenWindow, 22, 0,
           " <SPACE BAR> CONTINUE :  <F3> PREVIOUS :  <F5> EXPLANATION :  <F6> CHOICES\n",
           kGrey);
    material::draw_passage_hint(24, 32, "PASSAGE| Line");
    if (prog.help_shown == 0) screen::show_help_page(prog.help, 0);
    prog.help_shown += 1;

    prog.position = 0;
    prog.passed_correct = 0;
    prog.passed_other = 0;
    choose_review_filter();
    choose_start_point();
    // Every review searches forward from its start point.
    prog.search_direction = 0;
    load_question_file(prog);
    prog.start_line = start_of(prog, 0);
    prog.position = 0;
    review_loop();
  }
}

}  // namespace zeb::explain
