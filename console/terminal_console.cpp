// The emulated PC's display and keyboard on a real terminal. ncursesw reads
// the keys, knows the terminal's size and describes it; the cells are sent
// by this console itself, from the terminal's description, only when the
// program waits and only where they changed, with the least cursor motion
// and attribute setting, since curses resets the attributes after every
// refresh. The characters sent fit the terminal's character set.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console/cell_handover.h"
#include "console/cell_styles.h"
#include "console/child_terminfo.h"
#include "console/choose.h"
#include "console/glyphs.h"
#include "console/keydecode.h"
#include "console/live_console.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/process.h"

extern char** environ;

namespace zeb::pc {
namespace {

using term::CellStyle;

// ---- State the signal handlers reach ----

volatile sig_atomic_t g_winch = 0;
int g_tty_fd = -1;
struct termios g_saved_termios;
bool g_have_termios = false;
// Written on a crash: attributes off, cursor on, alternate screen left.
char g_crash_reset[256];
volatile sig_atomic_t g_crash_reset_len = 0;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void on_winch(int) { g_winch = 1; }

void on_crash(int sig) {
  end_child_for_crash();  // before the terminal is reset under it
  if (g_tty_fd >= 0) {
    if (g_crash_reset_len > 0) {
      ssize_t ignored = ::write(g_tty_fd, g_crash_reset, static_cast<size_t>(g_crash_reset_len));
      (void)ignored;
    }
    if (g_have_termios) tcsetattr(g_tty_fd, TCSANOW, &g_saved_termios);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != '\0';
}


// A terminal name safe to pass on and to use as a file name.
bool plain_term_name(const std::string& name) {
  if (name.empty() || name.size() > 100) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.' || c == '+';
    if (!ok) return false;
  }
  return name[0] != '.' && name[0] != '-';
}

// At the end: term.h's macros stay out of the way. Every string that goes
// to the terminal has been through tputs, which turns the description's
// delay marks ($<5>) into padding or drops them; a template for the
// parameters (cup, setaf...) is kept as written and padded once filled in.
std::string terminfo_string(const char* cap);
std::string terminfo_template(const char* cap);
std::string terminfo_param(const char* cap, int a);
std::string terminfo_param(const char* cap, int a, int b);
bool terminfo_flag(const char* cap);

constexpr uint8_t kBold = 1, kBlink = 2, kUnderline = 4, kReverse = 8;

// One terminal cell as sent: the character (or the letter of the terminal's
// line-drawing set), the colours (-1 on a display without colour) and the
// attributes.
struct ShownCell {
  char32_t ch = 0;
  char line_drawing = 0;
  short fg = -1, bg = -1;
  uint8_t flags = 0;
  bool operator==(const ShownCell&) const = default;
  bool same_style(const ShownCell& o) const {
    return fg == o.fg && bg == o.bg && flags == o.flags;
  }
};

// A cell no frame ever holds, for one whose content is not known.
constexpr ShownCell kUnknownCell{U'\uFFFF', 0, -2, -2, 0xFF};

// The cells a terminal shows, as one program hands them to the next.
struct HandedCells {
  int lines = 0, cols = 0;
  std::array<ShownCell, kRows * kCols> cells{};
};

// The parts of an attribute change that are plain ECMA-48 SGR sequences
// (ESC [ ... m) become one.
void append_merged_sgr(std::string& out, const std::vector<std::string>& parts) {
  std::string merged;
  for (const std::string& p : parts) {
    bool plain = p.size() > 3 && p[0] == '\x1b' && p[1] == '[' && p.back() == 'm' &&
                 p.find_first_not_of("0123456789;", 2) == p.size() - 1;
    if (!plain) {
      if (!merged.empty()) out += merged + "m";
      merged.clear();
      out += p;
      continue;
    }
    merged += merged.empty() ? p.substr(0, p.size() - 1) : ";" + p.substr(2, p.size() - 3);
  }
  if (!merged.empty()) out += merged + "m";
}

class TerminalConsole final : public Console {
  // The three parts of the live console's waits: a sleep, a look at what
  // curses has read, and whether keys count (not while the notice hides
  // the screen, when the program sees none).
  struct Waiter {
    TerminalConsole* console;
    void operator()(int64_t ns) const { console->wait_input(ns); }
  };
  struct Poller {
    TerminalConsole* console;
    void operator()() const { console->drain(); }
  };
  struct KeysCount {
    TerminalConsole* console;
    bool operator()() const { return !console->too_small(); }
  };
  Waiter waiter() { return {this}; }
  Poller poller() { return {this}; }
  KeysCount keys_count() { return {this}; }

