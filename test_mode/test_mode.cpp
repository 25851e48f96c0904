#include "test_mode/test_mode.h"

#include <cstdio>
#include <memory>
#include <new>

#include "material/graph.h"
#include "material/passage.h"
#include "material/questions.h"
#include "material/score_file.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace zeb::test_mode {
namespace {

using namespace zeb::screen;
using namespace zeb::material;

constexpr char kProgramName[] = "zeb_s";
constexpr char kHelpFileName[] = "zeb_s.hlp";
constexpr int kHelpLines = 49;

// Window slots.
constexpr int kMainWindow = 0;
constexpr int kQuestionWindow = 1;
constexpr int kHelpWindow = 4;
constexpr int kStatusWindow = 6;
constexpr int kGraphWindow = 8;

constexpr char kTitle[] = " ZEB SCIENCE - [Test Mode] ";
constexpr char kStatusTitle[] = " SESSION STATUS ";
constexpr char kPromptLine[] =
    " <ESC> EXIT :  <F1> HELP :  <F3> PREVIOUS :  <F7> TIME :  <F8> STATUS";
constexpr char kMarkerLine[] =
    " [ ]   [ ]   [ ]   [ ]   [ ]  :                                     \n";
constexpr char kGraphLabel[] = " <F9> for GRAPH or SEE MANUAL ";
constexpr char kNoGraphLabel[] = "                              ";
constexpr const char* kAnswerRows[2] = {" SKIP   A     B     C     D",
                                        " SKIP   F     G     H     J"};
constexpr const char* kKeyStrings[2] = {"sabcd", "sfghj"};
constexpr char kClockBlanks[] = "                ";

// Window-0 positions (interior coordinates).
constexpr int kNameRow = 0, kStudentLabelCol = 2, kNameCol = 11;
constexpr int kClockRow = 0, kClockCol = 55;
constexpr int kLabelRow = 9, kQuestionLabelCol = 2, kNumberCol = 12, kGraphLabelCol = 24;
constexpr int kAnswerRow = 21;
constexpr int kMarkerRow = 22;

constexpr int kMarkerPositions = 5;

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

constexpr int kEnter = 13, kEscape = 27, kSpace = 32;
constexpr int kScanF1 = 59, kScanF3 = 61, kScanF7 = 65, kScanF8 = 66, kScanF9 = 67;
constexpr int kScanHome = 71, kScanUp = 72, kScanLeft = 75, kScanRight = 77, kScanDown = 80;

constexpr int kMaxGraph = 4;

// Everything the program keeps for its one run.
struct TestState {
  ScoreRecord record;
  std::unique_ptr<QuestionFile> file;
  std::unique_ptr<PassageState> passage;
  std::unique_ptr<HelpBuffer> help;
  int test_file = 1;
  int test_position = 0;
  int header_line = 0;
  int32_t deadline = 0;
  uint32_t last_clock = 0;
  int timer_shown = 1;
  int time_expired = 0;
  int marker_columns[kMarkerPositions] = {};
  int question_number = 0;
  // Set once the questions have begun: from then on a stop signal saves
  // the answers as Escape would.
  bool test_running = false;
};

TestState g;

[[noreturn]] void end_program() { pc::exit_program(-99); }

void put_at(int slot, int row, int col, const char* text, int attr) {
  WINDOW_XY(slot, row, col);
  WINDOW_PUTS(slot, text, attr);
}

// The low 16 bits of what is left, as the score file keeps it.
int16_t seconds_left(uint32_t now) {
  return static_cast<int16_t>(static_cast<uint32_t>(g.deadline) - now);
}

bool past_deadline(uint32_t now) {
  return static_cast<int64_t>(now) > static_cast<int64_t>(g.deadline);
}

void format_clock(char* out, std::size_t size, int seconds) {
  std::snprintf(out, size, "%s %2d%s%02d\n", "TIME LEFT:", seconds / 60, ":", seconds % 60);
}

void write_scores() {
  g.record.status = test_status(g.record, g.time_expired != 0);
  WRITE_SCORES(g.record);
}

// Brings time_left up to the clock before a write that does not follow a
// fresh clock reading, so the file holds the time really left.
void note_time_left() {
  uint32_t now = pc::clock_seconds();
  g.last_clock = now;
  if (past_deadline(now)) {
    g.time_expired = 1;
    g.record.time_left = 0;
    return;
  }
  g.record.time_left = seconds_left(now);
}

// A closed terminal or a stop signal: keep the student's work.
void save_on_stop() {
  if (!g.test_running) return;
  note_time_left();
  write_scores();
}

int answer_code(int number) {
  if (number < 1 || number > kQuestions) return ANSWER_NONE;
  return g.record.answers[number - 1];
}

void show_status_window(int kind, const char* text) {
  show_window(kStatusWindow, 2);
  if (kind == kStatusCounts) {
    put_at(kStatusWindow, 1, 17, text, 0x0C);
    int answered = 0, skipped = 0;
    for (int16_t code : g.record.answers) {
      if (code >= 1 && code <= 5) ++answered;
      if (code == ANSWER_SKIPPED) ++skipped;
    }
    const int counts[3] = {answered + skipped, answered, skipped};
    for (int i = 0; i < 3; ++i) {
      char line[48];
      std::snprintf(line, sizeof line, "%s   %2d", kCountLabels[i], counts[i]);
      put_at(kStatusWindow, i + 2, 14, line, 0x0D);
    }
  } else {
    put_at(kStatusWindow, 1, 0, kStatusMessages[kind], 0x0C);
  }
  if (kind == kStatusLastQuestion) {
    put_at(kStatusWindow, 6, 7, "<SPACE BAR> REVIEW TEST :  <ESC> EXIT", 0x07);
    for (;;) {
      int ch = WINDOW_GETCHE(kMainWindow) & 0xFF;
      if (ch == kSpace) break;
      if (ch != kEscape) continue;
      note_time_left();
      write_scores();
      end_program();
    }
  } else {
    put_at(kStatusWindow, 6, 15, "<SPACE BAR> CONTINUE", 0x07);
    wait_for_space();
  }
  hide_window(kStatusWindow, 0);
}

void draw_marker(int row, int position, const char* mark, int attr) {
  put_at(kMainWindow, row, g.marker_columns[position], mark, attr);
}

// The deadline has passed: the test ends with no time left, whatever key
// or window the student was at.
int expire() {
  g.time_expired = 1;
  g.record.time_left = 0;
  write_scores();
  show_status_window(kStatusExpired, "");
  return kResultEnd;
}

// A key read or a window closed after the deadline ends the test at once:
// the time the student no longer had is never given back, and no answer
// typed after the deadline counts.
bool deadline_passed_now() {
  g.last_clock = pc::clock_seconds();
  return past_deadline(g.last_clock);
}

// Waits for the answer while it keeps the clock. 0-4 for a choice (0 is
// SKIP), kResultPrevious or kResultEnd.
int read_answer(int answer_row, const char* keys, int graph) {
  const int marker_row = answer_row + 1;
  int code = answer_code(g.question_number);
  int position = code >= 1 && code <= 4 ? code : 0;
  draw_marker(marker_row, position, "X", 0x03);
  for (;;) {
    // key_waiting blocks until a key or the next whole second, so this loop
    // reads the clock once a second and uses no CPU in between.
    while (!pc::key_waiting()) {
      if (deadline_passed_now()) return expire();
      g.record.time_left = seconds_left(g.last_clock);
      if (g.timer_shown == 1) {
        char clock_text[32];
        format_clock(clock_text, sizeof clock_text, g.record.time_left);
        put_at(kMainWindow, kClockRow, kClockCol, clock_text, 0x0C);
      }
    }
    uint16_t key = WINDOW_GETCHE(kMainWindow);
    if (deadline_passed_now()) return expire();
    draw_marker(marker_row, position, " ", 0x07);
    int ch = key & 0xFF;
    int scan = key >> 8;
    if (ch != 0) {
      int lower = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
      int p = char_position(keys, static_cast<char>(lower));
      if (p > 0) return p - 1;
      if (ch == kEnter) return position;
      if (ch == kEscape) return kResultEnd;
      if (ch == kSpace) ++position;
    } else if (scan == kScanF1) {
      show_help_page(*g.help, 1);
    } else if (scan == kScanF3) {
      return kResultPrevious;
    } else if (scan == kScanF7) {
      g.timer_shown = -g.timer_shown;
      if (g.timer_shown == -1) put_at(kMainWindow, kClockRow, kClockCol, kClockBlanks, 0x07);
    } else if (scan == kScanF8) {
      g.record.time_left = seconds_left(g.last_clock);
      char clock_text[32];
      format_clock(clock_text, sizeof clock_text, g.record.time_left);
      show_status_window(kStatusCounts, clock_text);
    } else if (scan == kScanF9) {
      // Graph numbers beyond the table have no file to show.
      if (graph > 0 && graph <= kMaxGraph && lib().no_graphics == 0)
        LOAD_GRAPH(kGraphFileNames[graph], graph, g.question_number, GraphOptions{});
    } else if (scan == kScanHome) {
      view_passage(*g.passage);
    } else if (scan == kScanUp) {
      scroll_passage_up(*g.passage);
    } else if (scan == kScanLeft) {
      --position;
    } else if (scan == kScanRight) {
      ++position;
    } else if (scan == kScanDown) {
      scroll_passage_down(*g.passage);
    }
    // The help page, the status window, the chart and the full passage
    // view each wait for their own keys while the clock runs on.
    if (deadline_passed_now()) return expire();
    if (position >= kMarkerPositions) position = 0;
    if (position < 0) position = kMarkerPositions - 1;
    draw_marker(marker_row, position, "X", 0x03);
  }
}

int present_question(int s) {
  const QuestionHeader header = decode_header(g.file->buffer.line(s));
  g.question_number = header.number;
  load_passage(*g.passage, header.passage, true);

  char number[16];
  std::snprintf(number, sizeof number, "%2d", header.number);
  put_at(kMainWindow, kLabelRow, kQuestionLabelCol, "QUESTION: ", 0x07);
  put_at(kMainWindow, kLabelRow, kNumberCol, number, 0x0E);
  if (header.graph > 0)
    put_at(kMainWindow, kLabelRow, kGraphLabelCol, kGraphLabel, 0x0D);
  else
    put_at(kMainWindow, kLabelRow, kGraphLabelCol, kNoGraphLabel, 0x07);
  put_at(kMainWindow, kNameRow, kStudentLabelCol, "STUDENT: ", 0x07);
  WINDOW_XY(kMainWindow, kNameRow, kNameCol);
  screen::window_put_text(kMainWindow, g.record.student_name, 0x03);

  // Each line starts its own row: a line that fills the window's width
  // would otherwise swallow its newline and every line after it.
  clear_window(kQuestionWindow);
  const LineRange text = block_ranges(s, header).text;
  for (int n = text.first; n <= text.last; ++n)
    put_at(kQuestionWindow, n - text.first, 0, g.file->buffer.line(n), 0x03);

  const int set = header.letter_set == 1 ? 1 : 0;
  put_at(kMainWindow, kAnswerRow, 0, kAnswerRows[set], 0x07);

  int result = read_answer(kAnswerRow, kKeyStrings[set], header.graph);
  if (result == 0) result = ANSWER_SKIPPED;
  if (result > 0 && header.number >= 1 && header.number <= kQuestions)
    g.record.answers[header.number - 1] = static_cast<int16_t>(result);
  return result;
}

void load_file(int file_number) {
  g.test_file = file_number;
  ReadFileOptions options;
  options.deadline = &g.deadline;
  READ_FILE(*g.file, kQuestionFileNames[file_number], options);
}

void go_to_position(int position) {
  g.test_position = position;
  g.header_line = g.file->question_start[position];
}

void start_deadline() {
  g.last_clock = pc::clock_seconds();
  g.deadline = static_cast<int32_t>(g.last_clock + static_cast<uint32_t>(g.record.time_left));
}

void allocate_buffers() {
  g.file.reset(new (std::nothrow) QuestionFile);
  g.passage.reset(new (std::nothrow) PassageState);
  g.help.reset(new (std::nothrow) HelpBuffer(kHelpLines));
  if (!g.file || !g.passage || !g.help) fatal_error(kMsgNoMemory, "MAIN");
}

void draw_frame_screen() {
  MAKE_WINDOW(kMainWindow, kTitle, 0, 0, 24, 78, 0);
  MAKE_WINDOW(kQuestionWindow, "", 10, 2, 22, 76, 0);
  MAKE_WINDOW(kPassageWindow, "", 2, 3, 9, 75, 1);
  MAKE_WINDOW(kHelpWindow, "", 3, 4, 24, 77, 1);
  MAKE_WINDOW(kStatusWindow, kStatusTitle, 16, 10, 24, 62, 1);
  MAKE_WINDOW(kGraphWindow, "", 0, 0, 24, 78, 0);
  show_window(kMainWindow, 1);
  show_window(kQuestionWindow, 1);
  put_text_at(24, 0, kPromptLine, 0x07);
  show_window(kPassageWindow, 1);
  put_at(kMainWindow, kMarkerRow, 0, kMarkerLine, 0x07);
  draw_passage_hint(23, 34, "PASSAGE| Line");
}

// Past the last question: the dialog ends the program on Escape, Space
// starts the review from question 1.
void review_from_start() {
  show_status_window(kStatusLastQuestion, "");
  load_file(1);
  go_to_position(0);
}

void move_forward() {
  if (g.test_position + 1 <= 9) {
    go_to_position(g.test_position + 1);
  } else if (g.test_file + 1 <= 4) {
    load_file(g.test_file + 1);
    go_to_position(0);
  } else {
    review_from_start();
    return;
  }
  if (g.header_line == 0 && g.test_file == 4) review_from_start();
}

void move_backward() {
  if (g.test_position - 1 >= 0) {
    go_to_position(g.test_position - 1);
  } else if (g.test_file - 1 >= 1) {
    load_file(g.test_file - 1);
    go_to_position(9);
  } else {
    g.test_file = 1;
    go_to_position(0);
    show_status_window(kStatusFirstQuestion, "");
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

  for (int i = 0; i < kMarkerPositions; ++i) g.marker_columns[i] = 6 * i + 2;
  g.timer_shown = 1;
  allocate_buffers();
  g.passage->current_passage = -1;
  pc::set_stop_hook(save_on_stop);

  begin_screen();
  draw_frame_screen();

  HELP_FILE(*g.help, kHelpFileName);
  READ_SCORES(g.record);
  show_help_page(*g.help, 0);
  start_deadline();

  int first_open = 0;
  for (int q = 1; q <= kQuestions && first_open == 0; ++q)
    if (g.record.answers[q - 1] == ANSWER_NONE) first_open = q;
  if (first_open == 0) {
    show_status_window(kStatusCompleted, "");
    end_program();
  }
  load_file(file_of_question(first_open));
  go_to_position(position_of_question(first_open));
  start_deadline();
  g.test_running = true;
  // A fourth file of fewer questions leaves codes 0 where it has no
  // question; resuming there goes past the end instead of into a blank.
  if (g.header_line == 0 && g.test_file == 4) review_from_start();

  for (;;) {
    int result = present_question(g.header_line);
    if (result == kResultEnd) {
      write_scores();
      end_program();
    }
    if (result == kResultPrevious)
      move_backward();
    else
      move_forward();
  }
}

}  // namespace zeb::test_mode
