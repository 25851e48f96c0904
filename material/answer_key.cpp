#include "material/answer_key.h"

#include <cstdio>

#include "platform/dosfile.h"

namespace zeb::material {
namespace {

constexpr int kHeadingChars = 23;
constexpr int kKeyChars = 2 * kQuestions;

bool in_tally(int topic) { return topic >= 0 && topic < kKeyTopicSlots; }

}  // namespace

pc::ReadStatus read_answer_key(AnswerKey& key) {
  pc::TextFile file;
  if (!file.open(kAnswerKeyFileName)) return pc::ReadStatus::kCantOpen;
  char heading[kHeadingChars + 1];
  if (!file.gets(heading, sizeof heading)) {
    file.close();
    return pc::ReadStatus::kIoError;
  }
  // The key is positional: whatever stands between the digits (a line end
  // included) takes a position of its own.
  for (int k = 0; k < kKeyChars; ++k) {
    int ch = file.get();
    if (ch == EOF) break;
    int16_t value = digit_value(ch);
    if (k < kQuestions) {
      key.best_answers[k] = value;
    } else {
      key.topics[k - kQuestions] = value;
    }
  }
  file.close();
  return pc::ReadStatus::kOk;
}

bool answer_right(const AnswerKey& key, int i, int code) {
  if (i < 0 || i >= kQuestions) return false;
  int best = key.best_answers[i];
  return best >= 1 && best <= 4 && code == best;
}

int missed_questions(const int16_t (&answers)[kQuestions], const AnswerKey& key,
                     bool (&missed)[kQuestions]) {
  int count = 0;
  for (int i = 0; i < kQuestions; ++i) {
    missed[i] = !answer_right(key, i, answers[i]);
    if (missed[i]) ++count;
  }
  return count;
}

Totals tally_answers(const int16_t (&answers)[kQuestions], const AnswerKey& key) {
  Totals totals;
  for (int i = 0; i < kQuestions; ++i) {
    bool right = answer_right(key, i, answers[i]);
    if (right) ++totals.correct;
    // Topics 7 to 9 only come from a damaged file; they have no slot.
    int t = key.topics[i];
    if (!in_tally(t)) continue;
    ++totals.tally.questions[t];
    if (right) ++totals.tally.correct[t];
  }
  return totals;
}

}  // namespace zeb::material
