#include "question/question_screen.h"

#include <cstdio>

#include "platform/pc.h"
#include "question/chart_screen.h"
#include "question/passage_window.h"

namespace zeb::question {

using namespace zeb::screen;
namespace attr = pc::attr;

namespace {

// Interior rows and columns of the main window.
constexpr int kStudentRow = 0, kStudentLabelCol = 2, kStudentCol = 11;
constexpr int kTopicLabelCol = 46, kTopicCol = 52;
constexpr int kQuestionRow = 9, kQuestionLabelCol = 2, kNumberCol = 12, kChartLabelCol = 24;

constexpr char kChartLabel[] = " <F9> for GRAPH or SEE MANUAL ";
constexpr char kNoChartLabel[] = "                              ";

// Only these chart files exist; other numbers show the label alone.
constexpr int kCharts = 4;

constexpr const char* kAnswerKeys[2] = {"sabcd", "sfghj"};
constexpr const char* kLetterMarks[2][4] = {{"A ", "B ", "C ", "D "}, {"F ", "G ", "H ", "J "}};
// The "+" beside the letter says "best" where the reverse video cannot: to a
// screen reader, and in a copy of the screen without attributes.
constexpr const char* kBestMarks[2][4] = {{"A+", "B+", "C+", "D+"}, {"F+", "G+", "H+", "J+"}};

}  // namespace

void question_file_failed(pc::ReadStatus status) { check_read(status, "READ_FILE"); }

void make_question_windows(const char* title) {
  MAKE_WINDOW(kMainWindow, title, 0, 0, 24, 78, 0);
  MAKE_WINDOW(kTextWindow, "", 10, 2, 22, 76, 0);
  MAKE_WINDOW(kPassageWindow, "", 2, 3, 9, 75, 1);
  MAKE_WINDOW(kHelpWindow, "", 3, 4, 24, 77, 1);
}

void show_question_frame(const char* key_line) {
  show_window(kMainWindow, 1);
  show_window(kTextWindow, 1);
  put_text_at(24, 0, key_line, attr::kNormal);
}

void draw_question_header(const material::QuestionHeader& header, const char* student,
                          HeaderStyle style) {
  const bool with_topic = style == HeaderStyle::kWithTopic;
  char number[16];
  std::snprintf(number, sizeof number, with_topic ? " %2d " : "%2d", header.number);
  put_at(kMainWindow, kQuestionRow, kQuestionLabelCol, "QUESTION: ", attr::kNormal);
  put_at(kMainWindow, kQuestionRow, kNumberCol, number, attr::kYellow);
  if (header.graph > 0)
    put_at(kMainWindow, kQuestionRow, kChartLabelCol, kChartLabel, attr::kMagenta);
  else
    put_at(kMainWindow, kQuestionRow, kChartLabelCol, kNoChartLabel, attr::kNormal);
  put_at(kMainWindow, kStudentRow, kStudentLabelCol, "STUDENT: ", attr::kNormal);
  // The name is the student's text, never markup.
  WINDOW_XY(kMainWindow, kStudentRow, kStudentCol);
  window_put_text(kMainWindow, student, attr::kCyan);
  if (!with_topic) return;
  const int topic = header.topic >= 0 && header.topic <= 3 ? header.topic : 0;
  put_at(kMainWindow, kStudentRow, kTopicLabelCol, "TOPIC: ", attr::kNormal);
  put_at(kMainWindow, kStudentRow, kTopicCol, material::kTopicNames[topic], attr::kCyan);
}

bool common_key(const CommonKeys& keys, uint16_t key) {
  if (pc::key::ascii(key) != 0) return false;
  switch (pc::key::scan(key)) {
    case pc::key::scan(pc::key::kF1):
      show_help_page(*keys.help, 1);
      return true;
    case pc::key::scan(pc::key::kF9):
      if (keys.graph > 0 && keys.graph <= kCharts && lib().no_graphics == 0)
        show_chart(keys.graph, keys.number, keys.chart);
      return true;
    case pc::key::scan(pc::key::kHome):
      view_passage(*keys.passage);
      return true;
    case pc::key::scan(pc::key::kUp):
      scroll_passage_up(*keys.passage);
      return true;
    case pc::key::scan(pc::key::kDown):
      scroll_passage_down(*keys.passage);
      return true;
    default:
      return false;
  }
}

const char* key_letters(material::LetterSet set) { return kAnswerKeys[material::set_index(set)] + 1; }

const char* answer_keys(material::LetterSet set) { return kAnswerKeys[material::set_index(set)]; }

const char* letter_mark(material::LetterSet set, int choice) {
  if (choice < 1 || choice > 4) return "";
  return kLetterMarks[material::set_index(set)][choice - 1];
}

const char* best_answer_mark(material::LetterSet set, int choice) {
  if (choice < 1 || choice > 4) return "";
  return kBestMarks[material::set_index(set)][choice - 1];
}

}  // namespace zeb::question
