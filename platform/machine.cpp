// The pc:: services: each one a thin routine over the machine state or the
// console, as the BIOS and DOS calls were.
#include "platform/machine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/printer.h"
#include "platform/process.h"

namespace zeb::pc {

volatile sig_atomic_t g_stop_signal = 0;

namespace {

Machine g_machine;
std::unique_ptr<Console> g_console;
// The console by role.
KeysAndClock& keys() { return *g_console; }
Presentation& display() { return *g_console; }
ChildHandOver& hand_over() { return *g_console; }
std::function<void()> g_stop_hook;
volatile pid_t g_child = 0;

void on_stop_signal(int sig) {
  g_stop_signal = sig;
  // The menu waits for a child: the child must get the news too.
  if (g_child > 0) kill(g_child, sig);
}

// Without a console of its own to repair, a crash only ends the child
// first; the terminal console installs its own handler that does both.
void on_crash(int sig) {
  end_child_for_crash();
  signal(sig, SIG_DFL);
  raise(sig);
}

void install_stop_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocking wait must wake up
  for (int sig : kStopSignals) sigaction(sig, &sa, nullptr);
  // A printer command that goes away must not kill the program.
  signal(SIGPIPE, SIG_IGN);
  sa.sa_handler = on_crash;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
}

// A program started by another program of the suite hears of its parent's
// end at once, as a hang-up: it saves and goes, whatever killed the parent.
void watch_parent() {
  const char* text = std::getenv(kParentVariable);
  if (text == nullptr || *text == '\0') return;
  pid_t parent = static_cast<pid_t>(std::atol(text));
  unsetenv(kParentVariable);
  prctl(PR_SET_PDEATHSIG, SIGHUP);
  // The parent may have gone before the line above took effect. (A wrapper
  // between the two is a parent of its own: then the menu is asked.)
  if (getppid() != parent && kill(parent, 0) != 0 && errno == ESRCH) g_stop_signal = SIGHUP;
}

// How long a child that was told to stop may take to save and end.
constexpr int kChildStopGraceMs = 10000;

bool text_mode(int mode) { return mode == 2 || mode == 3 || mode == 7; }

uint8_t* text_cells() { return g_machine.vram.data(); }

void clear_text(uint8_t attr) {
  for (int i = 0; i < kRows * kCols; ++i) {
    g_machine.vram[2 * i] = ' ';
    g_machine.vram[2 * i + 1] = attr;
  }
}

std::size_t pixel_offset(int x, int y) {
  return static_cast<std::size_t>((y >> 1) * 80 + (y & 1) * 0x2000 + (x >> 2));
}

// Moves the picture and the label grid up one text row (8 pixel rows).
void scroll_graphics_up() {
  for (int y = 0; y < kPixelHeight; ++y)
    for (int xb = 0; xb < 80; ++xb) {
      uint8_t v = 0;
      if (y + 8 < kPixelHeight) v = g_machine.vram[pixel_offset(xb * 4, y + 8)];
      g_machine.vram[pixel_offset(xb * 4, y)] = v;
    }
  auto& l = g_machine.labels;
  std::copy(l.begin() + kLabelCols, l.end(), l.begin());
  std::fill(l.end() - kLabelCols, l.end(), 0);
}

// Carriage return, backspace and bell act alike in every mode.
bool teletype_control(unsigned char ch) {
  int& c = g_machine.cursor_col;
  if (ch == '\r') {
    c = 0;
    return true;
  }
  if (ch == '\b') {
    if (c > 0) --c;
    return true;
  }
  return ch == 7;
}

void teletype_graphics(unsigned char ch) {
  int& r = g_machine.cursor_row;
  int& c = g_machine.cursor_col;
  if (teletype_control(ch)) return;
  if (ch == '\n') {
    if (r < kRows - 1) {
      ++r;
    } else {
      scroll_graphics_up();
    }
    return;
  }
  if (r >= 0 && r < kRows && c >= 0 && c < kLabelCols) {
    g_machine.labels[static_cast<std::size_t>(r * kLabelCols + c)] = ch;
    // The BIOS rewrites the whole 8x8 cell, so its background becomes 0.
    for (int y = r * 8; y < r * 8 + 8; ++y)
      for (int x = c * 8; x < c * 8 + 8; ++x) set_pixel(x, y, 0);
  }
  if (++c >= kLabelCols) {
    c = 0;
    teletype_graphics('\n');
  }
}

void teletype_text(unsigned char ch) {
  int& r = g_machine.cursor_row;
  int& c = g_machine.cursor_col;
  if (teletype_control(ch)) return;
  if (ch != '\n') {
    text_cells()[cell_offset(r, c)] = ch;  // the teletype keeps the attribute
    if (++c < kCols) return;
    c = 0;
  }
  if (r < kRows - 1) {
    ++r;
    return;
  }
  uint8_t attr = text_cells()[cell_offset(r, c) + 1];
  scroll_rect(true, 1, attr, 0, 0, kRows - 1, kCols - 1);
}

}  // namespace

