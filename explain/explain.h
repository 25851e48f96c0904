// zeb_sx, the explanation program: the review of recorded answers by
// filter and start point, and the review question screen.
#pragma once
#include <cstdint>

#include "material/passage.h"
#include "material/questions.h"
#include "material/score_file.h"
#include "screen/screen.h"

namespace zeb::explain {

// Window slots of the program.
constexpr int kScreenWindow = 0;
constexpr int kTextWindow = 1;
constexpr int kExplanationWindow = 2;
constexpr int kBoundaryWindow = 3;
constexpr int kHelpWindow = 4;
constexpr int kSummaryWindow = 5;
constexpr int kPassageWindow = 7;
constexpr int kOptionWindow = 8;
constexpr int kSearchWindow = 9;

enum ReviewFilter : int16_t {
  REVIEW_ALL = 0,
  REVIEW_CORRECT = 1,
  REVIEW_INCORRECT = 2,
};

// Results of the question screen and of the filter test.
constexpr int kResultOptions = -99;   // Escape: back to the options
constexpr int kResultNext = -98;      // Space
constexpr int kResultPrevious = -97;  // F3
constexpr int kNoIncorrect = -101;    // a whole-course search found nothing
constexpr int kNoCorrect = -102;
constexpr int kToggleExplanation = 99;  // F5
constexpr int kToggleSummary = 98;      // F6
// The filter test's answer for a question that passes; no search
// direction ever takes this value.
constexpr int kPasses = 1;

// Everything the program keeps for its run.
struct Program {
  material::ScoreRecord record;
  material::QuestionFile questions;
  material::PassageState passage;
  screen::HelpBuffer help{49};

  int16_t review_filter = REVIEW_ALL;
  int file = 1;       // f: the loaded question file
  int position = 0;   // p: the current question's place in it
  int start_line = 0;
  int search_direction = 0;
  // Counted as int: an endless walk between the two ends of the course
  // must not wrap round to 40 again.
  long passed_correct = 0;
  long passed_other = 0;
  int help_shown = 0;
};

Program& program();

// The answer code recorded for a question number; 0 for a number the
// score file has no entry for.
int answer_of(const material::ScoreRecord& record, int number);
bool passes_filter(int filter, int answer, int best_answer);

// Option selection and the course walk.
void run_option_loop();
void choose_review_filter();
void choose_start_point();
int show_boundary_message(int message);
int filter_test();

// The review question screen.
int review_question(int start_line);
int wait_review_key(int graph, int number);
void show_choice_summary(int best, int answer);

// The texts of one choice: " A " ... " J ", "skipped" for no answer.
const char* choice_text(int code, int letter_set);
// The letter marked in the question text: "A " ... "J ".
const char* letter_text(int code, int letter_set);

}  // namespace zeb::explain
