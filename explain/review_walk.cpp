// The option selection and the walk through the course that finds the
// next or previous question passing the chosen filter.
#include "explain/explain.h"
#include "platform/pc.h"
#include "question/passage_window.h"

namespace zeb::explain {

using question::kMainWindow;
using screen::put_at;
namespace attr = pc::attr;
namespace key = pc::key;

namespace {

constexpr int kFirstQuestionMessage = 2, kLastQuestionMessage = 3;

constexpr const char kExitLine[] = "             <ESC> EXIT";

// Scan code of an extended key, 0 for keys with an ASCII code.
uint8_t extended_scan(uint16_t word) { return key::ascii(word) == 0 ? key::scan(word) : 0; }

bool passes_filter(int filter, int answer, int best_answer) {
  bool correct = answer == best_answer;
  switch (static_cast<ReviewFilter>(filter)) {
    case REVIEW_ALL: return true;
    case REVIEW_CORRECT: return correct;
    case REVIEW_INCORRECT: return !correct;
  }
  return true;
}

// The boundary window until Space or Escape; returns that key's code.
uint8_t show_boundary_message(int message) {
  screen::show_window(kBoundaryWindow, 1);
  put_at(kBoundaryWindow, 1, 0,
         message == kFirstQuestionMessage ? "                 -FIRST QUESTION- "
                                          : "                  -LAST QUESTION- ",
         attr::kLightRed);
  put_at(kBoundaryWindow, 5, 9, "<SPACE BAR> CONTINUE  :  <ESC> EXIT", attr::kNormal);
  uint8_t ascii = 0;
  while (ascii != key::ascii(key::kEscape) && ascii != key::ascii(key::kSpace))
    ascii = key::ascii(screen::WINDOW_GETCHE(kMainWindow));
  screen::hide_window(kBoundaryWindow, 0);
  return ascii;
}

// A boundary message ends the review on Escape; the search screen, when a
// search had it up, goes with it.
bool boundary_continues(Program& prog, int message, Step direction_on_space) {
  if (show_boundary_message(message) == key::ascii(key::kEscape)) {
    screen::hide_window(kSearchWindow, 0);
    return false;
  }
  if (prog.review_filter != REVIEW_ALL) prog.search_direction = direction_on_space;
  return true;
}

// Each step returns false when the student left the review at a boundary.
bool forward_step(Program& prog) {
  material::CourseCursor& cursor = prog.cursor;
  if (!cursor.next()) return boundary_continues(prog, kLastQuestionMessage, Step::kPrevious);
  // A damaged fourth file may hold no question at all; there is none
  // before its first to step back to.
  if (cursor.past_last_question() && cursor.position() > 0) {
    cursor.previous();
    return boundary_continues(prog, kLastQuestionMessage, Step::kPrevious);
  }
  return true;
}

bool backward_step(Program& prog) {
  if (prog.cursor.previous()) return true;
  return boundary_continues(prog, kFirstQuestionMessage, Step::kNext);
}

void choose_review_filter(Program& prog) {
  screen::show_window(kOptionWindow, 2);
  screen::clear_window(kOptionWindow);
  put_at(kOptionWindow, 1, 0, "   F1 to Examine ALL Answers      ", attr::kNormal);
  put_at(kOptionWindow, 4, 0, "   F3 to Examine CORRECT Answers  ", attr::kNormal);
  put_at(kOptionWindow, 7, 0, "   F5 to Examine INCORRECT Answers", attr::kNormal);
  if (prog.search_direction == Step::kNoIncorrect) {
    put_at(kOptionWindow, 11, 0, "           NO MATCHES FOUND", attr::kMagenta);
    prog.search_direction = Step::kNone;
  }
  put_at(kOptionWindow, 12, 0, kExitLine, attr::kNormal);
  for (;;) {
    const uint16_t word = screen::WINDOW_GETCHE(kMainWindow);
    if (key::ascii(word) == key::ascii(key::kEscape)) pc::exit_program(-99);
    const uint8_t scan = extended_scan(word);
    if (scan == key::scan(key::kF1)) { prog.review_filter = REVIEW_ALL; break; }
    if (scan == key::scan(key::kF3)) { prog.review_filter = REVIEW_CORRECT; break; }
    if (scan == key::scan(key::kF5)) { prog.review_filter = REVIEW_INCORRECT; break; }
  }
  screen::clear_window(kOptionWindow);
}

// The first question of the review: 1, 11, 21 or 31.
int choose_start_point() {
  put_at(kOptionWindow, 1, 0, " F1   -  Start from beginning", attr::kNormal);
  put_at(kOptionWindow, 3, 0, " F3   -  Start at Question 11", attr::kNormal);
  put_at(kOptionWindow, 5, 0, " F5   -  Start at Question 21", attr::kNormal);
  put_at(kOptionWindow, 7, 0, " F7   -  Start at Question 31", attr::kNormal);
  put_at(kOptionWindow, 12, 0, kExitLine, attr::kNormal);
  int file = 0;
  while (file == 0) {
    const uint16_t word = screen::WINDOW_GETCHE(kMainWindow);
    if (key::ascii(word) == key::ascii(key::kEscape)) pc::exit_program(-99);
    const uint8_t scan = extended_scan(word);
    if (scan == key::scan(key::kF1)) file = 1;
    if (scan == key::scan(key::kF3)) file = 2;
    if (scan == key::scan(key::kF5)) file = 3;
    if (scan == key::scan(key::kF7)) file = 4;
  }
  screen::hide_window(kOptionWindow, 0);
  return (file - 1) * material::kQuestionsPerFile + 1;
}

Step filter_test(Program& prog) {
  material::QuestionHeader header = material::decode_header(prog.questions.buffer.line(prog.cursor.header_line()));
  int answer = answer_of(prog.record, header.number);
  bool searching = prog.review_filter != REVIEW_ALL;
  if (searching) {
    // Shown again on an open search screen, nothing is saved a second time.
    screen::show_window(kSearchWindow, 1);
    screen::clear_window(kSearchWindow);
    put_at(kSearchWindow, 15, 29, "S E A R C H I N G", attr::kLightRed);
  }
  if (answer == header.best_answer) {
    prog.passed_correct += 1;
  } else {
    prog.passed_other += 1;
  }
  if (header.number == material::kQuestions) {
    if (prog.passed_correct == material::kQuestions && prog.review_filter == REVIEW_INCORRECT) {
      screen::hide_window(kSearchWindow, 0);
      return Step::kNoIncorrect;
    }
    if (prog.passed_other == material::kQuestions && prog.review_filter == REVIEW_CORRECT) {
      screen::hide_window(kSearchWindow, 0);
      return Step::kNoCorrect;
    }
  }
  if (!passes_filter(prog.review_filter, answer, header.best_answer)) return prog.search_direction;
  if (searching) screen::hide_window(kSearchWindow, 0);
  prog.passed_correct = 0;
  prog.passed_other = 0;
  return Step::kPasses;
}

void review_loop(Program& prog) {
  for (;;) {
    Step r = filter_test(prog);
    if (r == Step::kPasses) r = review_question(prog, prog.cursor.header_line());
    if (r == Step::kOptions) return;
    if (r == Step::kNoIncorrect || r == Step::kNoCorrect) {
      prog.search_direction = Step::kNoIncorrect;
      return;
    }
    if (r == Step::kPrevious) {
      prog.search_direction = Step::kPrevious;
      if (!backward_step(prog)) return;
      continue;
    }
    if (r == Step::kNext) prog.search_direction = Step::kNext;
    if (!forward_step(prog)) return;
  }
}

}  // namespace

void run_option_loop(Program& prog) {
  for (;;) {
    question::show_question_frame("  <ESC> OPTIONS :  <F1> HELP :");
    screen::show_window(question::kPassageWindow, 1);
    put_at(kMainWindow, 22, 0,
           " <SPACE BAR> CONTINUE :  <F3> PREVIOUS :  <F5> EXPLANATION :  <F6> CHOICES\n",
           attr::kNormal);
    question::draw_passage_hint(24, 32, "PASSAGE| Line");
    if (prog.help_shown == 0) screen::show_help_page(prog.help, 0);
    prog.help_shown += 1;

    prog.passed_correct = 0;
    prog.passed_other = 0;
    choose_review_filter(prog);
    const int start = choose_start_point();
    // Every review searches forward from its start point.
    prog.search_direction = Step::kNone;
    prog.cursor.go_to(start);
    review_loop(prog);
  }
}

}  // namespace zeb::explain
