// The tutorial's question screen: two tries, the explanation of each
// choice taken, and a hint before the second try.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "question/passage_window.h"
#include "tutorial/tutorial.h"

namespace zeb::tutorial {

using namespace zeb::screen;
using material::QuestionHeader;
using question::kBelowPassageRow;
using question::kGraphWindow;
using question::kMainWindow;
using question::kTextWindow;
namespace attr = pc::attr;
namespace key = pc::key;

namespace {

constexpr int kExplanationWindow = 2;
constexpr int kHintWindow = 3;

// Main-window rows of the answer area (screen rows 22 and 23).
constexpr int kLettersRow = 21;
constexpr int kMarkerRow = 22;

// Four brackets, seven columns apart.
constexpr int kChoices = 4;
// What select_choice returns for Escape.
constexpr int kEscaped = -1;
int choice_column(int choice) { return 7 * choice + 2; }

constexpr char kMarkerLine[] =
    " [ ]    [ ]    [ ]    [ ] :                                               \n";
constexpr const char* kLettersRows[2] = {"  A      B      C      D", "  F      G      H      J"};
constexpr char kBestTitle[] = " BEST ANSWER ";
constexpr char kWrongTitle[] = " INCORRECT CHOICE ";
constexpr char kBlanks63[] = "                                                               ";
constexpr char kBeforeSecondTryPrompt[] =
    " <SPACE BAR> CONTINUE :  <F5> EXPLANATION                    \n";
// The same prompt when the question carries a hint to offer on F6.
constexpr char kBeforeSecondTryHintPrompt[] =
    " <SPACE BAR> CONTINUE :  <F5> EXPLANATION :  <F6> HINT       \n";
constexpr char kAfterResultPrompt[] =
    " <SPACE BAR> CONTINUE :  <F5> EXPLANATION                                 \n";

// The explanation and the hint windows end on this row.
constexpr int kLowestWindowRow = 21;

// The values of the question on screen that the waits share.
struct QuestionView {
  Tutorial& tutorial;
  QuestionHeader header;
  material::QuestionBlocks blocks;
  question::CommonKeys common;
  TopicCount* count = nullptr;
  int first_try_choice = -1;
};


TopicCount* topic_count(Tutorial& t, const QuestionHeader& h) {
  if (h.topic < 0 || h.topic >= kTopicSlots) return nullptr;
  return &t.counts[h.topic];
}

// The explanation window's text lines for a choice (0-3).
int explanation_lines(const QuestionView& q, int choice) {
  if (choice < 0 || choice >= kChoices) return 0;
  return q.header.choice_lines[choice];
}

// The explanation window's top frame row for `n` text lines.
int explanation_top(int n) { return kLowestWindowRow - 1 - n; }

bool shown(int slot) { return lib().windows[static_cast<std::size_t>(slot)].shown != 0; }

void take_down(int slot) {
  if (shown(slot)) hide_window(slot, 1);
}

void put_marker_cell(int choice, char ch, int attr) {
  WINDOW_XY(kMainWindow, kMarkerRow, choice_column(choice));
  WINDOW_PUTCHAR(kMainWindow, ch, attr);
}

void blank_answer_rows() {
  put_at(kMainWindow, kLettersRow, 0, kBlanks63, attr::kNormal);
  put_at(kMainWindow, kMarkerRow, 0, kBlanks63, attr::kNormal);
}

void reset_answer_rows(material::LetterSet letter_set) {
  blank_answer_rows();
  put_at(kMainWindow, kLettersRow, 0, kLettersRows[material::set_index(letter_set)], attr::kNormal);
  put_at(kMainWindow, kMarkerRow, 0, kMarkerLine, attr::kNormal);
}

// The keys every wait of the screen shares: the question screen's own and
// F8, the status table.
void common_key(QuestionView& q, uint16_t word) {
  if (word == key::kF8) {
    show_status_table(q.tutorial.counts, kStatusDuringQuestion);
    return;
  }
  question::common_key(q.common, word);
}

// A window over the passage rows must go before the scroll moves what lies
// under it, or taking it down later would bring stale rows back.
bool reaches_passage(int slot) {
  return shown(slot) && lib().windows[static_cast<std::size_t>(slot)].top < kBelowPassageRow;
}

void take_down_if_reaching(int slot) {
  if (reaches_passage(slot)) hide_window(slot, 1);
}

// The hint window needs a top row on the screen: at most 20 hint lines.
// A longer hint is not offered rather than ending the program.
bool offers_hint(const QuestionHeader& h) { return h.hint_lines > 0 && h.hint_lines <= 20; }

void show_hint_window(const QuestionView& q) {
  const int h = q.header.hint_lines;
  MAKE_WINDOW(kHintWindow, " HINT ", kLowestWindowRow - 1 - h, 1, kLowestWindowRow, 75, 1);
  show_window(kHintWindow, 4);
  clear_window(kHintWindow);
  WINDOW_XY(kHintWindow, 0, 0);
  const material::QuestionBuffer& buffer = q.tutorial.questions.buffer;
  for (int n = q.blocks.hint.first; n <= q.blocks.hint.last; ++n)
    WINDOW_PUTS(kHintWindow, buffer.line(n), attr::kMagenta);
}

void show_explanation_window(QuestionView& q, int choice, int attr) {
  const int n = explanation_lines(q, choice);
  const char* letter = choice >= 0 && choice < kChoices
                           ? question::letter_mark(q.header.letter_set, choice + 1)
                           : " ";
  char* title = q.tutorial.explanation_title;
  std::snprintf(title, sizeof q.tutorial.explanation_title, "%s%s",
                attr == attr::kLightRed ? kWrongTitle : kBestTitle, letter);
  MAKE_WINDOW(kExplanationWindow, title, explanation_top(n), 3, kLowestWindowRow, 77, 1);
  show_window(kExplanationWindow, 2);
  clear_window(kExplanationWindow);
  WINDOW_XY(kExplanationWindow, 0, 0);
  if (choice < 0 || choice >= kChoices) return;
  const material::LineRange& r = q.blocks.choice[choice];
  for (int line = r.first; line <= r.last; ++line)
    WINDOW_PUTS(kExplanationWindow, q.tutorial.questions.buffer.line(line), attr);
}

// The wait after an explanation. `hint` offers F6 (before the second try
// only). The explanation the student asked for starts up, as the caller
// has just shown it; it goes down while the hint is up, because the
// narrower hint would leave its frame showing, and comes back after.
QuestionResult explanation_wait(QuestionView& q, int choice, int attr, bool hint) {
  bool explanation_wanted = true;
  bool hint_shown = false;
  auto bring_back_explanation = [&] {
    if (explanation_wanted) show_explanation_window(q, choice, attr);
  };
  for (;;) {
    const uint16_t word = WINDOW_GETCHE(kMainWindow);
    const uint8_t ascii = key::ascii(word);
    if (ascii == key::ascii(key::kEscape)) return QuestionResult::kEscape;
    if (ascii == key::ascii(key::kSpace)) {
      take_down(kHintWindow);
      take_down(kExplanationWindow);
      return QuestionResult::kDone;
    }
    if (ascii != 0) continue;
    if (word == key::kF5) {
      take_down(kHintWindow);
      hint_shown = false;
      if (explanation_wanted) {
        take_down(kExplanationWindow);
        explanation_wanted = false;
      } else {
        show_explanation_window(q, choice, attr);
        explanation_wanted = true;
      }
      continue;
    }
    if (word == key::kF6 && hint) {
      if (hint_shown) {
        take_down(kHintWindow);
        hint_shown = false;
        bring_back_explanation();
      } else {
        take_down(kExplanationWindow);
        show_hint_window(q);
        hint_shown = true;
      }
      continue;
    }
    if (word == key::kUp || word == key::kDown) {
      // A window over the passage rows goes before the scroll; an
      // explanation that would reach them stays down with the hint.
      const bool explanation_reaches =
          explanation_wanted && explanation_top(explanation_lines(q, choice)) < kBelowPassageRow;
      if (explanation_reaches) explanation_wanted = false;
      if (reaches_passage(kHintWindow) || (hint_shown && explanation_reaches)) {
        take_down(kHintWindow);
        hint_shown = false;
        bring_back_explanation();
      }
      take_down_if_reaching(kExplanationWindow);
    }
    common_key(q, word);
  }
}

QuestionResult wait_after_result(QuestionView& q, int choice, int attr) {
  blank_answer_rows();
  put_at(kMainWindow, kMarkerRow, 0, kAfterResultPrompt, attr::kNormal);
  return explanation_wait(q, choice, attr, false);
}

void mark_best_answer(const QuestionView& q, int choice_number) {
  if (choice_number < 1 || choice_number > kChoices) return;
  put_at(kTextWindow, q.header.choice_rows[choice_number - 1], 0,
         question::best_answer_mark(q.header.letter_set, choice_number), attr::kReverse);
}

void mark_wrong_choice(const QuestionView& q, int choice_number) {
  if (choice_number < 1 || choice_number > kChoices) return;
  put_at(kTextWindow, q.header.choice_rows[choice_number - 1], 0, "*", attr::kLightRed);
}

// The choice (0-3) taken with a letter key, or with Enter on the marker;
// kEscaped on Escape. The first try's choice keeps its "*".
int select_choice(QuestionView& q) {
  const char* key_letters = question::key_letters(q.header.letter_set);
  const int first = q.first_try_choice;
  int marker = 0;
  if (first != -1) {
    put_marker_cell(first, '*', attr::kLightRed);
    marker = first == 0 ? 1 : 0;
  }
  put_marker_cell(marker, 'X', attr::kCyan);
  for (;;) {
    const uint16_t word = WINDOW_GETCHE(kMainWindow);
    if (marker != first) put_marker_cell(marker, ' ', attr::kNormal);
    const uint8_t ascii = key::ascii(word);
    if (ascii != 0) {
      const int choice = choice_index(key_letters, word);
      if (choice >= 0) return choice;
      if (ascii == key::ascii(key::kEnter)) return marker;
      if (ascii == key::ascii(key::kEscape)) return kEscaped;
      if (ascii == key::ascii(key::kSpace)) ++marker;
    } else if (word == key::kLeft) {
      --marker;
    } else if (word == key::kRight) {
      ++marker;
    } else {
      common_key(q, word);
    }
    if (marker >= kChoices) marker = 0;
    if (marker < 0) marker = kChoices - 1;
    if (marker != first) put_marker_cell(marker, 'X', attr::kCyan);
  }
}

// Marks a choice (0-3) as judged and shows its explanation: the best
// answer in reverse and green, counted in `right`; another with "*" in red.
bool judge(QuestionView& q, int choice, int16_t TopicCount::*right) {
  if (choice + 1 == q.header.best_answer) {
    if (q.count) ++(q.count->*right);
    mark_best_answer(q, choice + 1);
    show_explanation_window(q, choice, attr::kLightGreen);
    return true;
  }
  mark_wrong_choice(q, choice + 1);
  show_explanation_window(q, choice, attr::kLightRed);
  return false;
}

// The two tries of a question, and the best answer after two wrong ones.
QuestionResult run_tries(QuestionView& q) {
  const QuestionHeader& h = q.header;
  const int first = select_choice(q);
  if (first == kEscaped) return QuestionResult::kEscape;
  // The first answer is on record before it is judged, so a run broken
  // off later keeps it.
  if (h.number >= 1 && h.number <= material::kQuestions) {
    q.tutorial.scores.answers[h.number - 1] = static_cast<int16_t>(first + 1);
    if (q.tutorial.answer_recorded != nullptr) q.tutorial.answer_recorded(q.tutorial);
  }
  q.first_try_choice = first;
  if (judge(q, first, &TopicCount::correct_first))
    return wait_after_result(q, first, attr::kLightGreen);

  blank_answer_rows();
  put_at(kMainWindow, kMarkerRow, 0, offers_hint(h) ? kBeforeSecondTryHintPrompt : kBeforeSecondTryPrompt,
         attr::kNormal);
  if (explanation_wait(q, first, attr::kLightRed, offers_hint(h)) == QuestionResult::kEscape)
    return QuestionResult::kEscape;
  reset_answer_rows(h.letter_set);

  int second = select_choice(q);
  while (second == first) second = select_choice(q);
  if (second == kEscaped) return QuestionResult::kEscape;
  if (judge(q, second, &TopicCount::correct_second))
    return wait_after_result(q, second, attr::kLightGreen);
  if (wait_after_result(q, second, attr::kLightRed) == QuestionResult::kEscape)
    return QuestionResult::kEscape;

  take_down(kExplanationWindow);
  // A damaged best answer has no explanation to show.
  if (h.best_answer < 1 || h.best_answer > kChoices) return QuestionResult::kDone;
  mark_best_answer(q, h.best_answer);
  show_explanation_window(q, h.best_answer - 1, attr::kLightGreen);
  return wait_after_result(q, h.best_answer - 1, attr::kLightGreen);
}

}  // namespace

void draw_marker_line() { put_at(kMainWindow, kMarkerRow, 0, kMarkerLine, attr::kNormal); }

QuestionResult run_tutorial_question(Tutorial& t, int header_line) {
  const material::QuestionBuffer& buffer = t.questions.buffer;
  QuestionView q{t, material::decode_header(buffer.line(header_line)), {}, {}, nullptr, -1};
  const QuestionHeader& h = q.header;
  q.blocks = material::block_ranges(header_line, h);
  q.common = question::CommonKeys{&t.help, &t.passage, h.graph, h.number,
                                  question::GraphOptions{kGraphWindow, true}};
  q.count = topic_count(t, h);

  screen::check_read(question::load_passage(t.passage, h.passage, false), "PAR_FILE");
  question::draw_question_header(h, t.scores.student_name, question::HeaderStyle::kWithTopic);
  if (q.count) ++q.count->questions_shown;

  clear_window(kTextWindow);
  WINDOW_XY(kTextWindow, 0, 0);
  for (int n = q.blocks.text.first; n <= q.blocks.text.last; ++n)
    WINDOW_PUTS(kTextWindow, buffer.line(n), attr::kCyan);

  put_at(kMainWindow, kLettersRow, 0, kLettersRows[material::set_index(h.letter_set)], attr::kNormal);

  const QuestionResult result = run_tries(q);
  reset_answer_rows(h.letter_set);
  return result;
}

}  // namespace zeb::tutorial
