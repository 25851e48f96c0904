#include "menu/menu.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "material/answer_key.h"
#include "material/extra_time.h"
#include "material/history.h"
#include "material/score_file.h"
#include "menu/course_card.h"
#include "platform/pc.h"

namespace zeb::menu {
namespace {

using namespace zeb::screen;

constexpr char kBlankLine[] = "                              \n";
constexpr char kKeyLine[] = " <ESC> EXIT :  <F1> HELP     \n";

constexpr int kMarkColumn = 24;
constexpr int kRetakeRow = 17;
constexpr int kSaveNoticeRow = 19;
constexpr int kHistoryNoticeRow = 20;
constexpr int kEscapeResult = -99;

// Indexed by status code. Codes 2, 3, 6 and 7 are never written; a file
// that holds one is damaged, and the student is offered the introduction
// and the reset rather than a list with nothing in it.
constexpr StatusEntry kStatusTable[9] = {
    {"No options in progress", 4, {0, 1, 3, 5}, {5, 7, 11, 15}, "abdf"},
    {"Test Mode in progress", 3, {0, 1, 5}, {5, 7, 15}, "abf"},
    {" ", 2, {0, 5}, {5, 15}, "af"},
    {" ", 2, {0, 5}, {5, 15}, "af"},
    {"Test Mode completed", 4, {0, 2, 4, 5}, {5, 9, 13, 15}, "acef"},
    {"Tutorial Mode in progress", 3, {0, 3, 5}, {5, 11, 15}, "adf"},
    {" ", 2, {0, 5}, {5, 15}, "af"},
    {" ", 2, {0, 5}, {5, 15}, "af"},
    {"Tutorial Mode completed", 4, {0, 2, 4, 5}, {5, 9, 13, 15}, "acef"},
};

}  // namespace

const char* save_notice() {
  if (!material::course_directory_writable())
    return "NOTE: this course directory cannot be written; nothing will be saved.";
  if (material::score_file_refuses_writing())
    return "NOTE: the score file ss_zeb.dat is read-only; nothing will be saved.";
  return nullptr;
}

const char* history_notice() {
  if (!material::course_directory_writable() || !material::history_refuses_writing()) return nullptr;
  return "NOTE: the history ss_history.txt cannot be written; attempts go unrecorded.";
}

namespace {

void draw_menu(const MenuScores& scores, const StatusEntry& entry) {
  clear_screen();
  set_cursor(0, 0);
  MAKE_WINDOW(kMenuWindow, menu_title(), 0, 0, 24, 78, 1);
  show_window(kMenuWindow);
  clear_window(kMenuWindow);
  put_at(kMenuWindow, 1, 0, "STATUS:  ", pc::attr::kNormal);
  put_at(kMenuWindow, 1, 9, entry.text, pc::attr::kCyan);
  put_at(kMenuWindow, 3, 0, "STUDENT: ", pc::attr::kNormal);
  WINDOW_XY(kMenuWindow, 3, 9);
  window_put_text(kMenuWindow, scores.student_name, pc::attr::kCyan);
  // A student granted extended time sees it beside the name.
  if (const char* factor = material::time_factor(material::read_test_time()); *factor) {
    put_at(kMenuWindow, 3, 40, "EXTENDED TIME: ", pc::attr::kNormal);
    put_at(kMenuWindow, 3, 55, factor, pc::attr::kCyan);
  }
  for (int k = 0; k < 6; ++k) put_at(kMenuWindow, 5 + 2 * k, 22, kChoices[k].row_text, pc::attr::kNormal);
  for (int i = 0; i < entry.count; ++i)
    if (entry.choices[i] == kRetakeChoice)
      put_at(kMenuWindow, kRetakeRow, 22, kRetake.row_text, pc::attr::kNormal);
  for (int i = 0; i < entry.count; ++i) put_at(kMenuWindow, entry.rows[i], 23, "[ ]", pc::attr::kNormal);
  if (const char* notice = save_notice()) put_at(kMenuWindow, kSaveNoticeRow, 0, notice, pc::attr::kLightRed);
  if (const char* notice = history_notice())
    put_at(kMenuWindow, kHistoryNoticeRow, 0, notice, pc::attr::kLightRed);
}

// A program that ended with its fatal report: the report stays as the
// program left it until a key is pressed, so that a failed save is seen.
void keep_report(const std::string& report) {
  clear_screen();
  set_cursor(0, 0);
  for (char ch : report) {
    if (ch == '\n') pc::teletype('\r');
    pc::teletype(ch);
  }
  read_key();
}

// Starts a mode program with a pipe for a copy of its fatal report.
int run_mode_program(const char* program, const char* argument, int* error, std::string* report) {
  int fds[2];
  int child_end = -1;
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    // The program's end of the pipe, above the standard streams.
    child_end = fcntl(fds[1], F_DUPFD_CLOEXEC, 3);
    if (child_end >= 0) setenv(kReportChannelVariable, std::to_string(child_end).c_str(), 1);
  }
  int code = pc::run_program(program, argument, error, child_end);
  if (child_end < 0) return code;
  unsetenv(kReportChannelVariable);
  close(child_end);
  close(fds[1]);
  char buffer[4096];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) report->append(buffer, static_cast<std::size_t>(got));
  close(fds[0]);
  return code;
}

