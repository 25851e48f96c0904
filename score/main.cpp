// zeb_ss: the score and analysis program. Scores the answers of the score
// file against the answer key, shows the totals and the table by topic,
// and prints the same figures on F9.
#include <cstdio>
#include <string>

#include "material/exam_record.h"
#include "material/extra_time.h"
#include "material/history.h"
#include "material/questions.h"
#include "material/score_file.h"
#include "platform/command_line.h"
#include "platform/pc.h"
#include "score/analysis.h"
#include "score/progress.h"
#include "screen/screen.h"

namespace {

using namespace zeb;
using screen::put_at;
using screen::WINDOW_PUTS;
using screen::WINDOW_XY;

constexpr int kScoreWindow = 0;
constexpr int kHelpWindow = 4;
constexpr int kNoticeWindow = 9;
constexpr int kPrintRequest = 99;
constexpr int kHistoryRequest = 98;
constexpr int kPacingRequest = 97;


// Everything the score program reads at its start and shows from then on.
struct ScoreProgram {
  material::ScoreRecord record;
  score::AnswerKey key;
  score::Totals totals;
};

void show_totals(const ScoreProgram& p) {
  char number[16];
  put_at(kScoreWindow, 0, 1, "STUDENT: ", pc::attr::kNormal);
  WINDOW_XY(kScoreWindow, 0, 11);
  screen::window_put_text(kScoreWindow, p.record.student_name, pc::attr::kCyan);
  put_at(kScoreWindow, 2, 11, "Total Questions     = ", pc::attr::kNormal);
  put_at(kScoreWindow, 2, 35, "40", pc::attr::kCyan);
  put_at(kScoreWindow, 3, 11, "Questions Correct   = ", pc::attr::kNormal);
  std::snprintf(number, sizeof number, "%2d", p.totals.correct);
  put_at(kScoreWindow, 3, 35, number, pc::attr::kCyan);
  put_at(kScoreWindow, 4, 11, "Questions Incorrect = ", pc::attr::kNormal);
  std::snprintf(number, sizeof number, "%2d", material::kQuestions - p.totals.correct);
  put_at(kScoreWindow, 4, 35, number, pc::attr::kCyan);
  put_at(kScoreWindow, 5, 11, "Percent Correct     = ", pc::attr::kNormal);
  put_at(kScoreWindow, 5, 35, score::format_percent(score::overall_percent(p.totals.correct), 4).c_str(), pc::attr::kCyan);
}

int show_topic_table(const ScoreProgram& p) {
  put_at(kScoreWindow, 7, 0, "     TOPIC                        QUESTIONS   CORRECT   PERCENT  ", pc::attr::kNormal);
  for (int topic = 1; topic <= score::kShownTopics; ++topic)
    put_at(kScoreWindow, 7 + topic, 0, score::screen_topic_row(p.totals, topic).c_str(), pc::attr::kCyan);
  put_at(kScoreWindow, 22, 0, "<ESC> EXIT :  <F9> PRINT  ", pc::attr::kNormal);
  for (;;) {
    uint16_t key = screen::WINDOW_GETCHE(kScoreWindow);
    if (pc::key::ascii(key) == pc::key::ascii(pc::key::kEscape)) pc::exit_program(-99);
    if (pc::key::scan(key) == pc::key::scan(pc::key::kF9)) return kPrintRequest;
    if (key == pc::key::kF5) return kHistoryRequest;
    if (key == pc::key::kF6) return kPacingRequest;
  }
}

// A file's name as window 9 has room for it, in plain characters.
std::string notice_name(std::string name, std::size_t room) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  if (name.size() > room) name = name.substr(0, room - 3) + "...";
  return name;
}

// A report that could not go out: the notice waits for the Space bar, as
// the port's own notices do.
void show_cannot_write(const std::string& name) {
  screen::clear_window(kNoticeWindow);
  WINDOW_XY(kNoticeWindow, 1, 2);
  WINDOW_PUTS(kNoticeWindow, ("CANNOT WRITE " + notice_name(name, 14)).c_str(), pc::attr::kRed);
  WINDOW_XY(kNoticeWindow, 2, 2);
  WINDOW_PUTS(kNoticeWindow, "<Space Bar to Continue>", pc::attr::kRed);
  screen::wait_for_space();
}