 public:
  TerminalConsole() {
    std::setlocale(LC_CTYPE, "");
    open_terminal();
    block_signals();
    install_handlers();
    screen_ = newterm(nullptr, out_, in_);
    if (screen_ == nullptr) {
      restore_signals();
      std::fprintf(stderr, "zeb: this terminal type (TERM) is not known\n");
      std::exit(1);
    }
    if (terminfo_string("cup").empty()) {
      // Cells are placed by cursor addressing; the reading console needs none.
      endwin();
      delscreen(screen_);
      restore_signals();
      const char* t = std::getenv("TERM");
      std::fprintf(stderr,
                   "zeb: TERM=%s cannot place the cursor; zeb-science --reader works on it\n",
                   t != nullptr ? t : "");
      std::exit(1);
    }
    active_ = true;
    cbreak();  // Ctrl+C still raises SIGINT and takes the orderly way out
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(25);  // a lone Escape must act at once, not after a second
    setup_colours();
    load_capabilities();
    term::RenderingInputs rendering;
    rendering.codeset = nl_langinfo(CODESET);
    rendering.term = std::getenv("TERM");
    rendering.charset = std::getenv("ZEB_CHARSET");
    rendering.blocks = std::getenv("ZEB_BLOCKS");
    rendering.has_line_drawing = !smacs_.empty() && !rmacs_.empty() && has_acs_map_;
    rendering_ = term::choose_rendering(rendering);
    // Curses clears the screen once; from then on the cells are ours. A
    // program started by another of the suite finds that one's screen
    // standing instead, and draws only what differs.
    bool given = take_cells(handover_.take_from_parent(&handed_, sizeof handed_));
    if (given) {
      clearok(curscr, FALSE);
      clearok(newscr, FALSE);
      clearok(stdscr, FALSE);
    }
    refresh();
    enable_line_drawing();
    std::string reset = terminfo_string("sgr0") + terminfo_string("rmacs") +
                        terminfo_string("cnorm") + terminfo_string("rmcup");
    if (reset.size() < sizeof g_crash_reset) {
      std::memcpy(g_crash_reset, reset.data(), reset.size());
      g_crash_reset_len = static_cast<sig_atomic_t>(reset.size());
    }
    has_smcup_ = !terminfo_string("smcup").empty();
    clock_base_ = live::midnight_clock_base();
    own_reset_ = reset;
    take_parent_reset();
  }

  ~TerminalConsole() override { shutdown(0); }

  int start_mode() override { return mono_ ? 7 : 3; }
  bool mono() override { return mono_; }
  bool graphics_available() override { return true; }

  uint16_t read_key() override {
    drain();
    // The cursor shows where the program waits for the student's key; a
    // key already typed is read at once, with the screen as it is.
    if (too_small() || keys_.empty()) cursor_wanted_ = true;
    present();
    return live::next_key(keys_, stop_, waiter(), poller(), keys_count());
  }

  bool key_waiting() override {
    // A program that polls, as the test's clock does, shows no cursor.
    cursor_wanted_ = false;
    present();
    return live::key_by_next_second(keys_, stop_, waiter(), poller(), keys_count());
  }

  uint32_t clock_seconds() override {
    return live::clock_seconds(clock_base_);
  }

  void sleep_until(uint32_t second) override {
    cursor_wanted_ = false;
    present();
    // Keys pressed meanwhile stay queued for read_key.
    live::sleep_until_ns(live::deadline_ns(second, clock_base_), stop_, waiter(), poller());
  }

