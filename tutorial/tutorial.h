// The tutorial program zeb_st: the driver, the question screen with its two
// tries and explanations, and the per-topic status table.
#pragma once
#include <cstdint>

#include "material/passage.h"
#include "material/questions.h"
#include "material/score_file.h"
#include "screen/screen.h"

namespace zeb::tutorial {

// ---- Program-wide values ----

struct TopicCount {
  int16_t questions_shown = 0;
  int16_t correct_first = 0;
  int16_t correct_second = 0;
};
constexpr int kTopicSlots = 5;  // topics 1-3 occur; 0 and 4 are spare
using TopicCounts = TopicCount[kTopicSlots];

// Everything one run keeps from start to end.
struct Tutorial {
  material::ScoreRecord scores;
  material::QuestionFile* questions = nullptr;
  material::PassageState* passage = nullptr;
  screen::HelpBuffer* help = nullptr;
  TopicCounts counts{};
  int choice_columns[4] = {};
};
Tutorial& tut();

// ---- Windows of zeb_st ----
constexpr int kScreenWindow = 0;
constexpr int kTextWindow = 1;
constexpr int kExplanationWindow = 2;
constexpr int kHintWindow = 3;
constexpr int kStatusWindow = 6;
constexpr int kGraphWindow = 8;

// Window-0 rows of the answer area (screen rows 22 and 23).
constexpr int kLettersRow = 21;
constexpr int kMarkerRow = 22;

extern const char* const kMarkerLine;
extern const char* const kLettersRows[2];

constexpr int kDone = 32;
constexpr int kEscape = -99;

// ---- Status table ----
enum StatusMode { kStatusDuringQuestion = 0, kStatusAllAnswered = 1, kStatusLastQuestion = 2 };
void show_status_table(int mode);

// ---- Question screen ----
// 32 when the question is done, -99 on Escape.
int run_tutorial_question(material::QuestionFile& file, int header_line, const screen::HelpBuffer& help,
                          material::PassageState& passage);

// The values of the question on screen that the waits share.
struct QuestionView {
  material::QuestionHeader header;
  material::QuestionBlocks blocks;
  int first_try_choice = -1;
  const material::QuestionBuffer* buffer = nullptr;
  const screen::HelpBuffer* help = nullptr;
  material::PassageState* passage = nullptr;
};

int select_choice(QuestionView& q, const char* key_letters);
void show_explanation_window(const QuestionView& q, int n, int choice, int attr);
int wait_before_second_try(QuestionView& q, int n, int choice, int attr);
int wait_after_result(QuestionView& q, int n, int choice, int attr);
void mark_best_answer(const QuestionView& q, int choice_number);
void mark_wrong_choice(const QuestionView& q, int choice_number);
void reset_answer_rows(int letter_set);

// ---- Driver ----
// Index 0-39 of the first answer code 0, or -1 when every code is set.
int find_resume_question(const material::ScoreRecord& record);

}  // namespace zeb::tutorial
