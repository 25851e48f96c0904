// zeb_st: the tutorial driver. Resumes at the first unanswered question and
// presents every question from there to the last.
#include "material/history.h"
#include "platform/command_line.h"
#include "platform/pc.h"
#include "question/passage_window.h"
#include "tutorial/tutorial.h"

using namespace zeb;
using namespace zeb::screen;
using namespace zeb::tutorial;

namespace {

void write_scores(Tutorial& t) {
  t.scores.status = material::tutorial_status(t.scores);
  check_read(material::WRITE_SCORES(t.scores), "WRITE_SCORES");
  if (t.scores.status == material::STATUS_TUTORIAL_COMPLETED && !t.in_history) {
    t.in_history = true;
    material::record_attempt(material::AttemptMode::kTutorial, t.scores, -1);
  }
}

// Each first try goes to disk as soon as it is recorded, so that a crash
// or a kill loses at most the answer being given. A failure is not reported
// here: the menu has said so if the file cannot be written, and the save
// at the end reports it; the history waits for that save.
void keep_answers(Tutorial& t) {
  t.scores.status = material::tutorial_status(t.scores);
  (void)material::WRITE_SCORES(t.scores);
}

[[noreturn]] void end_run(Tutorial& t, bool write) {
  if (write) write_scores(t);
  pc::exit_program(-99);
}

// The first question without an answer code (1-40), 0 when every one has.
int resume_question(const material::ScoreRecord& record) {
  for (int i = 0; i < material::kQuestions; ++i)
    if (record.answers[i] == material::ANSWER_NONE) return i + 1;
  return 0;
}

}  // namespace

void zeb::tutorial::draw_frame_screen(const char* title) {
  question::make_question_windows(title);
  MAKE_WINDOW(kStatusWindow, " SESSION STATUS ", 14, 10, 24, 62, 1);
  MAKE_WINDOW(question::kGraphWindow, "", 0, 0, 24, 78, 0);
  question::show_question_frame("  <ESC> EXIT :  <F1> HELP :  <F8> STATUS ");
  question::draw_passage_hint(24, 41, ":  PASSAGE| Line");
  show_window(question::kPassageWindow, 1);
}

namespace {

[[noreturn]] void run(Tutorial& t) {
  begin_screen();
  draw_frame_screen(kTutorialTitle);
  draw_marker_line();

  check_read(HELP_FILE(t.help, "zeb_st.hlp"), "HELP_FILE");
  check_read(material::READ_SCORES(t.scores), "READ_SCORES");

  const int resume = resume_question(t.scores);
  if (resume == 0) {
    show_status_table(t.counts, kStatusAllAnswered);
    end_run(t, false);
  }
  t.cursor.go_to(resume);

  show_help_page(t.help, 0);
  // A closed terminal or a stop signal ends the run as Escape does, so the
  // first answers given in this run are not lost.
  pc::set_stop_hook([&t] { write_scores(t); });
  t.answer_recorded = keep_answers;

  for (;;) {
    // A short last file ends the course where its table ends.
    if (t.cursor.past_last_question()) {
      show_status_table(t.counts, kStatusLastQuestion);
      end_run(t, true);
    }
    if (run_tutorial_question(t, t.cursor.header_line()) == QuestionResult::kEscape) end_run(t, true);
    if (!t.cursor.next()) {
      show_status_table(t.counts, kStatusLastQuestion);
      end_run(t, true);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  zeb::pc::answer_command_line(argc, argv, "zeb_st",
                               "Tutorial Mode: each question in up to two tries, with explanations");
  start_up(StartupOptions{"zeb_st", false, true, kPassageScroll, nullptr, true});
  Tutorial t;
  if (retake_requested(argc, argv)) run_retake(t);
  run(t);
}
