// The tutorial program zeb_st: the driver, the question screen with its two
// tries and explanations, and the per-topic status table.
#pragma once
#include <cstdint>

#include "material/passage.h"
#include "material/questions.h"
#include "material/score_file.h"
#include "question/question_screen.h"
#include "screen/screen.h"

namespace zeb::tutorial {

struct TopicCount {
  int16_t questions_shown = 0;
  int16_t correct_first = 0;
  int16_t correct_second = 0;
};
constexpr int kTopicSlots = 5;  // topics 1-3 occur; 0 and 4 are spare
using TopicCounts = TopicCount[kTopicSlots];

// Everything one run keeps from start to end.
struct Tutorial {
  Tutorial() : cursor(questions, material::ReadFileOptions{}, question::question_file_failed) {}
  material::ScoreRecord scores;
  material::QuestionFile questions;
  material::PassageState passage;
  screen::HelpBuffer help{question::kHelpLines};
  material::CourseCursor cursor;
  TopicCounts counts{};
  // The finished tutorial is in the history once.
  bool in_history = false;
  // The window library keeps the title's address, not a copy.
  char explanation_title[32] = {};
  // Called when a first try has been recorded: the tutorial saves it at
  // once; the retake, which never writes the score file, leaves it unset.
  void (*answer_recorded)(Tutorial& t) = nullptr;
};

// How a question ended: done, or Escape.
enum class QuestionResult { kDone, kEscape };

// The window and the closing key of the status table.
constexpr int kStatusWindow = 6;
enum StatusMode { kStatusDuringQuestion = 0, kStatusAllAnswered = 1, kStatusLastQuestion = 2 };
void show_status_table(const TopicCounts& counts, int mode);

// Presents the question whose header is on `header_line` of the loaded
// file.
QuestionResult run_tutorial_question(Tutorial& t, int header_line);
// The marker line under the choice letters, as the screen starts.
void draw_marker_line();
// The windows and the key line of the question screen, under `title`.
constexpr char kTutorialTitle[] = " ZEB SCIENCE - [Tutorial Mode] ";
constexpr char kRetakeTitle[] = " ZEB SCIENCE - [Retake Missed Questions] ";
void draw_frame_screen(const char* title);

// ---- The retake of the missed questions ----
// Whether the program was started for the retake.
bool retake_requested(int argc, char** argv);
// The questions to retake: those of a finished test (status 4) not
// answered right; none without the answer key.
int retake_questions(const material::ScoreRecord& record, bool (&missed)[material::kQuestions]);
// Runs the whole retake; never returns.
[[noreturn]] void run_retake(Tutorial& t);

}  // namespace zeb::tutorial
