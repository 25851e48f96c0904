// zeb_ss: the score and analysis program. Scores the answers of the score
// file against the answer key, shows the totals and the table by topic,
// and prints the same figures on F9.
#include <cstdio>

#include "material/score_file.h"
#include "platform/command_line.h"
#include "platform/pc.h"
#include "score/analysis.h"
#include "screen/screen.h"

namespace {

using namespace zeb;
using screen::WINDOW_PUTS;
using screen::WINDOW_XY;

constexpr int kScoreWindow = 0;
constexpr int kHelpWindow = 4;
constexpr int kNoticeWindow = 9;
constexpr int kPrintRequest = 99;
constexpr int kScanF9 = 67;

constexpr uint8_t kGrey = 0x07, kCyan = 0x03, kGreen = 0x0A;

material::ScoreRecord g_record;
score::AnswerKey g_key;
score::Totals g_totals;

void put_at(int row, int col, const char* text, int attr) {
  WINDOW_XY(kScoreWindow, row, col);
  WINDOW_PUTS(kScoreWindow, text, attr);
}

void show_totals() {
  char number[16];
  put_at(0, 1, "STUDENT: ", kGrey);
  WINDOW_XY(kScoreWindow, 0, 11);
  screen::window_put_text(kScoreWindow, g_record.student_name, kCyan);
  put_at(2, 11, "Total Questions     = ", kGrey);
  put_at(2, 35, "40", kCyan);
  put_at(3, 11, "Questions Correct   = ", kGrey);
  std::snprintf(number, sizeof number, "%2d", g_totals.correct);
  put_at(3, 35, number, kCyan);
  put_at(4, 11, "Questions Incorrect = ", kGrey);
  std::snprintf(number, sizeof number, "%2d", material::kQuestions - g_totals.correct);
  put_at(4, 35, number, kCyan);
  put_at(5, 11, "Percent Correct     = ", kGrey);
  put_at(5, 35, score::format_percent(score::overall_percent(g_totals.correct), 4).c_str(), kCyan);
}

int show_topic_table() {
  put_at(7, 0, "     TOPIC                        QUESTIONS   CORRECT   PERCENT  ", kGrey);
  for (int topic = 1; topic <= score::kShownTopics; ++topic)
    put_at(7 + topic, 0, score::screen_topic_row(g_totals, topic).c_str(), kCyan);
  put_at(22, 0, "<ESC> EXIT :  <F9> PRINT  ", kGrey);
  for (;;) {
    uint16_t key = screen::WINDOW_GETCHE(kScoreWindow);
    if ((key & 0xFF) == 27) pc::exit_program(-99);
    if (key >> 8 == kScanF9) return kPrintRequest;
  }
}

void print_report() {
  screen::show_window(kNoticeWindow);
  WINDOW_XY(kNoticeWindow, 1, 7);
  WINDOW_PUTS(kNoticeWindow, "P R I N T I N G", kGreen);
  if (screen::check_printer() == 0) {
    // Each line goes to the printer as soon as it is made, while the
    // notice is up; a printer that fails part-way is not noticed.
    for (const std::string& bytes : score::report_writes(g_record.student_name, g_totals))
      pc::printer_write(bytes);
  }
  screen::hide_window(kNoticeWindow, 0);
}

}  // namespace

int main(int argc, char** argv) {
  zeb::pc::answer_command_line(argc, argv, "zeb_ss",
                               "Score & Analysis: the totals and a table by topic, on screen and on paper");
  screen::StartupOptions options;
  options.program_name = "zeb_ss";
  options.printer_wait_hook = screen::wait_for_space;
  screen::start_up(options);
  g_totals = score::Totals{};
  screen::HelpBuffer help(49);

  screen::begin_screen();
  screen::MAKE_WINDOW(kScoreWindow, " ZEB SCIENCE - [Score & Analysis] ", 0, 0, 24, 78, 1);
  screen::MAKE_WINDOW(kHelpWindow, "", 1, 1, 23, 77, 1);
  screen::MAKE_WINDOW(kNoticeWindow, "", 19, 25, 23, 55, 1);
  screen::show_window(kScoreWindow);

  screen::HELP_FILE(help, score::kHelpFileName);
  material::READ_SCORES(g_record);
  score::read_topic_file(g_key);
  screen::show_score_help(help);

  g_totals = score::tally_answers(g_record.answers, g_key);
  show_totals();
  for (;;) {
    if (show_topic_table() == kPrintRequest) print_report();
  }
}
