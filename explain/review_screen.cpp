// The review question screen: the question with its passage, the choice
// summary and, on request, the explanation of the student's choice and of
// the best answer.
#include <cstdio>

#include "explain/explain.h"
#include "platform/pc.h"
#include "question/passage_window.h"

namespace zeb::explain {

using question::kMainWindow;
using question::kTextWindow;
using screen::put_at;
using screen::WINDOW_PUTS;
using screen::WINDOW_XY;
namespace attr = pc::attr;
namespace key = pc::key;

namespace {

// The explanation line of a question with no chosen answer: READ_FILE
// puts "skipped" there.
constexpr int kSkippedLine = 2;
// The explanation window ends above the summary.
constexpr int kExplanationBottom = 19;

constexpr const char* kChoiceTexts[9] = {"skipped", " A ", " B ", " C ", " D ",
                                         " F ",     " G ", " H ", " J "};

// What the screen of one question keeps while its keys are read.
struct QuestionScreen {
  material::QuestionHeader header;
  material::QuestionBlocks blocks;
  int answer = 0;  // the student's answer code
  int best = 0;    // the best answer's code
  int lines = 0;   // the explanation window's text lines
  bool explanation_shown = false;
  int explanation_top = kExplanationBottom - 1;
  bool summary_shown = true;
};

bool has_choice(int code) { return code >= 1 && code <= 4; }

// The summary's text of an answer code: " A " ... " J ", "skipped" for
// no answer.
const char* choice_text(int code, material::LetterSet set) {
  if (!has_choice(code)) return kChoiceTexts[0];
  return kChoiceTexts[code + 4 * material::set_index(set)];
}

int choice_lines_of(const QuestionScreen& q, int code) {
  return has_choice(code) ? q.header.choice_lines[code - 1] : 1;
}

void put_lines(const Program& prog, int slot, const material::LineRange& range, int attr) {
  for (int n = range.first; n <= range.last; ++n) WINDOW_PUTS(slot, prog.questions.buffer.line(n), attr);
}

void put_choice_block(const Program& prog, const QuestionScreen& q, int code, int attr) {
  if (!has_choice(code)) {
    WINDOW_PUTS(kExplanationWindow, prog.questions.buffer.line(kSkippedLine), attr);
    return;
  }
  put_lines(prog, kExplanationWindow, q.blocks.choice[code - 1], attr);
}

void put_choice_label(const QuestionScreen& q, const char* label, int code) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %s\n", label, choice_text(code, q.header.letter_set));
  WINDOW_PUTS(kExplanationWindow, line, attr::kNormal);
}

void toggle_explanation(const Program& prog, QuestionScreen& q) {
  if (q.explanation_shown) {
    screen::hide_window(kExplanationWindow, 1);
    q.explanation_shown = false;
    return;
  }
  q.explanation_top = kExplanationBottom - 1 - q.lines;
  screen::MAKE_WINDOW(kExplanationWindow, " EXPLANATION ", q.explanation_top, 3, kExplanationBottom, 77, 1);
  screen::show_window(kExplanationWindow, 2);
  screen::clear_window(kExplanationWindow);
  WINDOW_XY(kExplanationWindow, 0, 0);
  if (q.answer != q.best) {
    put_choice_label(q, " MY CHOICE:  ", q.answer);
    put_choice_block(prog, q, q.answer, attr::kLightRed);
  }
  put_choice_label(q, " BEST ANSWER:", q.best);
  put_choice_block(prog, q, q.best, attr::kLightGreen);
  q.explanation_shown = true;
}

// The student's choice and the best answer, green when they are one and
// red when not, with a word that says the same.
void show_choice_summary(const QuestionScreen& q) {
  const material::LetterSet letter_set = q.header.letter_set;
  screen::clear_window(kSummaryWindow);
  const int colour = q.answer == q.best ? attr::kLightGreen : attr::kLightRed;
  if (has_choice(q.answer)) {
    put_at(kSummaryWindow, 0, 5, choice_text(q.answer, letter_set), colour);
  } else {
    put_at(kSummaryWindow, 0, 3, "skipped", colour);
  }
  put_at(kSummaryWindow, 0, 12, "|", attr::kNormal);
  put_at(kSummaryWindow, 0, 17, choice_text(q.best, letter_set), colour);
  // The word says what the colour says, for a monochrome screen and a
  // screen reader.
  put_at(kSummaryWindow, 0, 21, q.answer == q.best ? "AGREE" : "DIFFER", colour);
}

void toggle_summary(QuestionScreen& q) {
  if (q.summary_shown) {
    screen::hide_window(kSummaryWindow, 0);
    q.summary_shown = false;
    return;
  }
  screen::show_window(kSummaryWindow, 4);
  show_choice_summary(q);
  q.summary_shown = true;
}

// Up and Down first take a high explanation window down: the passage
// window lies under it.
void clear_passage_for_scroll(QuestionScreen& q) {
  if (!q.explanation_shown || q.explanation_top >= question::kBelowPassageRow) return;
  screen::hide_window(kExplanationWindow, 1);
  q.explanation_shown = false;
}

// The keys of the review screen until one that leaves it; F5 and F6 show
// and hide the explanation and the choice summary on the way.
Step wait_review_key(Program& prog, QuestionScreen& q) {
  const question::CommonKeys common{&prog.help, &prog.passage, q.header.graph, q.header.number,
                                    question::GraphOptions{kSearchWindow, true}};
  for (;;) {
    const uint16_t word = screen::WINDOW_GETCHE(kMainWindow);
    const uint8_t ascii = key::ascii(word);
    if (ascii == key::ascii(key::kEscape)) return Step::kOptions;
    if (ascii == key::ascii(key::kSpace)) return Step::kNext;
    if (ascii != 0) continue;
    if (word == key::kF3) return Step::kPrevious;
    if (word == key::kF5) {
      toggle_explanation(prog, q);
      continue;
    }
    if (word == key::kF6) {
      toggle_summary(q);
      continue;
    }
    if (word == key::kUp || word == key::kDown) clear_passage_for_scroll(q);
    question::common_key(common, word);
  }
}

}  // namespace

