// The topic file: the reader, the tally of any answers against it, the
// percentages and every text the score screen and the report are made of.
#include "fuzz/harness.h"
#include "score/analysis.h"

namespace sc = zeb::score;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::fuzz::boot_once();
  if (size < 2) return 0;
  // The first 40 bytes pick the answers; the rest is the file.
  int16_t answers[40] = {};
  size_t used = size < 40 ? size / 2 : 40;
  for (size_t i = 0; i < used; ++i) answers[i] = static_cast<int16_t>(data[i] % 10);
  zeb::fuzz::write_file(sc::kTopicFileName, data + used, size - used);
  // Only an empty file is refused.
  const bool empty = size - used == 0 || data[used] == 0x1A;
  sc::AnswerKey key;
  if (sc::read_answer_key(key) != zeb::pc::ReadStatus::kOk) {
    if (!empty) __builtin_trap();
    return 0;
  }
  if (empty) __builtin_trap();
  sc::Totals totals = sc::tally_answers(answers, key);
  if (totals.correct < 0 || totals.correct > 40) __builtin_trap();
  for (int t = 1; t <= 3; ++t) {
    float p = sc::topic_percent(totals.tally, t);
    if (!(p >= 0.0f && p <= 100.0f)) __builtin_trap();
    if (sc::format_percent(p, 5).size() != 5) __builtin_trap();
    sc::screen_topic_row(totals, t);
  }
  sc::report_writes("Student\n", totals);
  return 0;
}
