#include "test_mode/exam_tools.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "material/questions.h"
#include "platform/pc.h"
#include "question/question_screen.h"
#include "screen/screen.h"

namespace zeb::test_mode {
namespace {

using namespace zeb::screen;
using namespace zeb::material;
using question::kMainWindow;
namespace attr = pc::attr;
namespace key = pc::key;

// The flag mark: window-0 row of the question label, right of the chart label.
constexpr int kFlagRow = 9, kFlagCol = 56;
constexpr char kFlagMark[] = "[FLAGGED FOR REVIEW]";
constexpr char kFlagBlank[] = "                    ";

// The question list: four columns of ten, one per question file.
constexpr int kListTop = 2, kListLeft = 6, kListBottom = 21, kListRight = 73;
constexpr int kCellWidth = 16, kCellCol = 1;
constexpr int kCountsRow = 11, kDetailRow = 12, kLegendRow = 14, kListKeysRow = 17;

constexpr int kCheckTop = 7, kCheckLeft = 12, kCheckBottom = 15, kCheckRight = 67;
constexpr int kNoticeTop = 4, kNoticeLeft = 24, kNoticeBottom = 9, kNoticeRight = 55;

int code_of(const ExamView& v, int q) { return v.record.answers[q - 1]; }
bool flagged(const ExamView& v, int q) { return v.exam.questions[q - 1].flagged; }
bool seen(const ExamView& v, int q) { return code_of(v, q) != ANSWER_NONE || v.exam.questions[q - 1].visits > 0; }

// The question's state in four columns: its answer's letter, "skip",
// "open" (seen, no answer yet) or "--" (not yet seen).
void state_word(const ExamView& v, int q, char (&out)[5]) {
  const int code = code_of(v, q);
  std::snprintf(out, sizeof out, "%s", "--  ");
  if (code == ANSWER_SKIPPED) {
    std::snprintf(out, sizeof out, "%s", "skip");
  } else if (code >= 1 && code <= 4) {
    const LetterSet set = v.outline.letters_known ? v.outline.letter_set[q - 1] : LetterSet::kABCD;
    std::snprintf(out, sizeof out, "%c   ", choice_letters(set)[code - 1]);
  } else if (code != ANSWER_NONE) {
    std::snprintf(out, sizeof out, "%s", "?   ");
  } else if (seen(v, q)) {
    std::snprintf(out, sizeof out, "%s", "open");
  }
}

void draw_cell(const ExamView& v, int q, int chosen) {
  const int row = (q - 1) % kQuestionsPerFile;
  const int col = kCellCol + kCellWidth * ((q - 1) / kQuestionsPerFile);
  char text[32];
  if (q > v.outline.questions) {
    std::snprintf(text, sizeof text, " %2d            ", q);
  } else {
    char state[5];
    state_word(v, q, state);
    std::snprintf(text, sizeof text, "%c%2d%c %s %s%c", q == chosen ? '>' : ' ', q,
                  q == v.current ? '*' : ' ', state, flagged(v, q) ? "FLAG" : "    ",
                  q == chosen ? '<' : ' ');
  }
  put_at(kListWindow, row, col, text, q == chosen ? attr::kReverse : attr::kNormal);
}

// Seconds as minutes and seconds.
void format_duration(char* out, std::size_t size, uint32_t seconds) {
  std::snprintf(out, size, "%u:%02u", seconds / 60, seconds % 60);
}

void draw_detail(const ExamView& v, int chosen) {
  char line[128];
  if (chosen > v.outline.questions) {
    std::snprintf(line, sizeof line, " Question %2d: not in this course", chosen);
  } else {
    const QuestionTrack& t = v.exam.questions[chosen - 1];
    char time[16];
    format_duration(time, sizeof time, t.seconds);
    std::snprintf(line, sizeof line, " Question %2d: %s on screen, %u %s, answer changed %u %s", chosen,
                  time, static_cast<unsigned>(t.visits), t.visits == 1 ? "visit" : "visits",
                  static_cast<unsigned>(t.changes), t.changes == 1 ? "time" : "times");
  }
  // Padded so that a shorter line covers a longer one.
  char padded[72];
  std::snprintf(padded, sizeof padded, "%-64.64s", line);
  put_at(kListWindow, kDetailRow, 0, padded, attr::kNormal);
}

void draw_list(const ExamView& v, int chosen) {
  for (int q = 1; q <= kQuestions; ++q) draw_cell(v, q, chosen);
  const OpenQuestions open = open_questions(v);
  char counts[80];
  std::snprintf(counts, sizeof counts,
                "Answered %2d  Skipped %2d  Open %2d  Not yet seen %2d  Flagged %2d",
                open.answered, open.skipped, open.unanswered - open.unseen, open.unseen,
                open.flagged);
  put_at(kListWindow, kCountsRow, 1, counts, attr::kNormal);
  draw_detail(v, chosen);
  put_at(kListWindow, kLegendRow, 0,
         " B  the answer   skip  skipped   open  seen, not answered", attr::kNormal);
  put_at(kListWindow, kLegendRow + 1, 0,
         " --  not yet seen   FLAG  flagged   *  on screen   > <  chosen", attr::kNormal);
  put_at(kListWindow, kListKeysRow, 5, "<ARROWS> MOVE :  <ENTER> GO TO :  <ESC> CLOSE",
         attr::kNormal);
}

int wrap(int q) { return (q - 1 + kQuestions) % kQuestions + 1; }

}  // namespace

void make_exam_tool_windows() {
  MAKE_WINDOW(kNoticeWindow, " TIME ", kNoticeTop, kNoticeLeft, kNoticeBottom, kNoticeRight, 1);
  MAKE_WINDOW(kListWindow, " QUESTIONS ", kListTop, kListLeft, kListBottom, kListRight, 1);
  MAKE_WINDOW(kCheckWindow, " BEFORE THE TEST ENDS ", kCheckTop, kCheckLeft, kCheckBottom,
              kCheckRight, 1);
}

OpenQuestions open_questions(const ExamView& v) {
  OpenQuestions open;
  for (int q = 1; q <= v.outline.questions && q <= kQuestions; ++q) {
    const int code = code_of(v, q);
    const bool is_flagged = flagged(v, q);
    if (code == ANSWER_SKIPPED) {
      ++open.skipped;
    } else if (code == ANSWER_NONE) {
      ++open.unanswered;
      if (!seen(v, q)) ++open.unseen;
    } else {
      ++open.answered;
    }
    if (is_flagged) ++open.flagged;
    if (open.first == 0 && (code == ANSWER_SKIPPED || code == ANSWER_NONE || is_flagged)) {
      open.first = q;
      open.first_state = code == ANSWER_SKIPPED ? "SKIPPED" : code == ANSWER_NONE ? "UNANSWERED" : "FLAGGED";
    }
  }
  return open;
}

void draw_flag_mark(bool is_flagged) {
  put_at(kMainWindow, kFlagRow, kFlagCol, is_flagged ? kFlagMark : kFlagBlank,
         is_flagged ? attr::kReverse : attr::kNormal);
}

int run_question_list(const ExamView& v) {
  int chosen = v.current >= 1 && v.current <= kQuestions ? v.current : 1;
  show_window(kListWindow, 2);
  draw_list(v, chosen);
  int result = 0;
  for (;;) {
    const uint16_t word = WINDOW_GETCHE(kMainWindow);
    const int ch = key::ascii(word);
    const int before = chosen;
    if (ch == key::ascii(key::kEscape) || word == key::kF4) break;
    if (ch == key::ascii(key::kEnter)) {
      if (chosen <= v.outline.questions) {
        result = chosen;
        break;
      }
      continue;
    }
    if (word == key::kUp) chosen = wrap(chosen - 1);
    if (word == key::kDown) chosen = wrap(chosen + 1);
    if (word == key::kLeft) chosen = wrap(chosen - kQuestionsPerFile);
    if (word == key::kRight) chosen = wrap(chosen + kQuestionsPerFile);
    if (word == key::kHome) chosen = 1;
    if (word == key::kEnd) chosen = kQuestions;
    if (chosen == before) continue;
    draw_cell(v, before, chosen);
    draw_cell(v, chosen, chosen);
    draw_detail(v, chosen);
  }
  hide_window(kListWindow, 0);
  return result;
}

bool check_wants_first_open(const OpenQuestions& open) {
  show_window(kCheckWindow, 2);
  put_at(kCheckWindow, 0, 2, "These questions are still open:", attr::kNormal);
  const struct {
    const char* label;
    int count;
  } lines[] = {{"Skipped", open.skipped}, {"Unanswered", open.unanswered}, {"Flagged", open.flagged}};
  for (int i = 0; i < 3; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "%-12s %2d", lines[i].label, lines[i].count);
    put_at(kCheckWindow, i + 2, 6, line, attr::kLightRed);
  }
  char keys[64];
  std::snprintf(keys, sizeof keys, "<SPACE BAR> GO TO QUESTION %2d :  <ESC> END THE TEST", open.first);
  put_at(kCheckWindow, 6, 1, keys, attr::kNormal);
  bool first = false;
  for (;;) {
    const int ch = key::ascii(WINDOW_GETCHE(kMainWindow));
    if (ch == key::ascii(key::kSpace)) {
      first = true;
      break;
    }
    if (ch == key::ascii(key::kEscape)) break;
  }
  hide_window(kCheckWindow, 0);
  return first;
}

void draw_review_start(int status_window, const OpenQuestions& open) {
  if (!open.any()) return;
  char line[64];
  std::snprintf(line, sizeof line, "<TAB> REVIEW FROM QUESTION %2d (%s)", open.first, open.first_state);
  put_at(status_window, 4, 7, line, attr::kNormal);
}

void show_five_minute_notice(int seconds_left) {
  show_window(kNoticeWindow, 2);
  // A test resumed with less than five minutes says what is really left.
  char text[32] = "FIVE MINUTES ARE LEFT";
  if (seconds_left < 300) {
    const int s = seconds_left < 0 ? 0 : seconds_left;
    std::snprintf(text, sizeof text, "ONLY %d:%02d IS LEFT", s / 60, s % 60);
  }
  put_at(kNoticeWindow, 1, 4, text, attr::kLightRed);
  put_at(kNoticeWindow, 2, 4, "(any key goes on)", attr::kNormal);
}

void hide_five_minute_notice() { hide_window(kNoticeWindow, 0); }

}  // namespace zeb::test_mode