[[noreturn]] void report_failed_start(int error) {
  clear_screen();
  std::string text;
  for (int i = 0; i < 25; ++i) {
    text += std::strerror(error);
    text += '\n';
  }
  pc::exit_program(99, text);
}

}  // namespace

const Choice kChoices[6] = {
    {'A', " ** A.  Introduction\n\n", "intro.exe"},
    {'B', " ** B.  Test Mode\n\n", "zeb_s.exe"},
    {'C', " ** C.  Explanation Mode\n\n", "zeb_sx.exe"},
    {'D', " ** D.  Tutorial Mode\n\n", "zeb_st.exe"},
    {'E', " ** E.  Score & Analysis\n\n", "zeb_ss.exe"},
    {'F', " ** F.  Enter Name \\ Clear Score File\n\n", "qs_set.exe"},
};

const Choice kRetake = {'G', " ** G.  Retake Missed Questions\n\n", "zeb_st.exe", "retake"};

const Choice& choice(int number) { return number == kRetakeChoice ? kRetake : kChoices[number]; }

StatusEntry menu_entry(const MenuScores& scores, std::string& letters) {
  StatusEntry entry = status_entry(scores.status);
  letters = entry.letters;
  if (scores.status != material::STATUS_TEST_COMPLETED) return entry;
  material::AnswerKey key;
  if (material::read_answer_key(key) != pc::ReadStatus::kOk) return entry;
  bool missed[material::kQuestions];
  if (material::missed_questions(scores.answers, key, missed) == 0) return entry;
  entry.choices[entry.count] = kRetakeChoice;
  entry.rows[entry.count] = kRetakeRow;
  ++entry.count;
  letters += 'g';
  entry.letters = letters.c_str();
  return entry;
}

const StatusEntry& status_entry(int status) {
  // A code the suite never writes offers the introduction and the reset,
  // so a damaged file can always be mended from the menu.
  if (status < 0 || status > 8) return kStatusTable[2];
  return kStatusTable[status];
}

void READ_SCORES(MenuScores& scores) {
  // The suite's one reader; a number it cannot read keeps the value of the
  // last reading, as the status passed in here.
  material::ScoreRecord record;
  record.status = scores.status;
  check_read(material::READ_SCORES(record), "READ_SCORES");
  std::memcpy(scores.student_name, record.student_name, sizeof scores.student_name);
  scores.status = record.status;
  std::memcpy(scores.answers, record.answers, sizeof scores.answers);
}

int choose(const StatusEntry& entry, const HelpBuffer& help) {
  put_at(kMenuWindow, 21, 0, kBlankLine, pc::attr::kNormal);
  WINDOW_PUTS(kMenuWindow, kKeyLine, pc::attr::kNormal);
  int current = 0;
  put_at(kMenuWindow, entry.rows[current], kMarkColumn, "X", pc::attr::kCyan);
  for (;;) {
    uint16_t key = WINDOW_GETCHE(kMenuWindow);
    put_at(kMenuWindow, entry.rows[current], kMarkColumn, " ", pc::attr::kNormal);
    // A character compares as a character, whatever its scan code.
    const uint8_t ch = pc::key::ascii(key);
    if (ch != 0) {
      const int found = choice_index(entry.letters, key);
      if (found >= 0) return found;
      if (ch == pc::key::ascii(pc::key::kEnter)) return current;
      if (ch == pc::key::ascii(pc::key::kEscape)) return kEscapeResult;
      if (ch == pc::key::ascii(pc::key::kSpace)) ++current;
    } else {
      if (key == pc::key::kF1) show_menu_help(help);
      if (key == pc::key::kUp) --current;
      if (key == pc::key::kDown) ++current;
    }
    if (current >= entry.count) current = 0;
    if (current < 0) current = entry.count - 1;
    put_at(kMenuWindow, entry.rows[current], kMarkColumn, "X", pc::attr::kCyan);
  }
}

void run() {
  std::unique_ptr<HelpBuffer> help;
  try {
    help = std::make_unique<HelpBuffer>(74);
  } catch (const std::bad_alloc&) {
    fatal_error(kMsgNoMemory, "MAIN");
  }
  check_read(HELP_FILE(*help, "menu1.hlp"), "HELP_FILE");
  begin_screen();
  if (lib().no_graphics == 0) DISPLAY();
  show_title_screen();

  MenuScores scores;
  for (;;) {
    READ_SCORES(scores);
    std::string letters;
    const StatusEntry entry = menu_entry(scores, letters);
    draw_menu(scores, entry);
    int picked = choose(entry, *help);
    hide_window(kMenuWindow, 1);
    if (picked == kEscapeResult) {
      clear_screen();
      pc::exit_program(-99);
    }
    int error = 0;
    std::string report;
    // Apart from its fatal end, the child's exit code tells the menu
    // nothing: the score file does.
    const Choice& picked_choice = choice(entry.choices[picked]);
    int code = run_mode_program(picked_choice.program, picked_choice.argument, &error, &report);
    if (code == -1) report_failed_start(error);
    if (code == 99 && !report.empty()) keep_report(report);
  }
}

}  // namespace zeb::menu