Machine& machine() { return g_machine; }

uint16_t key::from_ascii(unsigned char ch) {
  // Scan codes of the US keyboard for the characters a student can type.
  static constexpr char kRow1[] = "1234567890-=";      // scan 02h..0Dh
  static constexpr char kRow1s[] = "!@#$%^&*()_+";
  static constexpr char kRowQ[] = "qwertyuiop[]";      // scan 10h..1Bh
  static constexpr char kRowQs[] = "QWERTYUIOP{}";
  static constexpr char kRowA[] = "asdfghjkl;'`";      // scan 1Eh..29h
  static constexpr char kRowAs[] = "ASDFGHJKL:\"~";
  static constexpr char kRowZ[] = "\\zxcvbnm,./";      // scan 2Bh..35h
  static constexpr char kRowZs[] = "|ZXCVBNM<>?";
  struct Row {
    const char* plain;
    const char* shifted;
    int first_scan;
  };
  static constexpr Row kRowsTable[] = {{kRow1, kRow1s, 0x02}, {kRowQ, kRowQs, 0x10},
                                       {kRowA, kRowAs, 0x1E}, {kRowZ, kRowZs, 0x2B}};
  switch (ch) {
    case '\r': return kEnter;
    case '\n': return 0x1C0A;
    case 27: return kEscape;
    case '\b': return kBackspace;
    case 127: return 0x0E7F;
    case ' ': return kSpace;
    case '\t': return kTab;
  }
  for (const Row& row : kRowsTable) {
    for (int i = 0; row.plain[i] != 0; ++i) {
      if (row.plain[i] == static_cast<char>(ch) || row.shifted[i] == static_cast<char>(ch))
        return static_cast<uint16_t>(((row.first_scan + i) << 8) | ch);
    }
  }
  if (ch >= 1 && ch <= 26) {  // Ctrl+letter keeps the letter's scan code
    uint16_t letter = from_ascii(static_cast<unsigned char>('a' + ch - 1));
    return static_cast<uint16_t>((letter & 0xFF00) | ch);
  }
  return ch;  // no key of its own: scan code 0, as Alt+keypad input gives
}

// ---- Video ----

void set_mode(int mode) {
  if (g_machine.mono && (mode == 2 || mode == 3)) mode = 7;
  g_machine.mode = mode;
  g_machine.cursor_row = 0;
  g_machine.cursor_col = 0;
  if (mode == 4) {
    g_machine.vram.fill(0);
    g_machine.labels.fill(0);
    return;
  }
  clear_text(0x07);
}

int get_mode() { return g_machine.mode; }

void set_cursor(int row, int col) {
  g_machine.cursor_row = row;
  g_machine.cursor_col = col;
}
int cursor_row() { return g_machine.cursor_row; }
int cursor_col() { return g_machine.cursor_col; }

void set_cursor_shape(int start_line, int end_line) {
  g_machine.cursor_start = start_line;
  g_machine.cursor_end = end_line;
}

