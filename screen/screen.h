// The screen library every program links: console services, the fatal
// error report, the start-up steps, text windows and help pages.
//
// It works in two forms, chosen at start-up. The question programs use the
// full form: frame styles and the "~" degree markup. The menu, score and
// name-entry programs use the plain form, where every frame is single-line
// and "~" is a character like any other.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/dosfile.h"

namespace zeb::screen {

// ---- Fatal errors ----
enum FatalMessage : int {
  kMsgRecordZero = 0,
  kMsgTooManyWindows = 1,
  kMsgRangeError = 2,
  kMsgWontFit = 3,
  kMsgNoMemory = 4,
  kMsgVideoMode = 5,
  kMsgNotActive = 6,
  kMsgCantOpen = 7,
  kMsgIoError = 8,
};
extern const char* const kFatalMessages[9];

// The fatal report of a reader that failed, naming it; nothing on kOk.
void check_read(pc::ReadStatus status, const char* reader);

// Clears the screen, writes the error line 23 times, ends with exit code 99.
// A program started by the menu also hands the report to the menu, through
// the pipe named by this environment variable, so that it stays on the
// screen when the program has ended.
[[noreturn]] void fatal_error(int message, const char* tag);
constexpr const char* kReportChannelVariable = "ZEB_REPORT_FD";

// ---- Console services ----
void clear_screen();
int get_video_mode();
void set_cursor(int row, int col);
void set_cursor_shape(int start_line, int end_line);
void set_bios_video_mode(int mode);
uint16_t read_key();
int char_position(const char* text, char ch);
// Where the key's letter stands in `letters` (0 on), in either case; -1
// for a key that is none of them.
int choice_index(const char* letters, uint16_t word);
// 6 scrolls the program's scroll rectangle up, anything else down.
void scroll_line(int direction);
int check_printer();

struct Rect {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// The rectangle the question programs scroll: the passage window's interior.
constexpr Rect kPassageScroll{3, 4, 8, 74};

struct StartupOptions {
  const char* program_name = "zeb";
  bool first_switch_to_mode3 = false;  // the test program alone
  bool probe_graphics = false;         // the programs with pictures
  Rect scroll{};
  void (*printer_wait_hook)() = nullptr;
  bool full_form = false;  // the question programs' form of the library
};

// Start-up steps before the program's own preparation: cursor shape,
// graphics probe, video-mode check, screen base.
void start_up(const StartupOptions& options);
// The last start-up step, after the program's own preparation.
void begin_screen();

// ---- Windows ----
struct Window {
  int top = 0, bottom = 0, left = 0, right = 0;
  int cursor_row = 0, cursor_col = 0;
  std::unique_ptr<uint8_t[]> save;
  const char* title = nullptr;
  int framed = 0;
  int shown = 0;
};

constexpr int kWindowSlots = 11;

// Everything the library keeps for one running program.
struct LibraryState {
  uint8_t* screen_base = nullptr;
  uint16_t last_printer_status = 0;
  Rect scroll{};
  int no_graphics = 0;
  int highlight_mode = 0;
  bool degree_pending = false;
  bool full_form = false;  // chosen at start-up
  void (*printer_wait_hook)() = nullptr;
  std::array<Window, kWindowSlots> windows{};
};

LibraryState& lib();
void reset_library_state();

void MAKE_WINDOW(int slot, const char* title, int top, int left, int bottom, int right,
                 int framed);
// `style` 1-4 in the full form; the plain form draws style 1 always.
void show_window(int slot, int style);
void show_window(int slot);
void hide_window(int slot, int release);
void clear_window(int slot);
void WINDOW_PUTS(int slot, const char* text, int attr);
int WINDOW_PUTCHAR(int slot, char ch, int attr);
// Text that is not the course's own (a student's name): every character as
// it is, in `attr`; the markup characters are characters like any other and
// the highlight state is neither used nor changed.
void window_put_text(int slot, const char* text, int attr);
int WINDOW_XY(int slot, int row, int col);
uint16_t WINDOW_GETCHX(int slot);
uint16_t WINDOW_GETCHE(int slot);
void put_text_at(int row, int col, const char* text, int attr);
// Moves the window's cursor, then writes the text there.
void put_at(int slot, int row, int col, const char* text, int attr);
void put_cell(int row, int col, char ch, int attr);

// ---- Help ----
class HelpBuffer {
 public:
  // Holds up to `line_limit` lines (49, or 74 for the menu) plus slot 0.
  explicit HelpBuffer(int line_limit);
  int line_limit() const { return line_limit_; }
  // Slot n: line n with its newline, or empty.
  const char* line(int n) const;
  char* slot(int n);
  // First and last line numbers of a page, read from the page table.
  int page_first(int page) const;
  int page_last(int page) const;

 private:
  int line_limit_;
  std::unique_ptr<char[]> data_;
};

[[nodiscard]] pc::ReadStatus HELP_FILE(HelpBuffer& buffer, const char* file_name);
// Writes the lines of a page into window 4 from its top-left corner.
void write_help_page(const HelpBuffer& buffer, int page);
// Waits on window 0 until Space.
void wait_for_space();
// The question programs' page: window 4 in style 3 until Space.
void show_help_page(const HelpBuffer& buffer, int page);
// The menu's page: window 4 defined and released each time.
void show_menu_help(const HelpBuffer& buffer);
// The score program's help: page 0, F9 for page 1.
void show_score_help(const HelpBuffer& buffer);

}  // namespace zeb::screen
