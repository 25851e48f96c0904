// zeb_sx, the explanation program: the review of recorded answers by
// filter and start point, and the review question screen.
#pragma once
#include <cstdint>

#include "material/passage.h"
#include "material/questions.h"
#include "material/score_file.h"
#include "question/question_screen.h"
#include "screen/screen.h"

namespace zeb::explain {

// Window slots of the program beside the shared question screen's.
constexpr int kExplanationWindow = 2;
constexpr int kBoundaryWindow = 3;
constexpr int kSummaryWindow = 5;
// The options take the slot the other programs' chart window has; the
// chart and the search notice open full-screen in slot 9.
constexpr int kOptionWindow = 8;
constexpr int kSearchWindow = 9;

enum ReviewFilter : int16_t {
  REVIEW_ALL = 0,
  REVIEW_CORRECT = 1,
  REVIEW_INCORRECT = 2,
};

// Where the walk goes: what the review screen ended with (Escape back to
// the options, Space on, F3 back), or what the filter test found (a
// question that passes; a whole-course search that found none). kNone is
// the direction of a search not yet given one, which goes on.
enum class Step { kNone, kOptions, kNext, kPrevious, kPasses, kNoIncorrect, kNoCorrect };

// Everything the program keeps for its run.
struct Program {
  Program() : cursor(questions, material::ReadFileOptions{nullptr, true}, question::question_file_failed) {}
  material::ScoreRecord record;
  material::QuestionFile questions;
  material::PassageState passage;
  screen::HelpBuffer help{question::kHelpLines};
  // The loaded question file and the current question's place in it.
  material::CourseCursor cursor;

  int16_t review_filter = REVIEW_ALL;
  Step search_direction = Step::kNone;
  // Counted as int: an endless walk between the two ends of the course
  // must not wrap round to 40 again.
  long passed_correct = 0;
  long passed_other = 0;
  int help_shown = 0;
};

// The answer code recorded for a question number; 0 for a number the
// score file has no entry for.
int answer_of(const material::ScoreRecord& record, int number);

// The option selection and the walk through the course; never returns.
[[noreturn]] void run_option_loop(Program& prog);

// The review screen of the question whose header is on `start_line`:
// Step::kOptions, kNext or kPrevious.
Step review_question(Program& prog, int start_line);

}  // namespace zeb::explain