void scroll_rect(bool up, int lines, uint8_t attr, int top, int left, int bottom, int right) {
  top = std::clamp(top, 0, kRows - 1);
  bottom = std::clamp(bottom, 0, kRows - 1);
  left = std::clamp(left, 0, kCols - 1);
  right = std::clamp(right, 0, kCols - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;  // AL 0 blanks the whole window
  uint8_t* m = text_cells();
  auto cell = [m](int r, int c) { return m + cell_offset(r, c); };
  if (up) {
    for (int r = top; r <= bottom - lines; ++r)
      for (int c = left; c <= right; ++c) std::memcpy(cell(r, c), cell(r + lines, c), 2);
    for (int r = bottom - lines + 1; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) {
        cell(r, c)[0] = ' ';
        cell(r, c)[1] = attr;
      }
    return;
  }
  for (int r = bottom; r >= top + lines; --r)
    for (int c = left; c <= right; ++c) std::memcpy(cell(r, c), cell(r - lines, c), 2);
  for (int r = top; r < top + lines; ++r)
    for (int c = left; c <= right; ++c) {
      cell(r, c)[0] = ' ';
      cell(r, c)[1] = attr;
    }
}

uint8_t* memory(uint16_t /*segment*/) {
  // B000h and B800h both reach the one adapter this machine has.
  return g_machine.vram.data();
}

int pixel(int x, int y) {
  if (x < 0 || x >= kPixelWidth || y < 0 || y >= kPixelHeight) return 0;
  int shift = 6 - 2 * (x & 3);
  return (g_machine.vram[pixel_offset(x, y)] >> shift) & 3;
}

void set_pixel(int x, int y, int colour) {
  if (x < 0 || x >= kPixelWidth || y < 0 || y >= kPixelHeight) return;
  int shift = 6 - 2 * (x & 3);
  uint8_t& b = g_machine.vram[pixel_offset(x, y)];
  b = static_cast<uint8_t>((b & ~(3 << shift)) | ((colour & 3) << shift));
}

unsigned char label_at(int row, int col) {
  if (row < 0 || row >= kRows || col < 0 || col >= kLabelCols) return 0;
  return g_machine.labels[static_cast<std::size_t>(row * kLabelCols + col)];
}

void teletype(char ch) {
  if (g_machine.mode == 4) {
    teletype_graphics(static_cast<unsigned char>(ch));
    return;
  }
  if (text_mode(g_machine.mode)) teletype_text(static_cast<unsigned char>(ch));
}

void teletype(std::string_view text) {
  for (char ch : text) teletype(ch);
}

// ---- Graphics library ----

bool graphics_set_mode4() {
  if (!display().graphics_available()) return false;
  set_mode(4);
  return true;
}

void graphics_set_default_mode() { set_mode(g_machine.start_mode); }

// ---- Keyboard and clock ----

uint16_t read_key() {
  for (;;) {
    handle_stop_if_requested();
    uint16_t k = keys().read_key();
    if (k != 0) return k;
  }
}

bool key_waiting() {
  handle_stop_if_requested();
  bool waiting = keys().key_waiting();
  handle_stop_if_requested();
  return waiting;
}

uint32_t clock_seconds() { return keys().clock_seconds(); }

int64_t KeysAndClock::local_seconds() {
  time_t now = time(nullptr);
  struct tm local {};
  if (localtime_r(&now, &local) == nullptr) return static_cast<int64_t>(now);
  return static_cast<int64_t>(now) + local.tm_gmtoff;
}

DateTime date_time() {
  time_t t = static_cast<time_t>(keys().local_seconds());
  struct tm fields {};
  DateTime d;
  if (gmtime_r(&t, &fields) == nullptr) return d;
  d.year = fields.tm_year + 1900;
  d.month = fields.tm_mon + 1;
  d.day = fields.tm_mday;
  d.hour = fields.tm_hour;
  d.minute = fields.tm_min;
  d.second = fields.tm_sec;
  return d;
}

void sleep_until(uint32_t second) {
  handle_stop_if_requested();
  keys().sleep_until(second);
  handle_stop_if_requested();
}

// ---- Printer ----

// Waiting for the printer is a wait like any other: the student sees the
// screen as it stands (the score program's printing notice).
uint8_t printer_status() {
  display().present();
  int forced = g_machine.printer_status_override;
  if (forced >= 0) return static_cast<uint8_t>(forced);
  uint8_t status = printer::status();
  handle_stop_if_requested();  // a stop signal ended a question to the printer
  return status;
}

bool printer_write(std::string_view bytes) {
  display().present();
  bool written = printer::write(bytes);
  handle_stop_if_requested();  // a stop signal ended the wait for the printer
  return written;
}

bool printer_end_job() {
  display().present();
  bool whole = printer::end_job();
  handle_stop_if_requested();  // a stop signal ended the wait for the command
  return whole;
}

std::string printer_unwritable() { return printer::unwritable(); }

std::string printer_file_name() { return printer::file_name(); }

// ---- Program start ----

int run_program(std::string_view protocol_name, const char* argument, int* error, int pass_fd) {
  std::string name(protocol_name);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  // Only a plain file name of the current directory can be started.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    if (error) *error = ENOENT;
    return -1;
  }
  ChildPlan child;
  child.path = "./" + name;
  // The argument is the program's argv[0], the one thing it is given.
  child.argv = {argument};
  child.fds = standard_streams();
  if (pass_fd >= 0) child.fds.push_back({pass_fd, pass_fd});
  // Whatever runs there ends when this program does; the program itself
  // turns that into its orderly way out once it has started.
  child.hang_up_with_parent = true;
  child.env.emplace_back(kParentVariable, std::to_string(getpid()));
  // The child is part of this copy of the suite: it shares the lock.
  int lock_fd = course_lock_fd();
  if (lock_fd >= 0) {
    child.fds.push_back({lock_fd, lock_fd});
    child.env.emplace_back(kLockFdVariable, std::to_string(lock_fd));
  } else {
    child.env.emplace_back(kLockFdVariable, std::nullopt);
  }
  hand_over().suspend();
  hand_over().prepare_child(child);
  Spawned started = spawn(child);
  if (started.pid < 0) {
    hand_over().resume();
    if (error) *error = started.error;
    return -1;
  }
  pid_t pid = started.pid;
  g_child = pid;
  // A stop signal that came before g_child was set did not reach the child.
  auto pass_on_stop = [pid] {
    if (g_stop_signal != 0) kill(pid, g_stop_signal);
  };
  int status = 0;
  WaitEnd end = wait_for_child(pid, &status, -1);
  if (end != WaitEnd::kReady) {
    // Stopped: the child got the signal too and takes its own orderly way
    // out; one that does not end in time is ended.
    pass_on_stop();
    if (wait_for_child(pid, &status, kChildStopGraceMs, false) != WaitEnd::kReady) {
      kill(pid, SIGKILL);
      wait_for_child(pid, &status, -1, false);
    }
  }
  g_child = 0;
  hand_over().resume();
  handle_stop_if_requested();
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

void end_child_for_crash() {
  pid_t child = g_child;
  if (child <= 0) return;
  kill(child, SIGHUP);
  // Up to two seconds for it to save: waitpid and nanosleep are safe here.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(child, nullptr, WNOHANG) != 0) return;
    struct timespec ts {0, 10000000L};
    nanosleep(&ts, nullptr);
  }
}

// ---- Process ----

void set_stop_hook(std::function<void()> hook) { g_stop_hook = std::move(hook); }

void handle_stop_if_requested() {
  if (g_stop_signal == 0) return;
  static bool running = false;
  if (running) return;
  running = true;
  if (g_stop_hook) g_stop_hook();
  exit_program(-99);
}

void exit_program(int code, std::string_view stdout_text) {
  if (g_console) {
    display().present();
    display().shutdown(code);
    if (stdout_text.empty()) hand_over().hand_back_screen();
  }
  printer::close();
  if (!stdout_text.empty()) {
    std::fwrite(stdout_text.data(), 1, stdout_text.size(), stdout);
  }
  std::fflush(stdout);
  std::exit(code);
}

void boot(const char* program_name, std::unique_ptr<Console> (*make)()) {
  g_machine = Machine{};
  g_machine.program = program_name ? program_name : "zeb";
  install_stop_handlers();
  watch_parent();
  g_console = make();
  g_machine.mono = display().mono();
  g_machine.start_mode = display().start_mode();
  g_machine.mode = g_machine.start_mode;
  clear_text(0x07);
}

}  // namespace zeb::pc
