// zeb_st: the tutorial driver. Resumes at the first unanswered question and
// presents every question from there to the last.
#include <new>

#include "platform/command_line.h"
#include "platform/pc.h"
#include "tutorial/tutorial.h"

using namespace zeb;
using namespace zeb::screen;
using namespace zeb::tutorial;

namespace {

void write_scores() {
  material::ScoreRecord& record = tut().scores;
  record.status = material::tutorial_status(record);
  material::WRITE_SCORES(record);
}

// A closed terminal or a stop signal ends the run as Escape does, so the
// first answers given in this run are not lost.
void save_on_stop() { write_scores(); }

[[noreturn]] void end_run(bool write) {
  if (write) write_scores();
  pc::exit_program(-99);
}

}  // namespace

int main(int argc, char** argv) {
  zeb::pc::answer_command_line(argc, argv, "zeb_st",
                               "Tutorial Mode: each question in up to two tries, with explanations");
  start_up(StartupOptions{"zeb_st", false, true, kPassageScroll, nullptr});

  Tutorial& t = tut();
  for (int i = 0; i < 4; ++i) t.choice_columns[i] = 7 * i + 2;
  for (TopicCount& c : t.counts) c = TopicCount{};

  t.questions = new (std::nothrow) material::QuestionFile;
  t.help = new (std::nothrow) HelpBuffer(49);
  t.passage = new (std::nothrow) material::PassageState;
  if (!t.questions || !t.help || !t.passage) fatal_error(kMsgNoMemory, "MAIN");

  begin_screen();

  MAKE_WINDOW(0, " ZEB SCIENCE - [Tutorial Mode] ", 0, 0, 24, 78, 0);
  MAKE_WINDOW(1, "", 10, 2, 22, 76, 0);
  MAKE_WINDOW(7, "", 2, 3, 9, 75, 1);
  MAKE_WINDOW(4, "", 3, 4, 24, 77, 1);
  MAKE_WINDOW(6, " SESSION STATUS ", 14, 10, 24, 62, 1);
  MAKE_WINDOW(8, "", 0, 0, 24, 78, 0);

  show_window(0, 1);
  show_window(1, 1);
  put_text_at(24, 0, "  <ESC> EXIT :  <F1> HELP :  <F8> STATUS ", 0x07);
  material::draw_passage_hint(24, 41, ":  PASSAGE| Line");
  show_window(material::kPassageWindow, 1);
  WINDOW_XY(kScreenWindow, kMarkerRow, 0);
  WINDOW_PUTS(kScreenWindow, kMarkerLine, 0x07);

  HELP_FILE(*t.help, "zeb_st.hlp");
  material::READ_SCORES(t.scores);

  int resume = find_resume_question(t.scores);
  if (resume < 0) {
    show_status_table(kStatusAllAnswered);
    end_run(false);
  }
  int f = material::file_of_question(resume + 1);
  int p = material::position_of_question(resume + 1);
  material::READ_FILE(*t.questions, material::kQuestionFileNames[f]);
  int start = t.questions->question_start[p];

  show_help_page(*t.help, 0);
  pc::set_stop_hook(save_on_stop);

  for (;;) {
    // A short last file ends the course where its table ends.
    if (start == 0 && f == 4) {
      show_status_table(kStatusLastQuestion);
      end_run(true);
    }
    int r = run_tutorial_question(*t.questions, start, *t.help, *t.passage);
    if (r == kEscape) end_run(true);
    ++p;
    if (p > 9) {
      ++f;
      if (f > 4) {
        show_status_table(kStatusLastQuestion);
        end_run(true);
      }
      material::READ_FILE(*t.questions, material::kQuestionFileNames[f]);
      p = 0;
    }
    start = t.questions->question_start[p];
  }
}
