#include "test_mode/test_mode.h"

#include <cstdio>

#include "material/graph.h"
#include "material/history.h"
#include "material/passage.h"
#include "material/questions.h"
#include "material/score_file.h"
#include "platform/pc.h"
#include "question/question_screen.h"
#include "screen/screen.h"

namespace zeb::test_mode {
namespace {

using namespace zeb::screen;
using namespace zeb::material;
using question::kMainWindow;
using question::kTextWindow;
namespace attr = pc::attr;
namespace key = pc::key;

constexpr char kProgramName[] = "zeb_s";
constexpr char kHelpFileName[] = "zeb_s.hlp";

constexpr int kStatusWindow = 6;
constexpr int kGraphWindow = 8;

constexpr char kTitle[] = " ZEB SCIENCE - [Test Mode] ";
constexpr char kStatusTitle[] = " SESSION STATUS ";
constexpr char kPromptLine[] =
    " <ESC> EXIT :  <F1> HELP :  <F3> PREVIOUS :  <F7> TIME :  <F8> STATUS";
constexpr char kMarkerLine[] =
    " [ ]   [ ]   [ ]   [ ]   [ ]  :                                     \n";
constexpr const char* kAnswerRows[2] = {" SKIP   A     B     C     D",
                                        " SKIP   F     G     H     J"};
constexpr char kClockBlanks[] = "                ";

// Window-0 positions (interior coordinates).
constexpr int kClockRow = 0, kClockCol = 55;
constexpr int kAnswerRow = 21;
constexpr int kMarkerRow = 22;

// SKIP and the four choices; the marker's brackets are six columns apart.
constexpr int kMarkerPositions = 5;
int marker_column(int position) { return 6 * position + 2; }

// Messages of the status window kinds 1 to 4 (index = kind).
constexpr const char* kStatusMessages[5] = {
    "",
    "                 -TEST COMPLETED- ",
    "                 -FIRST QUESTION- ",
    "                  -LAST QUESTION- ",
    "                  -TIME EXPIRED-  ",
};
constexpr const char* kCountLabels[3] = {" Questions viewed    ", " Questions answered  ",
                                         " Questions skipped   "};

// A question file that cannot be read ends the program with the reader's report.
void question_file_failed(pc::ReadStatus status) { screen::check_read(status, "READ_FILE"); }

// Everything the program keeps for its one run.
struct TestState {
  TestState() : cursor(file, ReadFileOptions{&deadline, false}, question_file_failed) {}
  ScoreRecord record;
  QuestionFile file;
  PassageState passage;
  HelpBuffer help{question::kHelpLines};
  int32_t deadline = 0;
  CourseCursor cursor;
  uint32_t last_clock = 0;
  int timer_shown = 1;
  int time_expired = 0;
  int question_number = 0;
  // Set once the questions have begun: from then on a stop signal saves
  // the answers as Escape would.
  bool test_running = false;
  // The finished test is in the history once, however often it is saved.
  bool in_history = false;
};

// The stop hook takes no argument, so it finds the run's state here.
TestState* g_stopping = nullptr;

[[noreturn]] void end_program() { pc::exit_program(-99); }

// The low 16 bits of what is left, as the score file keeps it.
int16_t seconds_left(const TestState& t, uint32_t now) {
  return static_cast<int16_t>(static_cast<uint32_t>(t.deadline) - now);
}

bool past_deadline(const TestState& t, uint32_t now) {
  return static_cast<int64_t>(now) > static_cast<int64_t>(t.deadline);
}

void format_clock(char* out, std::size_t size, int seconds) {
  std::snprintf(out, size, "%s %2d%s%02d\n", "TIME LEFT:", seconds / 60, ":", seconds % 60);
}

void write_scores(TestState& t) {
  t.record.status = test_status(t.record, t.time_expired != 0);
  WRITE_SCORES(t.record);
  if (t.record.status == STATUS_TEST_COMPLETED && !t.in_history) {
    t.in_history = true;
    record_test_attempt(AttemptMode::kTest, t.record);
  }
}

// Brings time_left up to the clock before a write that does not follow a
// fresh clock reading, so the file holds the time really left.
void note_time_left(TestState& t) {
  uint32_t now = pc::clock_seconds();
  t.last_clock = now;
  if (past_deadline(t, now)) {
    t.time_expired = 1;
    t.record.time_left = 0;
    return;
  }
  t.record.time_left = seconds_left(t, now);
}

// A closed terminal or a stop signal: keep the student's work.
void save_on_stop() {
  if (g_stopping == nullptr || !g_stopping->test_running) return;
  note_time_left(*g_stopping);
  write_scores(*g_stopping);
}

int answer_code(const TestState& t, int number) {
  if (number < 1 || number > kQuestions) return ANSWER_NONE;
  return t.record.answers[number - 1];
}

void show_status_window(TestState& t, int kind, const char* text) {
  show_window(kStatusWindow, 2);
  if (kind == kStatusCounts) {
    put_at(kStatusWindow, 1, 17, text, attr::kLightRed);
    int answered = 0, skipped = 0;
    for (int16_t code : t.record.answers) {
      if (code >= 1 && code <= 5) ++answered;
      if (code == ANSWER_SKIPPED) ++skipped;
    }
    const int counts[3] = {answered + skipped, answered, skipped};
    for (int i = 0; i < 3; ++i) {
      char line[48];
      std::snprintf(line, sizeof line, "%s   %2d", kCountLabels[i], counts[i]);
      put_at(kStatusWindow, i + 2, 14, line, attr::kMagenta);
    }
  } else {
    put_at(kStatusWindow, 1, 0, kStatusMessages[kind], attr::kLightRed);
  }
  if (kind == kStatusLastQuestion) {
    put_at(kStatusWindow, 6, 7, "<SPACE BAR> REVIEW TEST :  <ESC> EXIT", attr::kNormal);
    for (;;) {
      const uint8_t ch = key::ascii(WINDOW_GETCHE(kMainWindow));
      if (ch == key::ascii(key::kSpace)) break;
      if (ch != key::ascii(key::kEscape)) continue;
      note_time_left(t);
      write_scores(t);
      end_program();
    }
  } else {
    put_at(kStatusWindow, 6, 15, "<SPACE BAR> CONTINUE", attr::kNormal);
    wait_for_space();
  }
  hide_window(kStatusWindow, 0);
}

void draw_marker(int row, int position, const char* mark, int attr) {
  put_at(kMainWindow, row, marker_column(position), mark, attr);
}

// The deadline has passed: the test ends with no time left, whatever key
// or window the student was at.
int expire(TestState& t) {
  t.time_expired = 1;
  t.record.time_left = 0;
  write_scores(t);
  show_status_window(t, kStatusExpired, "");
  return kResultEnd;
}

// A key read or a window closed after the deadline ends the test at once:
// the time the student no longer had is never given back, and no answer
// typed after the deadline counts.
bool deadline_passed_now(TestState& t) {
  t.last_clock = pc::clock_seconds();
  return past_deadline(t, t.last_clock);
}

// Waits for the answer while it keeps the clock. 0-4 for a choice (0 is
// SKIP), kResultPrevious or kResultEnd.
int read_answer(TestState& t, int answer_row, const char* keys, int graph) {
  const int marker_row = answer_row + 1;
  const question::CommonKeys common{&t.help, &t.passage, graph, t.question_number,
                                    GraphOptions{kGraphWindow, false}};
  int code = answer_code(t, t.question_number);
  int position = code >= 1 && code <= 4 ? code : 0;
  draw_marker(marker_row, position, "X", attr::kCyan);
  for (;;) {
    // key_waiting blocks until a key or the next whole second, so this loop
    // reads the clock once a second and uses no CPU in between.
    while (!pc::key_waiting()) {
      if (deadline_passed_now(t)) return expire(t);
      t.record.time_left = seconds_left(t, t.last_clock);
      if (t.timer_shown == 1) {
        char clock_text[32];
        format_clock(clock_text, sizeof clock_text, t.record.time_left);
        put_at(kMainWindow, kClockRow, kClockCol, clock_text, attr::kLightRed);
      }
    }
    const uint16_t word = WINDOW_GETCHE(kMainWindow);
    if (deadline_passed_now(t)) return expire(t);
    draw_marker(marker_row, position, " ", attr::kNormal);
    const int ch = key::ascii(word);
    if (ch != 0) {
      int lower = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
      int p = char_position(keys, static_cast<char>(lower));
      if (p > 0) return p - 1;
      if (ch == key::ascii(key::kEnter)) return position;
      if (ch == key::ascii(key::kEscape)) return kResultEnd;
      if (ch == key::ascii(key::kSpace)) ++position;
    } else if (word == key::kF3) {
      return kResultPrevious;
    } else if (word == key::kF7) {
      t.timer_shown = -t.timer_shown;
      if (t.timer_shown == -1) put_at(kMainWindow, kClockRow, kClockCol, kClockBlanks, attr::kNormal);
    } else if (word == key::kF8) {
      t.record.time_left = seconds_left(t, t.last_clock);
      char clock_text[32];
      format_clock(clock_text, sizeof clock_text, t.record.time_left);
      show_status_window(t, kStatusCounts, clock_text);
    } else if (word == key::kLeft) {
      --position;
    } else if (word == key::kRight) {
      ++position;
    } else {
      question::common_key(common, word);
    }
    // The help page, the status window, the chart and the full passage
    // view each wait for their own keys while the clock runs on.
    if (deadline_passed_now(t)) return expire(t);
    if (position >= kMarkerPositions) position = 0;
    if (position < 0) position = kMarkerPositions - 1;
    draw_marker(marker_row, position, "X", attr::kCyan);
  }
}

int present_question(TestState& t) {
  const int s = t.cursor.header_line();
  const QuestionHeader header = decode_header(t.file.buffer.line(s));
  t.question_number = header.number;
  load_passage(t.passage, header.passage, true);
  question::draw_question_header(header, t.record.student_name, question::HeaderStyle::kTimed);

  // Each line starts its own row: a line that fills the window's width
  // would otherwise swallow its newline and every line after it.
  clear_window(kTextWindow);
  const LineRange text = block_ranges(s, header).text;
  for (int n = text.first; n <= text.last; ++n)
    put_at(kTextWindow, n - text.first, 0, t.file.buffer.line(n), attr::kCyan);

  const int set = header.letter_set == 1 ? 1 : 0;
  put_at(kMainWindow, kAnswerRow, 0, kAnswerRows[set], attr::kNormal);

  int result = read_answer(t, kAnswerRow, question::answer_keys(set), header.graph);
  if (result == 0) result = ANSWER_SKIPPED;
  if (result > 0 && header.number >= 1 && header.number <= kQuestions)
    t.record.answers[header.number - 1] = static_cast<int16_t>(result);
  return result;
}

void start_deadline(TestState& t) {
  t.last_clock = pc::clock_seconds();
  t.deadline = static_cast<int32_t>(t.last_clock + static_cast<uint32_t>(t.record.time_left));
}

void draw_frame_screen() {
  question::make_question_windows(kTitle);
  MAKE_WINDOW(kStatusWindow, kStatusTitle, 16, 10, 24, 62, 1);
  MAKE_WINDOW(kGraphWindow, "", 0, 0, 24, 78, 0);
  question::show_question_frame(kPromptLine);
  show_window(kPassageWindow, 1);
  put_at(kMainWindow, kMarkerRow, 0, kMarkerLine, attr::kNormal);
  draw_passage_hint(23, 34, "PASSAGE| Line");
}

// Past the last question: the dialog ends the program on Escape, Space
// starts the review from question 1.
void review_from_start(TestState& t) {
  show_status_window(t, kStatusLastQuestion, "");
  t.cursor.go_to(1);
}

void move_forward(TestState& t) {
  if (!t.cursor.next() || t.cursor.past_last_question()) review_from_start(t);
}

void move_backward(TestState& t) {
  if (!t.cursor.previous()) show_status_window(t, kStatusFirstQuestion, "");
}

[[noreturn]] void run_test(TestState& t) {
  t.passage.current_passage = -1;
  g_stopping = &t;
  pc::set_stop_hook(save_on_stop);

  begin_screen();
  draw_frame_screen();

  check_read(HELP_FILE(t.help, kHelpFileName), "HELP_FILE");
  READ_SCORES(t.record);
  show_help_page(t.help, 0);
  start_deadline(t);

  int first_open = 0;
  for (int q = 1; q <= kQuestions && first_open == 0; ++q)
    if (t.record.answers[q - 1] == ANSWER_NONE) first_open = q;
  if (first_open == 0) {
    show_status_window(t, kStatusCompleted, "");
    end_program();
  }
  t.cursor.go_to(first_open);
  start_deadline(t);
  t.test_running = true;
  // A fourth file of fewer questions leaves codes 0 where it has no
  // question; resuming there goes past the end instead of into a blank.
  if (t.cursor.past_last_question()) review_from_start(t);

  for (;;) {
    int result = present_question(t);
    if (result == kResultEnd) {
      write_scores(t);
      end_program();
    }
    if (result == kResultPrevious)
      move_backward(t);
    else
      move_forward(t);
  }
}

}  // namespace

void run() {
  StartupOptions options;
  options.program_name = kProgramName;
  options.first_switch_to_mode3 = true;
  options.probe_graphics = true;
  options.scroll = kPassageScroll;
  start_up(options);

  TestState state;
  run_test(state);
}

}  // namespace zeb::test_mode
