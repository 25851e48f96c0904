// The emulated PC's display and keyboard on a real terminal, through
// ncursesw. Video memory is pushed to the terminal only when the program
// waits, and only the cells that changed.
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

#include "platform/cp437.h"
#include "platform/keydecode.h"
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

int64_t monotonic_ns() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != '\0';
}

void ensure_utf8_locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  // The glyphs need a UTF-8 locale; without one curses prints nothing.
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Runs a program with stdout to `out_fd` (or /dev/null when -1) and waits.
bool run_tool(const std::vector<std::string>& argv, int out_fd) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&fa, out_fd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  clean_signals_for_spawn(&attr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string read_all(int fd) {
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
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

std::string terminfo_string(const char* cap);  // at the end: term.h's macros stay out of the way

struct ShownCell {
  wchar_t ch = 0;
  attr_t attrs = 0;
  short pair = -1;
  bool operator==(const ShownCell&) const = default;
};

class TerminalConsole final : public Console {
 public:
  TerminalConsole() {
    ensure_utf8_locale();
    open_terminal();
    block_signals();
    install_handlers();
    screen_ = newterm(nullptr, out_, in_);
    if (screen_ == nullptr) {
      restore_signals();
      std::fprintf(stderr, "zeb: this terminal type (TERM) is not known\n");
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
    blocks_ = env_set("ZEB_BLOCKS") && std::strcmp(std::getenv("ZEB_BLOCKS"), "0") != 0;
    std::string reset = terminfo_string("sgr0") + terminfo_string("cnorm") + terminfo_string("rmcup");
    if (reset.size() < sizeof g_crash_reset) {
      std::memcpy(g_crash_reset, reset.data(), reset.size());
      g_crash_reset_len = static_cast<sig_atomic_t>(reset.size());
    }
    has_smcup_ = !terminfo_string("smcup").empty();
    // Clock values look like seconds since midnight; only their steps matter.
    time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    clock_base_ = static_cast<int64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) -
                  monotonic_ns() / 1000000000LL;
  }

  ~TerminalConsole() override { shutdown(0); }

  int start_mode() override { return mono_ ? 7 : 3; }
  bool mono() override { return mono_; }
  bool graphics_available() override { return true; }

  uint16_t read_key() override {
    present();
    for (;;) {
      act_on_stop();
      drain();
      if (!too_small() && !keys_.empty()) {
        uint16_t k = keys_.front();
        keys_.pop_front();
        return k;
      }
      wait_input(-1);
    }
  }

  bool key_waiting() override {
    present();
    int64_t deadline = (monotonic_ns() / 1000000000LL + 1) * 1000000000LL;
    for (;;) {
      act_on_stop();
      drain();
      // While the notice hides the screen the program sees no keys.
      if (!too_small() && !keys_.empty()) return true;
      int64_t now = monotonic_ns();
      if (now >= deadline) return false;
      wait_input(deadline - now);
    }
  }

  uint32_t clock_seconds() override {
    return static_cast<uint32_t>(monotonic_ns() / 1000000000LL + clock_base_);
  }

  void sleep_until(uint32_t second) override {
    present();
    int64_t deadline = (static_cast<int64_t>(second) - clock_base_) * 1000000000LL;
    for (;;) {
      act_on_stop();
      drain();  // keys pressed meanwhile stay queued for read_key
      int64_t now = monotonic_ns();
      if (now >= deadline) return;
      wait_input(deadline - now);
    }
  }

  void present() override {
    if (!active_ || suspended_) return;
    if (too_small()) {
      show_notice();
      return;
    }
    if (notice_shown_) {
      notice_shown_ = false;
      erase();
      shown_valid_ = false;
    }
    const Machine& m = machine();
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        ShownCell cell = cell_at(m, r, c);
        ShownCell& shown = shown_[static_cast<size_t>(r * kCols + c)];
        if (shown_valid_ && shown == cell) continue;
        shown = cell;
        draw(r, c, cell);
      }
    }
    shown_valid_ = true;
    place_cursor(m);
    refresh();
  }

  void suspend() override {
    if (!active_ || suspended_) return;
    present();
    prepare_child_terminfo();
    def_prog_mode();
    if (handover_in_place_) {
      // The child draws on the alternate screen we are on: no flash.
      reset_shell_mode();
    } else {
      endwin();
    }
    std::fflush(out_);
    // The child must be reachable by the stop signals the parent forwards.
    sigprocmask(SIG_SETMASK, &wait_mask_, nullptr);
    suspended_ = true;
  }

  void resume() override {
    if (!active_ || !suspended_) return;
    sigprocmask(SIG_BLOCK, &blocked_, nullptr);
    suspended_ = false;
    reset_prog_mode();
    // The child's exit put the keypad back into cursor mode.
    keypad(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    shown_cursor_ = -1;
    shown_valid_ = false;
    clearok(curscr, TRUE);
    g_winch = 1;  // the window may have been resized meanwhile
    apply_resize();
  }

  void shutdown(int /*exit_code*/) override {
    if (!active_) return;
    active_ = false;
    g_crash_reset_len = 0;
    curs_set(1);
    endwin();
    std::fflush(out_);
    restore_signals();
    if (!terminfo_dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(terminfo_dir_, ec);
      terminfo_dir_.clear();
    }
  }

  void prepare_child_environment() override {
    if (child_term_.empty()) return;
    setenv("TERMINFO", terminfo_dir_.c_str(), 1);
    setenv("TERM", child_term_.c_str(), 1);
  }

 private:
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
  void block_signals() {
    sigemptyset(&blocked_);
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH}) sigaddset(&blocked_, sig);
    sigprocmask(SIG_BLOCK, &blocked_, &saved_mask_);
    wait_mask_ = saved_mask_;
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH}) sigdelset(&wait_mask_, sig);
  }

  void restore_signals() { sigprocmask(SIG_SETMASK, &saved_mask_, nullptr); }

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

  // Normally the stop path ends the program. It returns only when this wait
  // runs inside the stop hook itself; then the wait goes on as usual rather
  // than spinning on a flag that stays set.
  void act_on_stop() {
    if (g_stop_signal == 0 || stop_returned_) return;
    handle_stop_if_requested();
    stop_returned_ = true;
  }

  bool too_small() const { return LINES < kRows || COLS < kCols; }

  ShownCell styled(char32_t glyph, const CellStyle& s) const {
    ShownCell cell;
    cell.ch = static_cast<wchar_t>(s.invisible ? U' ' : glyph);
    if (s.bold) cell.attrs |= A_BOLD;
    if (s.blink) cell.attrs |= A_BLINK;
    if (s.underline) cell.attrs |= A_UNDERLINE;
    if (s.reverse) cell.attrs |= A_REVERSE;
    cell.pair = mono_ ? 0 : term::pair_for(s.fg, s.bg, colours_);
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
    term::PictureCell pc = blocks_ ? term::half_block_cell(px) : term::braille_cell(px);
    // A monochrome display shows the picture in its one colour.
    uint8_t attr = (mono_ && pc.glyph != U' ') ? 0x07 : pc.attr;
    return styled(pc.glyph, text_style(attr, false));
  }

  void draw(int r, int c, const ShownCell& cell) {
    wchar_t text[2] = {cell.ch, 0};
    cchar_t cc;
    setcchar(&cc, text, cell.attrs, cell.pair, nullptr);
    mvadd_wch(r, c, &cc);
  }

  void set_cursor_visible(int visible) {
    if (shown_cursor_ == visible) return;
    curs_set(visible);
    shown_cursor_ = visible;
  }

  void place_cursor(const Machine& m) {
    bool text = m.mode == 2 || m.mode == 3 || m.mode == 7;
    bool hidden = m.cursor_start > m.cursor_end || (m.cursor_start & 0x20) != 0;
    bool inside = m.cursor_row >= 0 && m.cursor_row < kRows && m.cursor_col >= 0 && m.cursor_col < kCols;
    if (!text || hidden || !inside) {
      set_cursor_visible(0);
      return;
    }
    set_cursor_visible(1);
    move(m.cursor_row, m.cursor_col);
  }

  void show_notice() {
    if (!notice_shown_) {
      notice_shown_ = true;
      shown_valid_ = false;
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
    set_cursor_visible(0);
    refresh();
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
      for (uint16_t word : term::decode_batch(batch)) keys_.push_back(word);
    return batch.size() + (resized ? 1 : 0);
  }

  void apply_resize() {
    if (g_winch == 0) return;
    g_winch = 0;
    struct winsize ws {};
    if (ioctl(g_tty_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS)) {
      resizeterm(ws.ws_row, ws.ws_col);
      clearok(curscr, TRUE);
      shown_valid_ = false;
    }
    present();
  }

  // Sleeps until input, a signal or the timeout (ns; negative = none).
  void wait_input(int64_t timeout_ns) {
    struct pollfd pfd {};
    pfd.fd = in_fd_;
    pfd.events = POLLIN;
    struct timespec ts {};
    if (timeout_ns >= 0) {
      ts.tv_sec = static_cast<time_t>(timeout_ns / 1000000000LL);
      ts.tv_nsec = static_cast<long>(timeout_ns % 1000000000LL);
    }
    int rc = ppoll(&pfd, 1, timeout_ns >= 0 ? &ts : nullptr, &wait_mask_);
    if (rc < 0) {
      apply_resize();
      return;
    }
    if (rc == 0) return;
    bool hangup = (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (!hangup && (pfd.revents & POLLIN) != 0) {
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
      act_on_stop();
      exit_program(-99);  // inside the stop hook: no key can come any more
    }
  }

  // A copy of the terminal description without the alternate-screen
  // switch, so a child that starts curses draws on the screen we are on.
  void prepare_child_terminfo() {
    if (child_terminfo_tried_) return;
    child_terminfo_tried_ = true;
    handover_in_place_ = false;
    const char* env_term = std::getenv("TERM");
    if (env_term == nullptr || !plain_term_name(env_term)) return;
    std::string term_name = env_term;
    if (!has_smcup_) {
      handover_in_place_ = true;  // nothing to strip: the child shares as it is
      return;
    }
    std::string base = std::filesystem::temp_directory_path().string() + "/zeb-terminfo-XXXXXX";
    std::vector<char> dir(base.begin(), base.end());
    dir.push_back('\0');
    if (mkdtemp(dir.data()) == nullptr) return;
    std::string dir_name = dir.data();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      std::filesystem::remove_all(dir_name);
      return;
    }
    // Read while infocmp runs: its output may not fit the pipe's buffer.
    std::string source;
    {
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
      posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
      std::string tool = "infocmp";
      std::string opt1 = "-x";
      std::string opt2 = "-1";
      char* args[] = {tool.data(), opt1.data(), opt2.data(), term_name.data(), nullptr};
      posix_spawnattr_t attr;
      posix_spawnattr_init(&attr);
      clean_signals_for_spawn(&attr);
      pid_t pid = 0;
      int rc = posix_spawnp(&pid, "infocmp", &fa, &attr, args, environ);
      posix_spawn_file_actions_destroy(&fa);
      posix_spawnattr_destroy(&attr);
      close(fds[1]);
      if (rc == 0) {
        source = read_all(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) source.clear();
      }
      close(fds[0]);
    }
    std::string new_name = term_name + "-noca";
    std::string filtered;
    bool named = false;
    size_t pos = 0;
    while (pos < source.size()) {
      size_t end = source.find('\n', pos);
      if (end == std::string::npos) end = source.size();
      std::string line = source.substr(pos, end - pos);
      pos = end + 1;
      std::string trimmed = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
      if (trimmed.rfind("smcup=", 0) == 0 || trimmed.rfind("rmcup=", 0) == 0) continue;
      if (!named && !line.empty() && line[0] != '#' && line[0] != ' ' && line[0] != '\t') {
        size_t cut = line.find_first_of("|,");
        line = new_name + (cut == std::string::npos ? std::string(",") : line.substr(cut));
        named = true;
      }
      filtered += line + "\n";
    }
    std::string src_path = dir_name + "/noca.src";
    bool ok = named;
    if (ok) {
      std::ofstream out(src_path);
      out << filtered;
      ok = static_cast<bool>(out);
    }
    if (ok) ok = run_tool({"tic", "-x", "-o", dir_name, src_path}, -1);
    if (!ok) {
      std::error_code ec;
      std::filesystem::remove_all(dir_name, ec);
      return;
    }
    terminfo_dir_ = dir_name;
    child_term_ = new_name;
    handover_in_place_ = true;
  }

  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  int in_fd_ = -1;
  SCREEN* screen_ = nullptr;
  bool active_ = false;
  bool suspended_ = false;
  bool mono_ = true;
  bool blocks_ = false;
  bool has_smcup_ = false;
  int colours_ = 8;
  int64_t clock_base_ = 0;
  sigset_t blocked_{};
  sigset_t saved_mask_{};
  sigset_t wait_mask_{};
  std::deque<uint16_t> keys_;
  std::array<ShownCell, kRows * kCols> shown_{};
  bool shown_valid_ = false;
  bool notice_shown_ = false;
  int shown_cursor_ = -1;
  int empty_wakeups_ = 0;
  bool stop_returned_ = false;
  bool child_terminfo_tried_ = false;
  bool handover_in_place_ = false;
  std::string terminfo_dir_;
  std::string child_term_;
};

}  // namespace

std::unique_ptr<Console> make_terminal_console() { return std::make_unique<TerminalConsole>(); }

}  // namespace zeb::pc

// term.h defines macros named after every capability (lines, columns,
// bell...), so it comes last.
#include <term.h>

namespace zeb::pc {
namespace {
std::string terminfo_string(const char* cap) {
  const char* s = tigetstr(cap);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}
}  // namespace
}  // namespace zeb::pc