int answer_of(const material::ScoreRecord& record, int number) {
  if (number < 1 || number > material::kQuestions) return material::ANSWER_NONE;
  return record.answers[number - 1];
}

Step review_question(Program& prog, int start_line) {
  QuestionScreen q;
  q.header = material::decode_header(prog.questions.buffer.line(start_line));
  q.blocks = material::block_ranges(start_line, q.header);
  q.answer = answer_of(prog.record, q.header.number);
  q.best = q.header.best_answer;

  screen::check_read(question::load_passage(prog.passage, q.header.passage, false), "PAR_FILE");
  question::draw_question_header(q.header, prog.record.student_name, question::HeaderStyle::kWithTopic);

  screen::clear_window(kTextWindow);
  WINDOW_XY(kTextWindow, 0, 0);
  put_lines(prog, kTextWindow, q.blocks.text, attr::kCyan);
  // The best answer's letter is marked once, with the text: drawn again
  // later it would land on whatever window lies over the text by then.
  if (has_choice(q.best))
    put_at(kTextWindow, q.header.choice_rows[q.best - 1], 0, question::best_answer_mark(q.header.letter_set, q.best),
           attr::kReverse);

  const int best_lines = choice_lines_of(q, q.best);
  q.lines = best_lines + 1;
  if (q.answer != q.best) q.lines += choice_lines_of(q, q.answer) + 1;

  // The hardware cursor waits out of the way, bottom right.
  WINDOW_XY(kMainWindow, 23, 76);
  screen::show_window(kSummaryWindow, 4);
  show_choice_summary(q);

  const Step result = wait_review_key(prog, q);
  if (q.explanation_shown) screen::hide_window(kExplanationWindow, 1);
  screen::hide_window(kSummaryWindow, 0);
  return result;
}

}  // namespace zeb::explain
