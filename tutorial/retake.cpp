// The retake: the questions missed in the finished test on record (wrong,
// skipped or unanswered), in the tutorial's form, two tries each with the
// explanations and the hint. The score file is read and never written, so
// the test's answers stay as they were; the results go to the history.
#include <cstring>

#include "material/answer_key.h"
#include "material/history.h"
#include "platform/pc.h"
#include "tutorial/tutorial.h"

namespace zeb::tutorial {
namespace {

using namespace zeb::screen;

// What one retake keeps beside the tutorial's state.
struct Retake {
  bool asked[material::kQuestions] = {};
  bool answered = false;
  uint32_t started = 0;
  bool recorded = false;
};

// The retake's first tries, once, when anything was answered.
void record(Tutorial& t, Retake& r) {
  if (r.recorded || !r.answered) return;
  r.recorded = true;
  const int32_t seconds = static_cast<int32_t>(pc::clock_seconds() - r.started);
  material::record_attempt(material::AttemptMode::kRetake, t.scores, seconds, nullptr, r.asked);
}

[[noreturn]] void end_retake(Tutorial& t, Retake& r) {
  record(t, r);
  pc::exit_program(-99);
}

}  // namespace

bool retake_requested(int argc, char** argv) {
  // The menu starts the program with "retake" as its one argument, where
  // the tutorial gets "exec"; from a shell, --retake does the same.
  if (argc >= 1 && argv[0] != nullptr && std::strcmp(argv[0], "retake") == 0) return true;
  return argc >= 2 && argv[1] != nullptr && std::strcmp(argv[1], "--retake") == 0;
}

int retake_questions(const material::ScoreRecord& record, bool (&missed)[material::kQuestions]) {
  for (bool& m : missed) m = false;
  if (record.status != material::STATUS_TEST_COMPLETED) return 0;
  material::AnswerKey key;
  if (material::read_answer_key(key) != pc::ReadStatus::kOk) return 0;
  return material::missed_questions(record.answers, key, missed);
}

void run_retake(Tutorial& t) {
  begin_screen();
  draw_frame_screen(kRetakeTitle);
  draw_marker_line();
  check_read(HELP_FILE(t.help, "zeb_st.hlp"), "HELP_FILE");
  check_read(material::READ_SCORES(t.scores), "READ_SCORES");

  Retake r;
  if (retake_questions(t.scores, r.asked) == 0) pc::exit_program(-99);
  // The retake's own first tries take the places of the test's answers in
  // memory only; the score file is never written here.
  for (int16_t& code : t.scores.answers) code = material::ANSWER_NONE;

  // The tutorial's opening page speaks of the whole course and of resuming
  // it, which the retake does not do; its keys stay on F1.
  r.started = pc::clock_seconds();
  pc::set_stop_hook([&t, &r] { record(t, r); });

  for (int q = 1; q <= material::kQuestions; ++q) {
    if (!r.asked[q - 1]) continue;
    t.cursor.go_to(q);
    // A short last file has no question here.
    if (t.cursor.past_last_question()) {
      r.asked[q - 1] = false;
      continue;
    }
    const QuestionResult result = run_tutorial_question(t, t.cursor.header_line());
    if (t.scores.answers[q - 1] != material::ANSWER_NONE) r.answered = true;
    if (result == QuestionResult::kEscape) end_retake(t, r);
  }
  show_status_table(t.counts, kStatusLastQuestion);
  end_retake(t, r);
}

}  // namespace zeb::tutorial
