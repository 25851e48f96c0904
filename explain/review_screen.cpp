// The review question screen: the question with its passage, the choice
// summary and, on request, the explanation of the student's choice and of
// the best answer.
#include <cstdio>

#include "explain/explain.h"
#include "material/graph.h"

namespace zeb::explain {

using screen::WINDOW_PUTS;
using screen::WINDOW_XY;

namespace {

constexpr uint8_t kGrey = 0x07, kCyan = 0x03, kGreen = 0x0A, kLightRed = 0x0C,
                  kMagenta = 0x0D, kYellow = 0x0E, kReverse = 0x70;
constexpr int kScanF1 = 59, kScanF3 = 61, kScanF5 = 63, kScanF6 = 64, kScanF9 = 67,
              kScanHome = 71, kScanUp = 72, kScanDown = 80;
constexpr int kAsciiEscape = 27, kAsciiSpace = 32;
// The explanation line of a question with no chosen answer: READ_FILE
// puts "skipped" there.
constexpr int kSkippedLine = 2;

constexpr const char* kChoiceTexts[9] = {"skipped", " A ", " B ", " C ", " D ",
                                         " F ",     " G ", " H ", " J "};
constexpr const char* kLetterTexts[9] = {"", "A ", "B ", "C ", "D ", "F ", "G ", "H ", "J "};

// What the screen of one question keeps while its keys are read.
struct QuestionScreen {
  material::QuestionHeader header;
  material::QuestionBlocks blocks;
  int answer = 0;  // m
  int best = 0;    // c
  int lines = 0;   // L, the explanation window's text lines
  bool explanation_shown = false;
  int explanation_top = 18;
  bool summary_shown = true;
};

QuestionScreen g_question;

void put_at(int slot, int row, int col, const char* text, int attr) {
  WINDOW_XY(slot, row, col);
  WINDOW_PUTS(slot, text, attr);
}

// Index into the choice tables: codes 1-4 by letter set, anything else
// (no answer, skipped) the "skipped" entry.
int choice_index(int code, int letter_set) {
  if (code < 1 || code > 4) return 0;
  return code + 4 * (letter_set == 1 ? 1 : 0);
}

bool has_choice(int code) { return code >= 1 && code <= 4; }

int choice_lines_of(const QuestionScreen& q, int code) {
  return has_choice(code) ? q.header.choice_lines[code - 1] : 1;
}

void put_lines(int slot, const material::LineRange& range, int attr) {
  const material::QuestionBuffer& buffer = program().questions.buffer;
  for (int n = range.first; n <= range.last; ++n) WINDOW_PUTS(slot, buffer.line(n), attr);
}

void put_choice_block(int code, int attr) {
  if (!has_choice(code)) {
    WINDOW_PUTS(kExplanationWindow, program().questions.buffer.line(kSkippedLine), attr);
    return;
  }
  put_lines(kExplanationWindow, g_question.blocks.choice[code - 1], attr);
}

void put_choice_label(const char* label, int code) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %s\n", label, choice_text(code, g_question.header.letter_set));
  WINDOW_PUTS(kExplanationWindow, line, kGrey);
}

void toggle_explanation() {
  QuestionScreen& q = g_question;
  if (q.explanation_shown) {
    screen::hide_window(kExplanationWindow, 1);
    q.explanation_shown = false;
    return;
  }
  q.explanation_top = 18 - q.lines;
  screen::MAKE_WINDOW(kExplanationWindow, " EXPLANATION ", q.explanation_top, 3, 19, 77, 1);
  screen::show_window(kExplanationWindow, 2);
  screen::clear_window(kExplanationWindow);
  WINDOW_XY(kExplanationWindow, 0, 0);
  if (q.answer != q.best) {
    put_choice_label(" MY CHOICE:  ", q.answer);
    put_choice_block(q.answer, kLightRed);
  }
  put_choice_label(" BEST ANSWER:", q.best);
  put_choice_block(q.best, kGreen);
  q.explanation_shown = true;
}

void toggle_summary() {
  QuestionScreen& q = g_question;
  if (q.summary_shown) {
    screen::hide_window(kSummaryWindow, 0);
    q.summary_shown = false;
    return;
  }
  screen::show_window(kSummaryWindow, 4);
  show_choice_summary(q.best, q.answer);
  q.summary_shown = true;
}

// Up and Down first take a high explanation window down: the passage
// window lies under it.
void clear_passage_for_scroll() {
  QuestionScreen& q = g_question;
  if (!q.explanation_shown || q.explanation_top >= 10) return;
  screen::hide_window(kExplanationWindow, 1);
  q.explanation_shown = false;
}

}  // namespace

const char* choice_text(int code, int letter_set) {
  return kChoiceTexts[choice_index(code, letter_set)];
}

