// The answer key as_zeb.dat: the best answer and the topic of each of the
// forty questions, and the tally of a set of answer codes against it.
#pragma once
#include <cstdint>

#include "material/score_file.h"
#include "platform/dosfile.h"

namespace zeb::material {

constexpr const char* kAnswerKeyFileName = "as_zeb.dat";
constexpr int kKeyTopicSlots = 7;  // topic numbers 0 to 6

struct AnswerKey {
  int16_t best_answers[kQuestions] = {};
  int16_t topics[kQuestions] = {};
};

struct TopicTally {
  int16_t questions[kKeyTopicSlots] = {};
  int16_t correct[kKeyTopicSlots] = {};
};

struct Totals {
  int16_t correct = 0;
  TopicTally tally;
};

// Fills the key from the file in the current directory. A file without its
// heading line is an I/O error; what to do about a missing or empty key is
// the caller's choice.
[[nodiscard]] pc::ReadStatus read_answer_key(AnswerKey& key);

// Whether answer code `code` is right for question index `i` (0-39): only a
// choice 1 to 4 can be, so a damaged key's 0 or 9 never makes unanswered
// and skipped questions right.
bool answer_right(const AnswerKey& key, int i, int code);

// The questions of a record not answered right (wrong, skipped or
// unanswered): marks them in `missed` and gives their number.
int missed_questions(const int16_t (&answers)[kQuestions], const AnswerKey& key,
                     bool (&missed)[kQuestions]);

Totals tally_answers(const int16_t (&answers)[kQuestions], const AnswerKey& key);

}  // namespace zeb::material
