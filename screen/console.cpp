#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/choose.h"
#include "platform/pc.h"
#include "screen/screen.h"

namespace zeb::screen {

const char* const kFatalMessages[9] = {
    "RECORD ZERO NOT USED",
    "too many windows",
    "range error",
    "window won't fit",
    "can't allocate enough memory to run program",
    "video must be in 80 column text mode",
    "window not active",
    "can't open file",
    "I/O error",
};

namespace {
LibraryState g_state;

// Where the menu that started this program wants a copy of the fatal
// report, to keep it on the screen (-1: started on its own).
int g_report_fd = -1;

void take_report_channel() {
  const char* named = std::getenv(kReportChannelVariable);
  if (named == nullptr) return;
  char* end = nullptr;
  long fd = std::strtol(named, &end, 10);
  unsetenv(kReportChannelVariable);  // not for the programs this one starts
  struct stat st {};
  if (end == named || *end != 0 || fd < 3 || fd > 1024 || fstat(static_cast<int>(fd), &st) != 0 ||
      !S_ISFIFO(st.st_mode))
    return;
  g_report_fd = static_cast<int>(fd);
  fcntl(g_report_fd, F_SETFD, FD_CLOEXEC);
}
}  // namespace

LibraryState& lib() { return g_state; }

void reset_library_state() { g_state = LibraryState{}; }

void fatal_error(int message, const char* tag) {
  clear_screen();
  if (message < 0 || message > 8) message = 0;
  std::string line = "ERROR : ";
  line += kFatalMessages[message];
  line += ' ';
  line += tag;
  line += '\n';
  std::string report;
  for (int i = 0; i < 23; ++i) report += line;
  if (g_report_fd >= 0) {
    ssize_t ignored = ::write(g_report_fd, report.data(), report.size());
    (void)ignored;  // the report still goes to standard output
  }
  pc::exit_program(99, report);
}

void check_read(pc::ReadStatus status, const char* reader) {
  if (status == pc::ReadStatus::kCantOpen) fatal_error(kMsgCantOpen, reader);
  if (status == pc::ReadStatus::kIoError) fatal_error(kMsgIoError, reader);
}

void clear_screen() { pc::scroll_rect(true, 0, pc::attr::kNormal, 0, 0, pc::kRows - 1, pc::kCols - 1); }

int get_video_mode() { return pc::get_mode() & 0xFF; }

void set_cursor(int row, int col) { pc::set_cursor(row, col); }

void set_cursor_shape(int start_line, int end_line) { pc::set_cursor_shape(start_line, end_line); }

void set_bios_video_mode(int mode) { pc::set_mode(mode); }

uint16_t read_key() { return pc::read_key(); }

int char_position(const char* text, char ch) {
  if (ch == 0 || text == nullptr) return 0;
  const char* hit = std::strchr(text, ch);
  return hit ? static_cast<int>(hit - text) + 1 : 0;
}

int choice_index(const char* letters, uint16_t word) {
  int ch = pc::key::ascii(word);
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  return char_position(letters, static_cast<char>(ch)) - 1;
}

void scroll_line(int direction) {
  const Rect& r = g_state.scroll;
  // The line scrolled in is blank and black.
  pc::scroll_rect(direction == 6, 1, 0x00, r.top, r.left, r.bottom, r.right);
}

int check_printer() {
  uint8_t status = pc::printer_status();
  g_state.last_printer_status = status;
  const char* message = nullptr;
  if ((status & pc::printer_bit::kNotBusy) == 0) {
    message = "     PRINTER BUSY";
  } else if ((status & pc::printer_bit::kSelected) == 0) {
    message = " PRINTER NOT SELECTED";
  } else {
    return 0;
  }
  clear_window(9);
  WINDOW_XY(9, 1, 2);
  WINDOW_PUTS(9, message, pc::attr::kRed);
  WINDOW_XY(9, 2, 2);
  WINDOW_PUTS(9, "<Space Bar to Continue>", pc::attr::kRed);
  if (g_state.printer_wait_hook) g_state.printer_wait_hook();
  return -1;
}

void start_up(const StartupOptions& options) {
  pc::claim_course_directory();
  take_report_channel();
  consoles::boot(options.program_name);
  reset_library_state();
  g_state.scroll = options.scroll;
  g_state.printer_wait_hook = options.printer_wait_hook;
  g_state.full_form = options.full_form;
  if (options.first_switch_to_mode3) pc::set_mode(3);
  set_cursor_shape(0, 0);
  if (options.probe_graphics) {
    g_state.no_graphics = 0;
    if (!pc::graphics_set_mode4()) g_state.no_graphics = 1;
    pc::graphics_set_default_mode();
  }
  int mode = get_video_mode();
  if (mode != 2 && mode != 3 && mode != 7) fatal_error(kMsgVideoMode, "MAIN");
  g_state.screen_base = pc::memory(mode == 7 ? pc::kSegmentMono : pc::kSegmentColour);
}

void begin_screen() {
  clear_screen();
  set_cursor(0, 0);
}

}  // namespace zeb::screen
