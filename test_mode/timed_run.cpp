#include "test_mode/timed_run.h"

#include <cstdio>
#include <memory>

#include "material/exam_record.h"
#include "material/history.h"
#include "material/passage.h"
#include "material/questions.h"
#include "material/score_file.h"
#include "platform/pc.h"
#include "question/passage_window.h"
#include "question/question_screen.h"
#include "screen/screen.h"
#include "test_mode/exam_tools.h"

namespace zeb::test_mode {
namespace {

using namespace zeb::screen;
using namespace zeb::material;
using question::kGraphWindow;
using question::question_file_failed;
using question::kMainWindow;
using question::kTextWindow;
using question::kPassageWindow;
using question::GraphOptions;
using question::load_passage;
using question::draw_passage_hint;
namespace attr = pc::attr;
namespace key = pc::key;

constexpr char kProgramName[] = "zeb_s";
constexpr char kHelpFileName[] = "zeb_s.hlp";

constexpr int kStatusWindow = 6;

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

// The five-minute notice comes once, at this many seconds left.
constexpr int kNoticeSeconds = 300;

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

// How the wait at a question ended: a choice (0 SKIP, 1-4), F3, a question
// chosen from the list, or the end of the test.
enum class Outcome { kChoice, kPrevious, kJump, kEnd };
struct Answer {
  Outcome outcome = Outcome::kChoice;
  int choice = 0;
};
constexpr Answer kEnded{Outcome::kEnd};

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
  // The exam tools: flags and times (saved beside the score file), what is
  // known of the course, the question a list choice goes to, and the open
  // visit of the question on screen.
  ExamRecord exam;
  CourseOutline outline;
  int jump_target = 0;
  bool notice_up = false;
  bool visit_open = false;
  uint32_t visit_started = 0;
};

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

// The score file, then the exam-tools file beside it; a failure of the
// second goes unsaid, since the answers are safe by then.
void write_scores(TestState& t) {
  t.record.status = test_status(t.record, t.time_expired != 0);
  check_read(WRITE_SCORES(t.record), "WRITE_SCORES");
  write_exam_record(t.exam, t.record.student_name);
  if (t.record.status == STATUS_TEST_COMPLETED && !t.in_history) {
    t.in_history = true;
    record_test_attempt(AttemptMode::kTest, t.record);
  }
}

ExamView exam_view(const TestState& t) {
  return ExamView{t.record, t.exam, t.outline, t.question_number};
}

QuestionTrack* track_of(TestState& t, int number) {
  if (number < 1 || number > kQuestions) return nullptr;
  return &t.exam.questions[number - 1];
}

void begin_visit(TestState& t) {
  QuestionTrack* q = track_of(t, t.question_number);
  if (q == nullptr) return;
  if (q->visits < kMostCount) ++q->visits;
  t.visit_open = true;
  t.visit_started = pc::clock_seconds();
}

// The visit of the question on screen ends at `now`, or at the deadline
// when that came first.
void end_visit(TestState& t, uint32_t now) {
  if (!t.visit_open) return;
  t.visit_open = false;
  QuestionTrack* q = track_of(t, t.question_number);
  if (q == nullptr) return;
  const uint32_t end = past_deadline(t, now) ? static_cast<uint32_t>(t.deadline) : now;
  if (end <= t.visit_started) return;
  const uint32_t sum = q->seconds + (end - t.visit_started);
  q->seconds = sum < kMostSeconds ? sum : kMostSeconds;
}

// The question list shows each answer's letter, so it needs every
// question's letter set: the four files are looked through once, on the
// first F4, without charging the reading to the test clock.
void learn_letter_sets(TestState& t) {
  if (t.outline.letters_known) return;
  auto scan = std::make_unique<QuestionFile>();
  for (int f = 1; f <= kQuestionFiles; ++f) {
    question_file_failed(READ_FILE(*scan, kQuestionFileNames[f], ReadFileOptions{&t.deadline, false}));
    for (int p = 0; p < kQuestionsPerFile; ++p) {
      const int s = scan->question_start[p];
      const int q = (f - 1) * kQuestionsPerFile + p + 1;
      if (f == kQuestionFiles && s == 0) {
        t.outline.questions = q - 1;
        break;
      }
      t.outline.letter_set[q - 1] = decode_header(scan->buffer.line(s)).letter_set;
    }
  }
  t.outline.letters_known = true;
}

void take_down_notice(TestState& t) {
  if (!t.notice_up) return;
  t.notice_up = false;
  hide_five_minute_notice();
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

// Each answer goes to disk as soon as it is recorded, with the time left,
// so that a crash, a kill or a power cut loses at most the answer being
// given. A save that fails here is not reported: the menu has said so if
// the file cannot be written, and the save at the end reports it. The
// exam-tools file and the history wait for that save (a sync each per
// answer would double its cost for flags and times that nothing needs).
void keep_answers(TestState& t) {
  note_time_left(t);
  t.record.status = test_status(t.record, t.time_expired != 0);
  (void)WRITE_SCORES(t.record);
}

// A closed terminal or a stop signal: keep the student's work.
void save_on_stop(TestState& t) {
  if (!t.test_running) return;
  note_time_left(t);
  end_visit(t, t.last_clock);
  write_scores(t);
}

int answer_code(const TestState& t, int number) {
  if (number < 1 || number > kQuestions) return ANSWER_NONE;
  return t.record.answers[number - 1];
}

// What the check before the end of the test decided.
enum class EndCheck { kNone, kEnd, kFirstOpen };

// Before the test ends for good (the score file would record it completed)
// with questions still skipped, unanswered or flagged: the check window.
// `first` receives the first of them when the student goes there.
EndCheck check_before_ending(TestState& t, int& first) {
  if (test_status(t.record, false) != STATUS_TEST_COMPLETED) return EndCheck::kNone;
  const OpenQuestions open = open_questions(exam_view(t));
  if (!open.any()) return EndCheck::kNone;
  if (!check_wants_first_open(open)) return EndCheck::kEnd;
  first = open.first;
  return EndCheck::kFirstOpen;
}

// Shows a status window of the kind and waits for its keys. The last-question
// kind returns the question the review starts at (or ends the program);
// the others return 0.
int show_status_window(TestState& t, int kind, const char* text) {
  int review_start = 0;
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
    const OpenQuestions open = open_questions(exam_view(t));
    draw_review_start(kStatusWindow, open);
    for (;;) {
      const uint8_t ch = key::ascii(WINDOW_GETCHE(kMainWindow));
      if (ch == key::ascii(key::kSpace)) {
        review_start = 1;
        break;
      }
      if (ch == key::ascii(key::kTab) && open.any()) {
        review_start = open.first;
        break;
      }
      if (ch != key::ascii(key::kEscape)) continue;
      if (check_before_ending(t, review_start) == EndCheck::kFirstOpen) break;
      note_time_left(t);
      write_scores(t);
      end_program();
    }
  } else {
    put_at(kStatusWindow, 6, 15, "<SPACE BAR> CONTINUE", attr::kNormal);
    wait_for_space();
  }
  hide_window(kStatusWindow, 0);
  return review_start;
}

void draw_marker(int row, int position, const char* mark, int attr) {
  put_at(kMainWindow, row, marker_column(position), mark, attr);
}

// The deadline has passed: the test ends with no time left, whatever key
// or window the student was at.
Answer expire(TestState& t) {
  take_down_notice(t);
  end_visit(t, t.last_clock);
  t.time_expired = 1;
  t.record.time_left = 0;
  write_scores(t);
  show_status_window(t, kStatusExpired, "");
  return kEnded;
}

// A key read or a window closed after the deadline ends the test at once:
// the time the student no longer had is never given back, and no answer
// typed after the deadline counts.
bool deadline_passed_now(TestState& t) {
  t.last_clock = pc::clock_seconds();
  return past_deadline(t, t.last_clock);
}

// The clock once a second while no key is waiting: the time left, the
// clock line when it is shown, and the five-minute notice. False when the
// deadline has passed.
bool tick_clock(TestState& t) {
  // key_waiting blocks until a key or the next whole second, so this loop
  // reads the clock once a second and uses no CPU in between.
  while (!pc::key_waiting()) {
    if (deadline_passed_now(t)) return false;
    t.record.time_left = seconds_left(t, t.last_clock);
    if (t.timer_shown == 1) {
      char clock_text[32];
      format_clock(clock_text, sizeof clock_text, t.record.time_left);
      put_at(kMainWindow, kClockRow, kClockCol, clock_text, attr::kLightRed);
    }
    // Shown whether or not the clock is, once in the attempt.
    if (!t.exam.notice_shown && t.record.time_left <= kNoticeSeconds) {
      t.exam.notice_shown = true;
      t.notice_up = true;
      show_five_minute_notice(t.record.time_left);
    }
  }
  return true;
}

// F4: the question list. The question it chose, or 0 to stay.
int open_question_list(TestState& t) {
  learn_letter_sets(t);
  // The list shows the visit under way in the question's time.
  ExamRecord now = t.exam;
  const uint32_t clock = pc::clock_seconds();
  if (t.visit_open && track_of(t, t.question_number) != nullptr && clock > t.visit_started)
    now.questions[t.question_number - 1].seconds += clock - t.visit_started;
  const int target = run_question_list(ExamView{t.record, now, t.outline, t.question_number});
  return target != t.question_number ? target : 0;
}

// Waits for the answer while it keeps the clock.
Answer read_answer(TestState& t, int answer_row, const char* keys, int graph) {
  const int marker_row = answer_row + 1;
  const question::CommonKeys common{&t.help, &t.passage, graph, t.question_number,
                                    GraphOptions{kGraphWindow, false}};
  int code = answer_code(t, t.question_number);
  int position = code >= 1 && code <= 4 ? code : 0;
  draw_marker(marker_row, position, "X", attr::kCyan);
  begin_visit(t);
  for (;;) {
    if (!tick_clock(t)) return expire(t);
    const uint16_t word = WINDOW_GETCHE(kMainWindow);
    if (deadline_passed_now(t)) return expire(t);
    // The key that takes the notice down does nothing else, so that a key
    // meant for the question cannot land unseen.
    if (t.notice_up) {
      take_down_notice(t);
      continue;
    }
    draw_marker(marker_row, position, " ", attr::kNormal);
    const int ch = key::ascii(word);
    if (ch != 0) {
      const int choice = choice_index(keys, word);
      if (choice >= 0) return Answer{Outcome::kChoice, choice};
      if (ch == key::ascii(key::kEnter)) return Answer{Outcome::kChoice, position};
      if (ch == key::ascii(key::kEscape)) return kEnded;
      if (ch == key::ascii(key::kSpace)) ++position;
    } else if (word == key::kF3) {
      return Answer{Outcome::kPrevious};
    } else if (word == key::kF2) {
      if (QuestionTrack* q = track_of(t, t.question_number)) {
        q->flagged = !q->flagged;
        draw_flag_mark(q->flagged);
      }
    } else if (word == key::kF4) {
      const int target = open_question_list(t);
      if (deadline_passed_now(t)) return expire(t);
      if (target != 0) {
        t.jump_target = target;
        return Answer{Outcome::kJump};
      }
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

Outcome present_question(TestState& t) {
  const int s = t.cursor.header_line();
  const QuestionHeader header = decode_header(t.file.buffer.line(s));
  t.question_number = header.number;
  check_read(load_passage(t.passage, header.passage, true), "PAR_FILE");
  question::draw_question_header(header, t.record.student_name, question::HeaderStyle::kTimed);
  const QuestionTrack* track = track_of(t, header.number);
  draw_flag_mark(track != nullptr && track->flagged);

  // Each line starts its own row: a line that fills the window's width
  // would otherwise swallow its newline and every line after it.
  clear_window(kTextWindow);
  const LineRange text = block_ranges(s, header).text;
  for (int n = text.first; n <= text.last; ++n)
    put_at(kTextWindow, n - text.first, 0, t.file.buffer.line(n), attr::kCyan);

  put_at(kMainWindow, kAnswerRow, 0, kAnswerRows[set_index(header.letter_set)], attr::kNormal);

  const Answer answer = read_answer(t, kAnswerRow, question::answer_keys(header.letter_set), header.graph);
  end_visit(t, t.last_clock);
  if (answer.outcome != Outcome::kChoice) return answer.outcome;
  const int result = answer.choice == 0 ? ANSWER_SKIPPED : answer.choice;
  if (header.number >= 1 && header.number <= kQuestions) {
    int16_t& stored = t.record.answers[header.number - 1];
    QuestionTrack& q = t.exam.questions[header.number - 1];
    if (stored >= 1 && stored <= 4 && stored != result && q.changes < kMostCount) ++q.changes;
    stored = static_cast<int16_t>(result);
    keep_answers(t);
  }
  return Outcome::kChoice;
}

void start_deadline(TestState& t) {
  t.last_clock = pc::clock_seconds();
  t.deadline = static_cast<int32_t>(t.last_clock + static_cast<uint32_t>(t.record.time_left));
}

void draw_frame_screen() {
  question::make_question_windows(kTitle);
  MAKE_WINDOW(kStatusWindow, kStatusTitle, 16, 10, 24, 62, 1);
  MAKE_WINDOW(kGraphWindow, "", 0, 0, 24, 78, 0);
  make_exam_tool_windows();
  question::show_question_frame(kPromptLine);
  show_window(kPassageWindow, 1);
  put_at(kMainWindow, kMarkerRow, 0, kMarkerLine, attr::kNormal);
  draw_passage_hint(23, 34, "PASSAGE| Line");
}

// Past the last question: the dialog ends the program on Escape, Space
// starts the review from question 1, Tab from the first open question.
void review_from_start(TestState& t) {
  t.cursor.go_to(show_status_window(t, kStatusLastQuestion, ""));
}

// The walk has gone past the course's last question: a fourth file of
// fewer than ten questions tells how many there are.
void passed_the_end(TestState& t) {
  if (t.cursor.past_last_question())
    t.outline.questions = (kQuestionFiles - 1) * kQuestionsPerFile + t.cursor.position();
  review_from_start(t);
}

void move_forward(TestState& t) {
  if (!t.cursor.next() || t.cursor.past_last_question()) passed_the_end(t);
}

void move_backward(TestState& t) {
  if (!t.cursor.previous()) show_status_window(t, kStatusFirstQuestion, "");
}

[[noreturn]] void run_test(TestState& t) {
  t.passage.current_passage = -1;
  pc::set_stop_hook([&t] { save_on_stop(t); });

  begin_screen();
  draw_frame_screen();

  check_read(HELP_FILE(t.help, kHelpFileName), "HELP_FILE");
  check_read(READ_SCORES(t.record), "READ_SCORES");
  // Missing, damaged or another student's: no flags and no times yet.
  read_exam_record(t.record.student_name, t.exam);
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
  if (t.cursor.past_last_question()) passed_the_end(t);

  for (;;) {
    const Outcome result = present_question(t);
    if (result == Outcome::kEnd) {
      int first = 0;
      const EndCheck check = t.time_expired != 0 ? EndCheck::kNone : check_before_ending(t, first);
      if (check == EndCheck::kFirstOpen && !deadline_passed_now(t)) {
        t.cursor.go_to(first);
        continue;
      }
      if (check == EndCheck::kFirstOpen) {
        expire(t);
      } else if (check == EndCheck::kEnd) {
        // The check waited while the clock ran on.
        note_time_left(t);
      }
      write_scores(t);
      end_program();
    }
    if (result == Outcome::kJump) {
      t.cursor.go_to(t.jump_target);
      continue;
    }
    if (result == Outcome::kPrevious)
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
  options.full_form = true;
  options.scroll = kPassageScroll;
  start_up(options);

  TestState state;
  run_test(state);
}

}  // namespace zeb::test_mode