  void present() override {
    if (!active_ || suspended_) return;
    if (too_small()) {
      show_notice();
      return;
    }
    if (notice_shown_) {
      notice_shown_ = false;
      take_back_from_curses();
    }
    const Machine& m = machine();
    bool cursor = cursor_wanted_ && cursor_shown_by(m);
    out_text_.clear();
    // Hidden before the cells change, so that it does not run across them.
    if (!cursor) set_cursor_visible(false);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) next_[static_cast<size_t>(r * kCols + c)] = cell_at(m, r, c);
    if (shown_valid_) scroll_where_it_pays();
    std::array<ShownCell, kCols> row{};
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) row[static_cast<size_t>(c)] = next_[static_cast<size_t>(r * kCols + c)];
      for (int c = 0; c < kCols; ++c) {
        const ShownCell& cell = row[static_cast<size_t>(c)];
        ShownCell& shown = shown_[static_cast<size_t>(r * kCols + c)];
        if (shown_valid_ && shown == cell) continue;
        int blanks = changed_blanks(c, row);
        if (blanks > 0) {
          erase_cells(r, c, blanks, row);
          c += blanks - 1;
          continue;
        }
        shown = cell;
        send_cell(r, c, cell);
      }
    }
    shown_valid_ = true;
    if (cursor) {
      move_to(m.cursor_row, m.cursor_col);
      set_cursor_visible(true);
    }
    send_out();
  }

  void suspend() override {
    if (!active_ || suspended_) return;
    // The terminal keeps the last frame shown: the child draws what differs
    // from it. Unless it takes that frame, the screen there is now is shown.
    handover_fd_ = handover_.offer(known_cells(), sizeof handed_);
    if (handover_fd_ < 0) present();
    prepare_child_terminfo();
    hand_to_curses();
    def_prog_mode();
    if (handover_in_place_) {
      // The child draws on the alternate screen we are on: no flash.
      reset_shell_mode();
    } else {
      endwin();
    }
    std::fflush(out_);
    // The child must be reachable by the stop signals the parent forwards.
    signals_.let_through();
    suspended_ = true;
  }

  void resume() override {
    if (!active_ || !suspended_) return;
    signals_.hold_again();
    suspended_ = false;
    reset_prog_mode();
    // The child's exit put the keypad back into cursor mode.
    keypad(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    cursor_visible_ = -1;
    if (!take_cells(handover_.take_back(&handed_, sizeof handed_))) take_back_from_curses();
    enable_line_drawing();  // the child may have left another set
    g_winch = 1;  // the window may have been resized meanwhile
    apply_resize();
  }

  void shutdown(int /*exit_code*/) override {
    if (!active_) return;
    // Curses' ending clears the rest of the line the cursor is on, before
    // its move to the bottom line comes out: that line is not handed back.
    cleared_row_ = at_row_;
    cells_at_end_ = known_cells() != nullptr && cleared_row_ >= 0;
    active_ = false;
    g_crash_reset_len = 0;
    hand_to_curses();
    out_text_ = cnorm_;
    send_out();
    curs_set(1);
    endwin();
    // The parent that shares this screen died first (a kill the menu could
    // not catch): its way out is left to us.
    if (!parent_reset_.empty() && getppid() != parent_) {
      std::fputs(parent_reset_.c_str(), out_);
    }
    std::fflush(out_);
    restore_signals();
    if (terminfo_temporary_ && !terminfo_dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(terminfo_dir_, ec);
      terminfo_dir_.clear();
    }
  }

  void hand_back_screen() override {
    if (!cells_at_end_) return;
    if (cleared_row_ < kRows)
      for (int c = 0; c < kCols; ++c) handed_.cells[static_cast<size_t>(cleared_row_ * kCols + c)] = kUnknownCell;
    handover_.return_to_parent(&handed_, sizeof handed_);
  }

  void prepare_child(ChildPlan& child) override {
    if (handover_fd_ >= 0) {
      child.fds.push_back({handover_fd_, handover_fd_});
      child.env.emplace_back(term::kCellsVariable, std::to_string(handover_fd_));
    }
    if (child_term_.empty()) return;
    child.env.emplace_back("TERMINFO", terminfo_dir_);
    child.env.emplace_back("TERM", child_term_);
    // The child's description cannot leave the alternate screen; should we
    // die before it ends, it leaves the terminal with this, in hex.
    const std::string& reset = parent_reset_.empty() ? own_reset_ : parent_reset_;
    std::string hex;
    for (unsigned char c : reset) {
      static constexpr char kDigits[] = "0123456789abcdef";
      hex += kDigits[c >> 4];
      hex += kDigits[c & 15];
    }
    child.env.emplace_back(kParentResetVariable, hex);
  }

 private:
  static constexpr const char* kParentResetVariable = "ZEB_PARENT_RESET";

  void take_parent_reset() {
    const char* hex = std::getenv(kParentResetVariable);
    if (hex == nullptr) return;
    parent_ = getppid();
    for (std::size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2) {
      auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
      const int hi = value(hex[i]), lo = value(hex[i + 1]);
      if (hi < 0 || hi > 15 || lo < 0 || lo > 15) {
        parent_reset_.clear();
        break;
      }
      parent_reset_ += static_cast<char>(hi * 16 + lo);
    }
    unsetenv(kParentResetVariable);
  }

  void open_terminal() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
      in_ = stdin;
      out_ = stdout;
    } else {
      // Standard output may be a file; the screen still goes to the terminal.
      FILE* tty = std::fopen("/dev/tty", "r+");
      if (tty == nullptr) {
        std::fprintf(stderr, "zeb: no terminal to run on (ZEB_CONSOLE=script runs without one)\n");
        std::exit(1);
      }
      in_ = tty;
      out_ = tty;
    }
    in_fd_ = fileno(in_);
    g_tty_fd = fileno(out_);
    g_have_termios = tcgetattr(g_tty_fd, &g_saved_termios) == 0;
  }

  // The stop signals and SIGWINCH are held back except while a wait sleeps
  // in ppoll, so a signal can never slip in between the check of its flag
  // and the sleep.
  void block_signals() { signals_.hold({SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH}); }

  void restore_signals() { signals_.restore(); }

  // Before curses starts, so that it leaves SIGWINCH to us.
  void install_handlers() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_winch;
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = on_crash;
    for (int sig : kCrashSignals) sigaction(sig, &sa, nullptr);
  }

  void setup_colours() {
    mono_ = !has_colors() || env_set("NO_COLOR");
    if (!mono_) {
      start_color();
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      colours_ = (COLORS >= 16 && COLOR_PAIRS >= 128) ? 16 : 8;
      if (COLORS < 8 || COLOR_PAIRS < 64) mono_ = true;
    }
    if (mono_) return;
    for (short bg = 0; bg < 8; ++bg)
      for (short fg = 0; fg < colours_; ++fg) {
        short pair = term::pair_for(fg, bg, colours_);
        if (pair != 0) init_pair(pair, fg, bg);
      }
  }

  bool too_small() const { return LINES < kRows || COLS < kCols; }

  ShownCell styled(char32_t glyph, const CellStyle& s) const {
    ShownCell cell;
    term::ShownGlyph g = term::shown_glyph(s.invisible ? U' ' : glyph, rendering_);
    cell.ch = g.ch;
    // A letter the terminal's set lacks leaves the plain character.
    if (g.line_drawing != 0 && acs_map_[static_cast<unsigned char>(g.line_drawing) & 0x7F] != 0)
      cell.line_drawing = g.line_drawing;
    if (s.bold) cell.flags |= kBold;
    if (s.blink) cell.flags |= kBlink;
    if (s.underline) cell.flags |= kUnderline;
    if (s.reverse) cell.flags |= kReverse;
    if (!mono_) {
      cell.fg = s.fg;
      cell.bg = s.bg;
    }
    return cell;
  }

  CellStyle text_style(uint8_t attr, bool mono_mode) const {
    if (mono_ || mono_mode) return term::mono_style(attr);
    return term::colour_style(attr, colours_);
  }

  ShownCell cell_at(const Machine& m, int r, int c) const {
    if (m.mode == 2 || m.mode == 3 || m.mode == 7) {
      size_t at = cell_offset(r, c);
      return styled(cp437::to_unicode(m.vram[at]), text_style(m.vram[at + 1], m.mode == 7));
    }
    if (m.mode != 4) return styled(U' ', text_style(0x07, false));
    // The label grid is 40 columns: each label cell covers two terminal cells.
    unsigned char label = label_at(r, c / 2);
    if (label != 0) {
      char32_t glyph = (c % 2 == 0) ? cp437::to_unicode(label) : U' ';
      return styled(glyph, text_style(0x0F, false));
    }
    uint8_t px[8][4];
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 4; ++x) px[y][x] = static_cast<uint8_t>(pixel(4 * c + x, 8 * r + y));
    term::PictureCell pc = rendering_.picture == term::PictureGlyphs::kBraille
                               ? term::braille_cell(px)
                               : term::half_block_cell(px);
    // A monochrome display shows the picture in its one colour.
    uint8_t attr = (mono_ && pc.glyph != U' ') ? 0x07 : pc.attr;
    return styled(pc.glyph, text_style(attr, false));
  }

  // ---- Output ----

  void load_capabilities() {
    cup_ = terminfo_template("cup");
    hpa_ = terminfo_template("hpa");
    vpa_ = terminfo_template("vpa");
    sgr0_ = terminfo_string("sgr0");
    setaf_ = terminfo_template("setaf");
    setab_ = terminfo_template("setab");
    bold_ = terminfo_string("bold");
    blink_ = terminfo_string("blink");
    smul_ = terminfo_string("smul");
    rev_ = terminfo_string("rev");
    smacs_ = terminfo_string("smacs");
    rmacs_ = terminfo_string("rmacs");
    civis_ = terminfo_string("civis");
    cnorm_ = terminfo_string("cnorm");
    enacs_ = terminfo_string("enacs");
    ech_ = terminfo_template("ech");
    csr_ = terminfo_template("csr");
    ind_ = terminfo_string("ind");
    ri_ = terminfo_string("ri");
    back_colour_erase_ = terminfo_flag("bce");
    std::string acsc = terminfo_template("acsc");  // a table, never sent
    for (size_t i = 0; i + 1 < acsc.size(); i += 2) {
      unsigned char from = static_cast<unsigned char>(acsc[i]);
      if (from < 0x80) acs_map_[from] = acsc[i + 1];
      has_acs_map_ = true;
    }
    // A terminal that scrolls when its last cell is written never gets it.
    skip_last_cell_ = terminfo_flag("am") && !terminfo_flag("xenl");
  }

  // Some terminals reach their line-drawing set only once told where it is.
  void enable_line_drawing() {
    if (!rendering_.line_drawing) return;
    out_text_ = enacs_;
    send_out();
    acs_ = AcsState::kUnknown;
  }

  // What the terminal shows is no longer known: after curses drew, or a
  // child ran.
  void forget_terminal_state() {
    shown_valid_ = false;
    style_known_ = false;
    at_row_ = at_col_ = -1;
    acs_ = AcsState::kUnknown;
  }

  // The terminal's character set after a string that may switch it: one that
  // holds the set's own switch leaves it as the last switch does; any other
  // (sgr0 without rmacs, enacs) leaves it unknown, so the next cell says
  // which set it needs.
  void note_charset_after(const std::string& sent) {
    size_t on = smacs_.empty() ? std::string::npos : sent.rfind(smacs_);
    size_t off = rmacs_.empty() ? std::string::npos : sent.rfind(rmacs_);
    if (on != std::string::npos && (off == std::string::npos || on > off))
      acs_ = AcsState::kOn;
    else if (off != std::string::npos)
      acs_ = AcsState::kOff;
    else
      acs_ = AcsState::kUnknown;
  }

  void line_drawing_off() {
    if (acs_ != AcsState::kOff) out_text_ += rmacs_;
    acs_ = AcsState::kOff;
  }

  void line_drawing_on() {
    if (acs_ != AcsState::kOn) out_text_ += smacs_;
    acs_ = AcsState::kOn;
  }

  // Curses draws next (the notice, its own ending): the attributes go back
  // to normal, which curses takes them to be, and its idea of the cursor is
  // set to where the cursor really is.
  void hand_to_curses() {
    out_text_ = sgr0_;
    note_charset_after(sgr0_);
    line_drawing_off();  // curses takes the normal set to be in force
    send_out();
    mvcur(at_row_, at_col_, LINES - 1, 0);
    forget_terminal_state();
  }

  // The cells as the terminal shows them, for the program that draws on it
  // next; nullptr while they are not known.
  const HandedCells* known_cells() {
    if (!shown_valid_ || notice_shown_) return nullptr;
    handed_.lines = LINES;
    handed_.cols = COLS;
    handed_.cells = shown_;
    return &handed_;
  }

  // Cells another program left on the terminal become the ones known to be
  // shown, when they were handed over for a window of this size.
  bool take_cells(bool handed) {
    if (!handed || handed_.lines != LINES || handed_.cols != COLS) return false;
    forget_terminal_state();
    shown_ = handed_.cells;
    shown_valid_ = true;
    return true;
  }

  // Curses clears the screen and sends what it keeps back (the keypad
  // mode); then every cell is drawn again.
  void take_back_from_curses() {
    clearok(curscr, TRUE);
    erase();
    refresh();
    forget_terminal_state();
  }

  void send_out() {
    const char* p = out_text_.data();
    size_t left = out_text_.size();
    while (left > 0) {
      ssize_t n = ::write(g_tty_fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    out_text_.clear();
  }

  void set_cursor_visible(bool visible) {
    int want = visible ? 1 : 0;
    if (cursor_visible_ == want) return;
    out_text_ += visible ? cnorm_ : civis_;
    cursor_visible_ = want;
  }

  bool cursor_shown_by(const Machine& m) const {
    bool text = m.mode == 2 || m.mode == 3 || m.mode == 7;
    bool hidden = m.cursor_start > m.cursor_end || (m.cursor_start & 0x20) != 0;
    bool inside = m.cursor_row >= 0 && m.cursor_row < kRows && m.cursor_col >= 0 && m.cursor_col < kCols;
    return text && !hidden && inside;
  }

  // The shortest way there of an absolute move, a move along the row or
  // the column, or, a few cells ahead on the row, writing those cells again.
  void move_to(int r, int c) {
    if (at_row_ == r && at_col_ == c) return;
    if (at_row_ == r && at_col_ >= 0 && c > at_col_ && c - at_col_ <= 4 && shown_valid_ &&
        style_known_) {
      std::string again;
      bool plain = true;
      for (int i = at_col_; i < c && plain; ++i) {
        const ShownCell& cell = shown_[static_cast<size_t>(r * kCols + i)];
        plain = cell.line_drawing == 0 && cell.ch < 0x80 && cell.ch >= 0x20 &&
                (cell.same_style(style_) || blank_fits_style(cell)) && acs_ == AcsState::kOff;
        again += static_cast<char>(cell.ch);
      }
      if (plain) {
        out_text_ += again;
        at_col_ = c;
        return;
      }
    }
    std::string best = terminfo_param_cached(cup_, r, c);
    if (at_row_ == r && !hpa_.empty()) {
      std::string along = terminfo_param_cached(hpa_, c, -1);
      if (!along.empty() && along.size() < best.size()) best = along;
    }
    if (at_col_ == c && !vpa_.empty()) {
      std::string down = terminfo_param_cached(vpa_, r, -1);
      if (!down.empty() && down.size() < best.size()) best = down;
    }
    out_text_ += best;
    at_row_ = r;
    at_col_ = c;
  }

  static std::string terminfo_param_cached(const std::string& cap, int a, int b) {
    if (cap.empty()) return {};
    return b < 0 ? terminfo_param(cap.c_str(), a) : terminfo_param(cap.c_str(), a, b);
  }

  void set_style(const ShownCell& want) {
    std::vector<std::string> parts;
    if (!style_known_ || (style_.flags & ~want.flags) != 0) {
      // An attribute goes off only with all of them.
      out_text_ += sgr0_;
      note_charset_after(sgr0_);
      style_ = ShownCell{};
      style_.fg = style_.bg = -2;
      style_known_ = true;
    }
    uint8_t on = want.flags & ~style_.flags;
    if (on & kBold) parts.push_back(bold_);
    if (on & kBlink) parts.push_back(blink_);
    if (on & kUnderline) parts.push_back(smul_);
    if (on & kReverse) parts.push_back(rev_);
    // The PC's black background is set as any other colour.
    if (want.fg >= 0 && want.fg != style_.fg) parts.push_back(terminfo_param_cached(setaf_, want.fg, -1));
    if (want.bg >= 0 && want.bg != style_.bg) parts.push_back(terminfo_param_cached(setab_, want.bg, -1));
    append_merged_sgr(out_text_, parts);
    style_.fg = want.fg;
    style_.bg = want.bg;
    style_.flags = want.flags;
  }

  // A run of changed blanks of one background from column c that is worth
  // erasing in one go rather than writing (0 when it is not).
  int changed_blanks(int c, const std::array<ShownCell, kCols>& row) const {
    if (ech_.empty() || !back_colour_erase_ || row[static_cast<size_t>(c)].ch != U' ') return 0;
    const ShownCell& first = row[static_cast<size_t>(c)];
    if (first.line_drawing != 0 || (first.flags & (kUnderline | kReverse)) != 0) return 0;
    int n = 0;
    while (c + n < kCols) {
      const ShownCell& cell = row[static_cast<size_t>(c + n)];
      if (cell.ch != U' ' || cell.line_drawing != 0 || cell.bg != first.bg ||
          (cell.flags & (kUnderline | kReverse)) != 0)
        break;
      ++n;
    }
    // The erase and the move past it must cost less than the blanks.
    return n >= 12 ? n : 0;
  }

  void erase_cells(int r, int c, int n, const std::array<ShownCell, kCols>& row) {
    const ShownCell& blank = row[static_cast<size_t>(c)];
    move_to(r, c);
    if (!style_known_ || !(blank.same_style(style_) || blank_fits_style(blank))) set_style(blank);
    line_drawing_off();
    out_text_ += terminfo_param_cached(ech_, n, -1);
    for (int i = 0; i < n; ++i)
      shown_[static_cast<size_t>(r * kCols + c + i)] = row[static_cast<size_t>(c + i)];
  }

  bool row_equal(const std::array<ShownCell, kRows * kCols>& a, int ra,
                 const std::array<ShownCell, kRows * kCols>& b, int rb) const {
    return std::equal(a.begin() + ra * kCols, a.begin() + (ra + 1) * kCols, b.begin() + rb * kCols);
  }

  // Rows that moved up or down by one as a block, as a passage scrolls, are
  // moved by the terminal in a scroll region rather than sent again; the row
  // that comes in is then drawn as any other change.
  void scroll_where_it_pays() {
    if (csr_.empty() || ind_.empty() || ri_.empty() || LINES != kRows) return;
    for (int dir : {1, -1}) {
      // Rows r whose new content is the old row r + dir, and changed.
      int best_top = -1, best_len = 0, top = -1, len = 0;
      for (int r = 0; r < kRows; ++r) {
        int from = r + dir;
        bool moved = from >= 0 && from < kRows && row_equal(next_, r, shown_, from) &&
                     !row_equal(next_, r, shown_, r);
        if (moved) {
          if (len == 0) top = r;
          ++len;
          if (len > best_len) {
            best_len = len;
            best_top = top;
          }
        } else {
          len = 0;
        }
      }
      if (best_len < 2) continue;
      // The region: the moved rows and the row they leave behind.
      int first = dir > 0 ? best_top : best_top - 1;
      int last = dir > 0 ? best_top + best_len : best_top + best_len - 1;
      if (first < 0 || last >= kRows) continue;
      line_drawing_off();
      out_text_ += terminfo_param_cached(csr_, first, last);
      at_row_ = at_col_ = -1;
      if (dir > 0) {
        move_to(last, 0);
        out_text_ += ind_;
        for (int r = first; r < last; ++r)
          std::copy_n(shown_.begin() + (r + 1) * kCols, kCols, shown_.begin() + r * kCols);
        forget_row(last);
      } else {
        move_to(first, 0);
        out_text_ += ri_;
        for (int r = last; r > first; --r)
          std::copy_n(shown_.begin() + (r - 1) * kCols, kCols, shown_.begin() + r * kCols);
        forget_row(first);
      }
      out_text_ += terminfo_param_cached(csr_, 0, LINES - 1);
      at_row_ = at_col_ = -1;
      return;
    }
  }

  // A row the terminal filled by itself: drawn again in full.
  void forget_row(int r) {
    for (int c = 0; c < kCols; ++c) shown_[static_cast<size_t>(r * kCols + c)].ch = 0xFFFFFFFF;
  }

  // A blank shows only its background: the colour of the letters in force
  // may stay.
  bool blank_fits_style(const ShownCell& cell) const {
    constexpr uint8_t kShowsInk = kUnderline | kReverse;
    return cell.ch == U' ' && cell.line_drawing == 0 && cell.bg == style_.bg &&
           (cell.flags & kShowsInk) == 0 && (style_.flags & kShowsInk) == 0;
  }

  void send_cell(int r, int c, const ShownCell& cell) {
    if (skip_last_cell_ && r == LINES - 1 && c == COLS - 1) return;
    move_to(r, c);
    if (!style_known_ || !(cell.same_style(style_) || blank_fits_style(cell))) set_style(cell);
    if (cell.line_drawing != 0) {
      line_drawing_on();
      out_text_ += acs_map_[static_cast<unsigned char>(cell.line_drawing) & 0x7F];
    } else {
      line_drawing_off();
      if (rendering_.charset == term::Charset::kUtf8) {
        cp437::append_utf8(out_text_, cell.ch);
      } else {
        out_text_ += static_cast<char>(cell.ch);  // fits one byte of the set
      }
    }
    // After the last column the terminal's cursor is not to be relied on.
    at_col_ = c + 1 < COLS ? c + 1 : -1;
  }

  void show_notice() {
    hand_to_curses();
    out_text_ = civis_;
    send_out();
    cursor_visible_ = 0;
    if (!notice_shown_) {
      notice_shown_ = true;
      clearok(curscr, TRUE);
    }
    erase();
    std::string text = "Please make this window at least 80 columns wide and 25 rows high. It is now " +
                       std::to_string(COLS) + " x " + std::to_string(LINES) + ".";
    // Word-wrapped to whatever width there is.
    int row = 0;
    size_t pos = 0;
    int width = COLS > 0 ? COLS : 1;
    while (pos < text.size() && row < LINES) {
      size_t len = std::min(text.size() - pos, static_cast<size_t>(width));
      if (pos + len < text.size()) {
        size_t space = text.rfind(' ', pos + len);
        if (space != std::string::npos && space > pos) len = space - pos;
      }
      mvaddnstr(row++, 0, text.c_str() + pos, static_cast<int>(len));
      pos += len;
      while (pos < text.size() && text[pos] == ' ') ++pos;
    }
    refresh();
    forget_terminal_state();
  }

  // Reads everything curses has, so that nothing stays in its read-ahead
  // where poll() cannot see it. Returns how many inputs arrived.
  size_t drain() {
    std::vector<term::RawInput> batch;
    bool resized = false;
    wint_t ch = 0;
    for (;;) {
      int rc = wget_wch(stdscr, &ch);
      if (rc == ERR) break;
      if (rc == KEY_CODE_YES && ch == KEY_RESIZE) {
        resized = true;
        continue;
      }
      batch.push_back({rc == KEY_CODE_YES ? term::InputKind::kKeyCode : term::InputKind::kChar,
                       static_cast<uint32_t>(ch)});
    }
    if (resized) {
      g_winch = 1;
      apply_resize();
    }
    // Keys typed while the notice hides the screen were typed blind: they
    // are dropped, not kept for a screen the student could not see.
    if (!too_small())
      for (uint16_t word : decoder_.feed(batch)) keys_.push_back(word);
    return batch.size() + (resized ? 1 : 0);
  }

  void apply_resize() {
    if (g_winch == 0) return;
    g_winch = 0;
    struct winsize ws {};
    if (ioctl(g_tty_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS)) {
      resizeterm(ws.ws_row, ws.ws_col);
      take_back_from_curses();
    }
    present();
  }

  // Sleeps until input, a signal or the timeout (ns; negative = none).
  void wait_input(int64_t timeout_ns) {
    short revents = 0;
    int rc = signals_.sleep_on(in_fd_, POLLIN, timeout_ns, &revents);
    if (rc < 0) {
      apply_resize();
      return;
    }
    if (rc == 0) return;
    bool hangup = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (!hangup && (revents & POLLIN) != 0) {
      // Readable with no bytes waiting is the end of file of a terminal
      // that went away (a stray byte curses throws away is not).
      int waiting = 0;
      bool at_eof = ioctl(in_fd_, FIONREAD, &waiting) == 0 && waiting == 0;
      if (drain() > 0 || !at_eof) {
        empty_wakeups_ = 0;
        return;
      }
      hangup = ++empty_wakeups_ >= 3;
    }
    if (hangup) {
      // A vanished terminal takes the same orderly way out as SIGHUP;
      // otherwise the wait would spin on an endless end of file.
      g_stop_signal = SIGHUP;
      stop_.act();
      exit_program(-99);  // inside the stop hook: no key can come any more
    }
  }

  // A copy of the terminal description without the alternate-screen
  // switch, so a child that starts curses draws on the screen we are on;
  // kept in the user's cache, so that only the first launch ever builds it.
  void prepare_child_terminfo() {
    if (child_terminfo_tried_) return;
    child_terminfo_tried_ = true;
    handover_in_place_ = false;
    const char* env_term = std::getenv("TERM");
    if (env_term == nullptr || !plain_term_name(env_term)) return;
    if (!has_smcup_) {
      handover_in_place_ = true;  // nothing to strip: the child shares as it is
      return;
    }
    ChildTerminfo made = child_terminfo(env_term, default_terminfo_cache());
    if (made.dir.empty()) return;
    terminfo_dir_ = made.dir;
    child_term_ = made.name;
    terminfo_temporary_ = made.temporary;
    handover_in_place_ = true;
  }

  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  int in_fd_ = -1;
  SCREEN* screen_ = nullptr;
  bool active_ = false;
  bool suspended_ = false;
  bool mono_ = true;
  bool has_smcup_ = false;
  // Our own way out of the screen, and the one of the parent whose screen
  // we share (when it started us), with the parent's process id.
  std::string own_reset_, parent_reset_;
  pid_t parent_ = -1;
  int colours_ = 8;
  int64_t clock_base_ = 0;
  live::HeldSignals signals_;
  term::KeyDecoder decoder_;
  std::deque<uint16_t> keys_;
  std::array<ShownCell, kRows * kCols> shown_{};
  bool shown_valid_ = false;
  // The screen handed to a child and back, and from and to the parent.
  HandedCells handed_;
  term::CellHandOver handover_;
  int handover_fd_ = -1;
  bool cells_at_end_ = false;
  int cleared_row_ = -1;
  bool notice_shown_ = false;
  // What the terminal is known to show besides the cells (-1: not known).
  int cursor_visible_ = -1;
  int at_row_ = -1, at_col_ = -1;
  bool style_known_ = false;
  ShownCell style_;
  // Which character set the terminal is in: the line-drawing one or not.
  enum class AcsState { kUnknown, kOff, kOn };
  AcsState acs_ = AcsState::kUnknown;
  bool cursor_wanted_ = false;
  term::Rendering rendering_;
  std::string out_text_;
  std::string cup_, hpa_, vpa_, sgr0_, setaf_, setab_, bold_, blink_, smul_, rev_, smacs_, rmacs_,
      civis_, cnorm_, enacs_, ech_, csr_, ind_, ri_;
  std::array<ShownCell, kRows * kCols> next_{};
  bool back_colour_erase_ = false;
  std::array<char, 128> acs_map_{};
  bool has_acs_map_ = false;
  bool skip_last_cell_ = false;
  int empty_wakeups_ = 0;
  live::StopOnce stop_;
  bool child_terminfo_tried_ = false;
  bool handover_in_place_ = false;
  std::string terminfo_dir_;
  std::string child_term_;
  bool terminfo_temporary_ = false;
};

}  // namespace

std::unique_ptr<Console> make_terminal_console() { return std::make_unique<TerminalConsole>(); }

}  // namespace zeb::pc

// term.h defines macros named after every capability (lines, columns,
// bell...), so it comes last.
#include <term.h>

namespace zeb::pc {
namespace {
// What tputs makes of a string; it hands the bytes out one at a time.
std::string* g_padded = nullptr;
int collect_padded(int ch) {
  g_padded->push_back(static_cast<char>(ch));
  return ch;
}

std::string padded(const char* s) {
  std::string out;
  if (s == nullptr) return out;
  g_padded = &out;
  tputs(s, 1, collect_padded);
  g_padded = nullptr;
  return out;
}

std::string terminfo_template(const char* cap) {
  const char* s = tigetstr(cap);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

std::string terminfo_string(const char* cap) { return padded(terminfo_template(cap).c_str()); }

std::string terminfo_param(const char* cap, int a) { return padded(tiparm(cap, a)); }

std::string terminfo_param(const char* cap, int a, int b) { return padded(tiparm(cap, a, b)); }

bool terminfo_flag(const char* cap) { return tigetflag(cap) > 0; }
}  // namespace
}  // namespace zeb::pc
