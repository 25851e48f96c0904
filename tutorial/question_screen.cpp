#include <cctype>
#include <cstdio>
#include <cstring>

#include "material/graph.h"
#include "tutorial/tutorial.h"

namespace zeb::tutorial {

using namespace zeb::screen;
using material::QuestionHeader;

namespace {

const char* const kLetterTexts[9] = {" ", "A ", "B ", "C ", "D ", "F ", "G ", "H ", "J "};
const char* const kKeyLetters[2] = {"abcd", "fghj"};
const char* const kBestTitle = " BEST ANSWER ";
const char* const kWrongTitle = " INCORRECT CHOICE ";
const char* const kBlanks63 =
    "                                                               ";
const char* const kBeforeSecondTryPrompt =
    " <SPACE BAR> CONTINUE :  <F5> EXPLANATION                    \n";
// The same prompt when the question carries a hint to offer on F6.
const char* const kBeforeSecondTryHintPrompt =
    " <SPACE BAR> CONTINUE :  <F5> EXPLANATION :  <F6> HINT       \n";
const char* const kAfterResultPrompt =
    " <SPACE BAR> CONTINUE :  <F5> EXPLANATION                                 \n";

// The window titles are not copied by the library, so they live here.
char g_explanation_title[32];

constexpr int kScanF1 = 59, kScanF5 = 63, kScanF6 = 64, kScanF8 = 66, kScanF9 = 67,
              kScanHome = 71, kScanUp = 72, kScanLeft = 75, kScanRight = 77, kScanDown = 80;

// The passage window's bottom frame row: a window whose top lies above the
// next row overlaps what the passage scroll moves.
constexpr int kBelowPassageRow = 10;

int letter_set_of(const QuestionHeader& h) { return h.letter_set == 1 ? 1 : 0; }

const char* letter_text(const QuestionHeader& h, int choice) {
  if (choice < 0 || choice > 3) return kLetterTexts[0];
  return kLetterTexts[choice + 1 + 4 * letter_set_of(h)];
}

TopicCount* topic_count(const QuestionHeader& h) {
  if (h.topic < 0 || h.topic >= kTopicSlots) return nullptr;
  return &tut().counts[h.topic];
}

const char* topic_name(const QuestionHeader& h) {
  if (h.topic < 0 || h.topic > 3) return material::kTopicNames[0];
  return material::kTopicNames[h.topic];
}

int choice_lines_of(const QuestionHeader& h, int choice) {
  if (choice < 0 || choice > 3) return 0;
  return h.choice_lines[choice];
}

bool shown(int slot) { return lib().windows[static_cast<std::size_t>(slot)].shown != 0; }

void take_down(int slot) {
  if (shown(slot)) hide_window(slot, 1);
}

void write_at(int slot, int row, int col, const char* text, int attr) {
  WINDOW_XY(slot, row, col);
  WINDOW_PUTS(slot, text, attr);
}

void put_marker_cell(int choice, char ch, int attr) {
  WINDOW_XY(kScreenWindow, kMarkerRow, tut().choice_columns[choice]);
  WINDOW_PUTCHAR(kScreenWindow, ch, attr);
}

void blank_answer_rows() {
  write_at(kScreenWindow, kLettersRow, 0, kBlanks63, 0x07);
  write_at(kScreenWindow, kMarkerRow, 0, kBlanks63, 0x07);
}

void show_graph(const QuestionView& q) {
  int g = q.header.graph;
  // Only the four chart files exist; other numbers show the label alone.
  if (g < 1 || g > 4 || lib().no_graphics != 0) return;
  material::LOAD_GRAPH(material::kGraphFileNames[g], g, q.header.number,
                       material::GraphOptions{kGraphWindow, true});
}

// The keys every wait of the screen shares. True when the key was one.
bool common_key(QuestionView& q, int scan) {
  switch (scan) {
    case kScanF1:
      show_help_page(*q.help, 1);
      return true;
    case kScanF8:
      show_status_table(kStatusDuringQuestion);
      return true;
    case kScanF9:
      show_graph(q);
      return true;
    case kScanHome:
      material::view_passage(*q.passage);
      return true;
    case kScanUp:
      material::scroll_passage_up(*q.passage);
      return true;
    case kScanDown:
      material::scroll_passage_down(*q.passage);
      return true;
  }
  return false;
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
  int h = q.header.hint_lines;
  MAKE_WINDOW(kHintWindow, " HINT ", 20 - h, 1, 21, 75, 1);
  show_window(kHintWindow, 4);
  clear_window(kHintWindow);
  WINDOW_XY(kHintWindow, 0, 0);
  for (int n = q.blocks.hint.first; n <= q.blocks.hint.last; ++n)
    WINDOW_PUTS(kHintWindow, q.buffer->line(n), 0x0D);
}

// The explanation window's top frame row for `n` text lines.
int explanation_top(int n) { return 20 - n; }

// The wait after an explanation. `hint` offers F6 (before the second try
// only). The explanation the student asked for starts up, as the caller
// has just shown it; it goes down while the hint is up, because the
// narrower hint would leave its frame showing, and comes back after.
int explanation_wait(QuestionView& q, int n, int choice, int attr, bool hint) {
  bool explanation_wanted = true;
  bool hint_shown = false;
  auto bring_back_explanation = [&] {
    if (explanation_wanted) show_explanation_window(q, n, choice, attr);
  };
  for (;;) {
    uint16_t key = WINDOW_GETCHE(kScreenWindow);
    int ascii = key & 0xFF;
    int scan = key >> 8;
    if (ascii == 27) return kEscape;
    if (ascii == 32) {
      take_down(kHintWindow);
      take_down(kExplanationWindow);
      return kDone;
    }
    if (ascii != 0) continue;
    if (scan == kScanF5) {
      take_down(kHintWindow);
      hint_shown = false;
      if (explanation_wanted) {
        take_down(kExplanationWindow);
        explanation_wanted = false;
      } else {
        show_explanation_window(q, n, choice, attr);
        explanation_wanted = true;
      }
      continue;
    }
    if (scan == kScanF6 && hint) {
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
    if (scan == kScanUp || scan == kScanDown) {
      // A window over the passage rows goes before the scroll; an
      // explanation that would reach them stays down with the hint.
      const bool explanation_reaches = explanation_wanted && explanation_top(n) < kBelowPassageRow;
      if (explanation_reaches) explanation_wanted = false;
      if (reaches_passage(kHintWindow) || (hint_shown && explanation_reaches)) {
        take_down(kHintWindow);
        hint_shown = false;
        bring_back_explanation();
      }
      take_down_if_reaching(kExplanationWindow);
    }
    common_key(q, scan);
  }
}

}  // namespace

void show_explanation_window(const QuestionView& q, int n, int choice, int attr) {
  std::snprintf(g_explanation_title, sizeof g_explanation_title, "%s%s",
                attr == 0x0C ? kWrongTitle : kBestTitle, letter_text(q.header, choice));
  MAKE_WINDOW(kExplanationWindow, g_explanation_title, explanation_top(n), 3, 21, 77, 1);
  show_window(kExplanationWindow, 2);
  clear_window(kExplanationWindow);
  WINDOW_XY(kExplanationWindow, 0, 0);
  if (choice < 0 || choice > 3) return;
  const material::LineRange& r = q.blocks.choice[choice];
  for (int line = r.first; line <= r.last; ++line)
    WINDOW_PUTS(kExplanationWindow, q.buffer->line(line), attr);
}

int wait_before_second_try(QuestionView& q, int n, int choice, int attr) {
  return explanation_wait(q, n, choice, attr, offers_hint(q.header));
}

int wait_after_result(QuestionView& q, int n, int choice, int attr) {
  blank_answer_rows();
  write_at(kScreenWindow, kMarkerRow, 0, kAfterResultPrompt, 0x07);
  return explanation_wait(q, n, choice, attr, false);
}

void mark_best_answer(const QuestionView& q, int choice_number) {
  if (choice_number < 1 || choice_number > 4) return;
  write_at(kTextWindow, q.header.choice_rows[choice_number - 1], 0,
           letter_text(q.header, choice_number - 1), 0x70);
}

void mark_wrong_choice(const QuestionView& q, int choice_number) {
  if (choice_number < 1 || choice_number > 4) return;
  write_at(kTextWindow, q.header.choice_rows[choice_number - 1], 0, "*", 0x0C);
}

void reset_answer_rows(int letter_set) {
  blank_answer_rows();
  write_at(kScreenWindow, kLettersRow, 0, kLettersRows[letter_set == 1 ? 1 : 0], 0x07);
  write_at(kScreenWindow, kMarkerRow, 0, kMarkerLine, 0x07);
}

int select_choice(QuestionView& q, const char* key_letters) {
  const int first = q.first_try_choice;
  int marker = 0;
  if (first != -1) {
    put_marker_cell(first, '*', 0x0C);
    marker = first == 0 ? 1 : 0;
  }
  put_marker_cell(marker, 'X', 0x03);
  for (;;) {
    uint16_t key = WINDOW_GETCHE(kScreenWindow);
    if (marker != first) put_marker_cell(marker, ' ', 0x07);
    int ascii = key & 0xFF;
    int scan = key >> 8;
    if (ascii != 0) {
      int ch = std::tolower(ascii);
      const char* at = std::strchr(key_letters, ch);
      if (ch != 0 && at) return static_cast<int>(at - key_letters);
      if (ascii == 13) return marker;
      if (ascii == 27) return kEscape;
      if (ascii == 32) ++marker;
    } else if (scan == kScanLeft) {
      --marker;
    } else if (scan == kScanRight) {
      ++marker;
    } else {
      common_key(q, scan);
    }
    if (marker > 3) marker = 0;
    if (marker < 0) marker = 3;
    if (marker != first) put_marker_cell(marker, 'X', 0x03);
  }
}

int run_tutorial_question(material::QuestionFile& file, int header_line, const HelpBuffer& help,
                          material::PassageState& passage) {
  QuestionView q;
  q.header = material::decode_header(file.buffer.line(header_line));
  q.blocks = material::block_ranges(header_line, q.header);
  q.buffer = &file.buffer;
  q.help = &help;
  q.passage = &passage;
  const QuestionHeader& h = q.header;
  const int set = letter_set_of(h);

  material::load_passage(passage, h.passage, false);

  char number[16];
  std::snprintf(number, sizeof number, " %2d ", h.number);
  write_at(kScreenWindow, 9, 2, "QUESTION: ", 0x07);
  write_at(kScreenWindow, 9, 12, number, 0x0E);
  if (h.graph > 0)
    write_at(kScreenWindow, 9, 24, " <F9> for GRAPH or SEE MANUAL ", 0x0D);
  else
    write_at(kScreenWindow, 9, 24, "                              ", 0x07);

  write_at(kScreenWindow, 0, 2, "STUDENT: ", 0x07);
  WINDOW_XY(kScreenWindow, 0, 11);
  screen::window_put_text(kScreenWindow, tut().scores.student_name, 0x03);
  TopicCount* count = topic_count(h);
  if (count) ++count->questions_shown;
  write_at(kScreenWindow, 0, 46, "TOPIC: ", 0x07);
  write_at(kScreenWindow, 0, 52, topic_name(h), 0x03);

  clear_window(kTextWindow);
  WINDOW_XY(kTextWindow, 0, 0);
  for (int n = q.blocks.text.first; n <= q.blocks.text.last; ++n)
    WINDOW_PUTS(kTextWindow, file.buffer.line(n), 0x03);

  write_at(kScreenWindow, kLettersRow, 0, kLettersRows[set], 0x07);

  q.first_try_choice = -1;
  int r = kDone;
  for (;;) {
    int c = select_choice(q, kKeyLetters[set]);
    if (c == kEscape) {
      r = kEscape;
      break;
    }
    // The first answer is on record before it is judged, so a run broken
    // off later keeps it.
    if (h.number >= 1 && h.number <= material::kQuestions)
      tut().scores.answers[h.number - 1] = static_cast<int16_t>(c + 1);
    q.first_try_choice = c;

    if (c + 1 == h.best_answer) {
      if (count) ++count->correct_first;
      mark_best_answer(q, c + 1);
      show_explanation_window(q, choice_lines_of(h, c), c, 0x0A);
      r = wait_after_result(q, choice_lines_of(h, c), c, 0x0A);
      break;
    }

    mark_wrong_choice(q, c + 1);
    show_explanation_window(q, choice_lines_of(h, c), c, 0x0C);
    blank_answer_rows();
    write_at(kScreenWindow, kMarkerRow, 0,
             offers_hint(h) ? kBeforeSecondTryHintPrompt : kBeforeSecondTryPrompt, 0x07);
    r = wait_before_second_try(q, choice_lines_of(h, c), c, 0x0C);
    if (r == kEscape) break;
    blank_answer_rows();
    write_at(kScreenWindow, kLettersRow, 0, kLettersRows[set], 0x07);
    write_at(kScreenWindow, kMarkerRow, 0, kMarkerLine, 0x07);

    int d = select_choice(q, kKeyLetters[set]);
    while (d == c) d = select_choice(q, kKeyLetters[set]);
    if (d == kEscape) {
      r = kEscape;
      break;
    }
    if (d + 1 == h.best_answer) {
      if (count) ++count->correct_second;
      mark_best_answer(q, d + 1);
      show_explanation_window(q, choice_lines_of(h, d), d, 0x0A);
      r = wait_after_result(q, choice_lines_of(h, d), d, 0x0A);
      break;
    }
    mark_wrong_choice(q, d + 1);
    show_explanation_window(q, choice_lines_of(h, d), d, 0x0C);
    r = wait_after_result(q, choice_lines_of(h, d), d, 0x0C);
    if (r == kEscape) break;
    take_down(kExplanationWindow);
    // A damaged best answer has no explanation to show.
    if (h.best_answer < 1 || h.best_answer > 4) break;
    mark_best_answer(q, h.best_answer);
    show_explanation_window(q, choice_lines_of(h, h.best_answer - 1), h.best_answer - 1, 0x0A);
    r = wait_after_result(q, choice_lines_of(h, h.best_answer - 1), h.best_answer - 1, 0x0A);
    break;
  }
  reset_answer_rows(set);
  return r;
}

}  // namespace zeb::tutorial