const char* letter_text(int code, int letter_set) {
  return kLetterTexts[choice_index(code, letter_set)];
}

void show_choice_summary(int best, int answer) {
  const QuestionScreen& q = g_question;
  int letter_set = q.header.letter_set;
  screen::clear_window(kSummaryWindow);
  int colour = answer == best ? kGreen : kLightRed;
  if (has_choice(answer)) {
    put_at(kSummaryWindow, 0, 5, choice_text(answer, letter_set), colour);
  } else {
    put_at(kSummaryWindow, 0, 3, "skipped", colour);
  }
  put_at(kSummaryWindow, 0, 12, "|", kGrey);
  put_at(kSummaryWindow, 0, 17, choice_text(best, letter_set), colour);
}

int wait_review_key(int graph, int number) {
  Program& prog = program();
  for (;;) {
    uint16_t key = screen::WINDOW_GETCHE(kScreenWindow);
    int ascii = key & 0xFF;
    if (ascii == kAsciiEscape) return kResultOptions;
    if (ascii == kAsciiSpace) return kResultNext;
    if (ascii != 0) continue;
    switch (key >> 8) {
      case kScanF3: return kResultPrevious;
      case kScanF5: return kToggleExplanation;
      case kScanF6: return kToggleSummary;
      case kScanF1: screen::show_help_page(prog.help, 1); break;
      case kScanF9:
        if (graph > 0 && graph <= 4 && screen::lib().no_graphics == 0)
          material::LOAD_GRAPH(material::kGraphFileNames[graph], graph, number,
                               material::GraphOptions{kSearchWindow, true});
        break;
      case kScanHome: material::view_passage(prog.passage); break;
      case kScanUp:
        clear_passage_for_scroll();
        material::scroll_passage_up(prog.passage);
        break;
      case kScanDown:
        clear_passage_for_scroll();
        material::scroll_passage_down(prog.passage);
        break;
      default: break;
    }
  }
}

int review_question(int start_line) {
  Program& prog = program();
  QuestionScreen& q = g_question;
  q = QuestionScreen{};
  q.header = material::decode_header(prog.questions.buffer.line(start_line));
  q.blocks = material::block_ranges(start_line, q.header);
  q.answer = answer_of(prog.record, q.header.number);
  q.best = q.header.best_answer;

  material::load_passage(prog.passage, q.header.passage, false);

  char number[16];
  std::snprintf(number, sizeof number, " %2d ", q.header.number);
  put_at(kScreenWindow, 9, 2, "QUESTION: ", kGrey);
  put_at(kScreenWindow, 9, 12, number, kYellow);
  if (q.header.graph > 0) {
    put_at(kScreenWindow, 9, 24, " <F9> for GRAPH or SEE MANUAL ", kMagenta);
  } else {
    put_at(kScreenWindow, 9, 24, "                              ", kGrey);
  }
  put_at(kScreenWindow, 0, 2, "STUDENT: ", kGrey);
  WINDOW_XY(kScreenWindow, 0, 11);
  screen::window_put_text(kScreenWindow, prog.record.student_name, kCyan);
  put_at(kScreenWindow, 0, 46, "TOPIC: ", kGrey);
  int topic = q.header.topic >= 0 && q.header.topic <= 3 ? q.header.topic : 0;
  put_at(kScreenWindow, 0, 52, material::kTopicNames[topic], kCyan);

  screen::clear_window(kTextWindow);
  WINDOW_XY(kTextWindow, 0, 0);
  put_lines(kTextWindow, q.blocks.text, kCyan);

  // The best answer's letter is marked once, with the text: drawn again
  // later it would land on whatever window lies over the text by then.
  if (has_choice(q.best))
    put_at(kTextWindow, q.header.choice_rows[q.best - 1], 0, letter_text(q.best, q.header.letter_set),
           kReverse);

  int best_lines = choice_lines_of(q, q.best);
  q.lines = best_lines + 1;
  if (q.answer != q.best) q.lines += choice_lines_of(q, q.answer) + 1;

  // The hardware cursor waits out of the way, bottom right.
  WINDOW_XY(kScreenWindow, 23, 76);
  q.explanation_shown = false;
  q.explanation_top = 18;
  q.summary_shown = true;
  screen::show_window(kSummaryWindow, 4);
  show_choice_summary(q.best, q.answer);

  int k = 0;
  for (;;) {
    k = wait_review_key(q.header.graph, q.header.number);
    if (k == kToggleExplanation) {
      toggle_explanation();
    } else if (k == kToggleSummary) {
      toggle_summary();
    } else {
      break;
    }
  }
  if (q.explanation_shown) screen::hide_window(kExplanationWindow, 1);
  screen::hide_window(kSummaryWindow, 0);
  return k;
}

}  // namespace zeb::explain