// The report went out: said until the next key (which is left for the
// score screen) or for two seconds.
void show_sent() {
  screen::clear_window(kNoticeWindow);
  std::string file = pc::printer_file_name();
  if (file.empty()) {
    WINDOW_XY(kNoticeWindow, 1, 1);
    WINDOW_PUTS(kNoticeWindow, "REPORT SENT TO THE PRINTER", pc::attr::kLightGreen);
  } else {
    WINDOW_XY(kNoticeWindow, 0, 7);
    WINDOW_PUTS(kNoticeWindow, "REPORT SENT TO", pc::attr::kLightGreen);
    std::string name = notice_name(file, 27);
    WINDOW_XY(kNoticeWindow, 1, static_cast<int>(1 + (27 - name.size()) / 2));
    WINDOW_PUTS(kNoticeWindow, name.c_str(), pc::attr::kLightGreen);
  }
  const uint32_t until = pc::clock_seconds() + 2;
  while (pc::clock_seconds() < until) {
    const uint32_t before = pc::clock_seconds();
    if (pc::key_waiting()) break;
    // A key wait that came back at once (no more keys to come) still lets
    // the time pass.
    if (pc::clock_seconds() == before) pc::sleep_until(before + 1);
  }
}

void print_report(const ScoreProgram& p) {
  screen::show_window(kNoticeWindow);
  const std::string unwritable = pc::printer_unwritable();
  if (!unwritable.empty()) {
    show_cannot_write(unwritable);
  } else {
    WINDOW_XY(kNoticeWindow, 1, 7);
    WINDOW_PUTS(kNoticeWindow, "P R I N T I N G", pc::attr::kLightGreen);
    if (screen::check_printer() == 0) {
      // Each line goes to the printer as soon as it is made, while the
      // notice is up; after the last one the report is a finished job.
      bool whole = true;
      for (const std::string& bytes : score::report_writes(p.record.student_name, p.totals))
        whole = whole && pc::printer_write(bytes);
      for (const std::string& bytes : score::report_added_writes(p.record, p.key, pc::date_time(),
                                                                 material::read_test_time()))
        whole = whole && pc::printer_write(bytes);
      whole = pc::printer_end_job() && whole;
      if (whole) {
        show_sent();
      } else {
        std::string file = pc::printer_file_name();
        show_cannot_write(file.empty() ? "THE PRINTER" : file);
      }
    }
  }
  screen::hide_window(kNoticeWindow, 0);
}

// The seconds test mode kept for each question of the test on record; a
// tutorial's record or a file of another student has none.
score::Pacing test_pacing(const ScoreProgram& p) {
  material::ExamRecord exam;
  const bool test = p.record.status == material::STATUS_TEST_IN_PROGRESS ||
                    p.record.status == material::STATUS_TEST_COMPLETED;
  if (!test || !material::read_exam_record(p.record.student_name, exam)) return {};
  uint32_t seconds[material::kQuestions];
  for (int i = 0; i < material::kQuestions; ++i) seconds[i] = exam.questions[i].seconds;
  int passages[material::kQuestions];
  material::read_question_passages(passages);
  return score::pacing_lines(seconds, p.key, passages, material::read_test_time());
}

}  // namespace

int main(int argc, char** argv) {
  zeb::pc::answer_command_line(argc, argv, "zeb_ss",
                               "Score & Analysis: the totals and a table by topic, on screen and on paper");
  screen::StartupOptions options;
  options.program_name = "zeb_ss";
  options.printer_wait_hook = screen::wait_for_space;
  screen::start_up(options);
  ScoreProgram program;
  screen::HelpBuffer help(49);

  screen::begin_screen();
  screen::MAKE_WINDOW(kScoreWindow, " ZEB SCIENCE - [Score & Analysis] ", 0, 0, 24, 78, 1);
  screen::MAKE_WINDOW(kHelpWindow, "", 1, 1, 23, 77, 1);
  screen::MAKE_WINDOW(kNoticeWindow, "", 19, 25, 23, 55, 1);
  screen::show_window(kScoreWindow);

  screen::check_read(screen::HELP_FILE(help, score::kHelpFileName), "HELP_FILE");
  screen::check_read(material::READ_SCORES(program.record), "READ_SCORES");
  screen::check_read(score::read_answer_key(program.key), score::kTopicReaderTag);
  screen::show_score_help(help);

  program.totals = score::tally_answers(program.record.answers, program.key);
  show_totals(program);
  for (;;) {
    switch (show_topic_table(program)) {
      case kPrintRequest: print_report(program); break;
      case kHistoryRequest: score::show_history(material::student_name(program.record), material::read_own_history(program.record)); break;
      case kPacingRequest: score::show_pacing(test_pacing(program)); break;
      default: break;
    }
  }
}
