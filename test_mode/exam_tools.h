// The exam tools of the timed test: the flag mark on the question row, the
// question list (F4), the check before the test ends, the line of the
// last-question window that offers the first open question, and the
// five-minute notice. Each reads without colour: every state is a word or
// a mark, and the chosen entry is also in reverse video.
#pragma once
#include "material/exam_record.h"
#include "material/questions.h"
#include "material/score_file.h"

namespace zeb::test_mode {

// Window slots of the tools; the test's own windows use 0, 1, 4, 6, 7, 8.
constexpr int kNoticeWindow = 5;
constexpr int kListWindow = 9;
constexpr int kCheckWindow = 10;
void make_exam_tool_windows();

// What the tools know of the course beyond the loaded file: how many
// questions it has, and each one's letter set once the four files have
// been looked through.
struct CourseOutline {
  bool letters_known = false;
  int questions = material::kQuestions;
  material::LetterSet letter_set[material::kQuestions] = {};
};

// Everything the tools look at, as the test has it now.
struct ExamView {
  const material::ScoreRecord& record;
  const material::ExamRecord& exam;
  const CourseOutline& outline;
  int current;  // the question on the screen
};

// The questions still open: skipped, not answered, or flagged, and the
// first of them in the test's order (0 when none is).
struct OpenQuestions {
  int answered = 0, skipped = 0, unanswered = 0, unseen = 0, flagged = 0;
  int first = 0;
  const char* first_state = "";  // "SKIPPED", "UNANSWERED" or "FLAGGED"
  bool any() const { return first != 0; }
};
OpenQuestions open_questions(const ExamView& view);

// "[FLAGGED FOR REVIEW]" in reverse on the question row, or blanks.
void draw_flag_mark(bool flagged);

// The question list until Enter (the chosen question's number) or Escape
// or F4 (0).
int run_question_list(const ExamView& view);

// Before the test ends for good with open questions: their counts, then
// Space (true: go to the first of them) or Escape (false: end the test).
bool check_wants_first_open(const OpenQuestions& open);

// The last-question window's line for Tab: where the review can start.
void draw_review_start(int status_window, const OpenQuestions& open);

// The notice of the time left: five minutes, or what is left when less.
void show_five_minute_notice(int seconds_left);
void hide_five_minute_notice();

}  // namespace zeb::test_mode
