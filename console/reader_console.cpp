// The reading console, for terminal screen readers and braille displays:
// no cursor addressing and no redraws. At each wait it writes, as plain
// lines on standard output, what changed on the screen; a few keys of its
// own (Alt and a letter, which the programs ignore) read parts of the
// screen again. Keys come from the terminal in raw mode, or, for tests,
// from the scripted console's key script and fake clock
// (ZEB_READER_KEYS=script).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/choose.h"
#include "console/keydecode.h"
#include "console/live_console.h"
#include "console/screen_reading.h"
#include "platform/machine.h"
#include "platform/spawn.h"

namespace zeb::pc {
namespace {

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Keys and the clock from a terminal in raw mode; nothing is drawn on it.
class LineTerminal final : public Console {
 public:
  LineTerminal() {
    fd_ = isatty(STDIN_FILENO) ? STDIN_FILENO : ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
      std::fprintf(stderr, "zeb: no terminal to read keys from (ZEB_READER_KEYS=script reads a script)\n");
      std::exit(1);
    }
    have_termios_ = tcgetattr(fd_, &saved_) == 0;
    if (have_termios_) {
      struct termios raw = saved_;
      // Keys one at a time and no echo; Ctrl+C still raises SIGINT and
      // output keeps its line ends.
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      tcsetattr(fd_, TCSANOW, &raw);
    }
    signals_.hold({SIGHUP, SIGTERM, SIGINT, SIGQUIT});
    clock_base_ = live::midnight_clock_base();
  }
  ~LineTerminal() override { shutdown(0); }

  int start_mode() override { return 3; }
  bool mono() override { return false; }
  bool graphics_available() override { return true; }

  uint16_t read_key() override {
    return live::next_key(keys_, stop_, [this](int64_t ns) { wait_input(ns); });
  }

  bool key_waiting() override {
    return live::key_by_next_second(keys_, stop_, [this](int64_t ns) { wait_input(ns); });
  }

  uint32_t clock_seconds() override { return live::clock_seconds(clock_base_); }

  void sleep_until(uint32_t second) override {
    live::sleep_until_ns(live::deadline_ns(second, clock_base_), stop_,
                         [this](int64_t ns) { wait_input(ns); });
  }

  void present() override {}
  // The child takes the same raw terminal; it must be reachable by the
  // stop signals the parent passes on.
  void suspend() override { signals_.let_through(); }
  void resume() override { signals_.hold_again(); }

  void shutdown(int) override {
    if (shut_) return;
    shut_ = true;
    if (have_termios_) tcsetattr(fd_, TCSANOW, &saved_);
    signals_.restore();
  }

 private:

  void wait_input(int64_t timeout_ns) {
    short revents = 0;
    int rc = signals_.sleep_on(fd_, POLLIN, timeout_ns, &revents);
    if (rc <= 0) return;
    unsigned char buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      // The terminal went away: the orderly way out of SIGHUP.
      g_stop_signal = SIGHUP;
      stop_.act();
      exit_program(-99);
    }
    decode(buf, static_cast<std::size_t>(n));
  }

  // UTF-8 to characters for the shared key decoder. A byte that starts no
  // UTF-8 character is a key with the 8-bit meta bit: Alt, sent as the ESC
  // prefix the decoder knows.
  void decode(const unsigned char* bytes, std::size_t n) {
    std::vector<term::RawInput> batch;
    for (std::size_t i = 0; i < n;) {
      uint32_t c = bytes[i];
      std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
      bool whole = len > 0 && i + len <= n;
      for (std::size_t k = 1; whole && k < len; ++k) whole = (bytes[i + k] & 0xC0) == 0x80;
      if (!whole) {
        batch.push_back({term::InputKind::kChar, 0x1B});
        batch.push_back({term::InputKind::kChar, c & 0x7F});
        ++i;
        continue;
      }
      if (len > 1) {
        c &= (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (bytes[i + k] & 0x3F);
      }
      batch.push_back({term::InputKind::kChar, c});
      i += len;
    }
    for (uint16_t word : decoder_.feed(batch)) keys_.push_back(word);
  }

  int fd_ = -1;
  bool have_termios_ = false;
  struct termios saved_ {};
  live::HeldSignals signals_;
  int64_t clock_base_ = 0;
  term::KeyDecoder decoder_;
  std::deque<uint16_t> keys_;
  live::StopOnce stop_;
  bool shut_ = false;
};

class ReaderConsole final : public Console {
 public:
  explicit ReaderConsole(std::unique_ptr<Console> keys) : keys_(std::move(keys)) {}
  ~ReaderConsole() override { shutdown(0); }

  int start_mode() override { return keys_->start_mode(); }
  bool mono() override { return keys_->mono(); }
  bool graphics_available() override { return keys_->graphics_available(); }

  uint16_t read_key() override {
    show(std::exchange(last_key_, 0));
    for (;;) {
      if (!pending_.empty()) {
        uint16_t k = pending_.front();
        pending_.pop_front();
        return taken(k);
      }
      uint16_t k = keys_->read_key();
      if (k == 0) return 0;
      if (!own_key(k)) return taken(k);
    }
  }

  bool key_waiting() override {
    show(std::exchange(last_key_, 0));
    for (;;) {
      if (!pending_.empty()) return true;
      if (!keys_->key_waiting()) return false;
      uint16_t k = keys_->read_key();
      if (k == 0) return false;
      if (!own_key(k)) {
        pending_.push_back(k);
        return true;
      }
    }
  }

  uint32_t clock_seconds() override { return keys_->clock_seconds(); }
  void sleep_until(uint32_t second) override {
    show(std::exchange(last_key_, 0));
    keys_->sleep_until(second);
  }

  // At exit and around the printer: what changed, with no key's step.
  void present() override { show(0); }

  void suspend() override {
    // The key that starts a program acted: it is no "no action".
    last_key_ = 0;
    present();
    keys_->suspend();
  }
  // A program this one starts is not the suite's end when it ends.
  void prepare_child(ChildPlan& child) override {
    keys_->prepare_child(child);
    child.env.emplace_back(kChildVariable, "1");
  }
  // Back from a program: its screen is read again as a whole.
  void resume() override {
    keys_->resume();
    reader_.forget();
  }

  void shutdown(int code) override {
    if (shut_) return;
    present();
    if (!child_) say({"leaving ZEB Science"});
    shut_ = true;
    keys_->shutdown(code);
  }

 private:
  bool own_key(uint16_t k) {
    if (!reading::ScreenReader::is_reader_key(k)) return false;
    say(reader_.answer(k));
    return true;
  }

  void say(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& l : reading::wrap_lines(lines, width_)) text += l + "\n";
    if (!text.empty()) write_all(STDOUT_FILENO, text);
  }

  // At a wait: what changed, and the step of the key the program took.
  void show(uint16_t key) {
    if (shut_) return;
    std::vector<std::string> lines = reader_.update(reading::Snapshot::of_machine(), key);
    // The suite's first words name the key that lists the others.
    if (!child_ && !greeted_ && !lines.empty()) {
      lines.insert(lines.begin(), "ZEB Science reading console: Alt+H lists its keys.");
      greeted_ = true;
    }
    if (!lines.empty()) last_key_ = 0;
    say(lines);
  }

  uint16_t taken(uint16_t k) {
    last_key_ = k;
    return k;
  }

  static constexpr const char* kChildVariable = "ZEB_READER_CHILD";
  std::unique_ptr<Console> keys_;
  reading::ScreenReader reader_;
  uint16_t last_key_ = 0;
  bool greeted_ = false;
  // The braille line: 80 cells, or 40 for a small display.
  std::size_t width_ = [] {
    const char* v = std::getenv("ZEB_READER_WIDTH");
    return v != nullptr && std::strcmp(v, "40") == 0 ? std::size_t{40} : std::size_t{80};
  }();
  bool child_ = [] {
    const char* v = std::getenv(kChildVariable);
    return v != nullptr && *v == '1';
  }();
  std::deque<uint16_t> pending_;
  bool shut_ = false;
};

}  // namespace

std::unique_ptr<Console> make_reader_console() {
  const char* from = std::getenv("ZEB_READER_KEYS");
  if (from && std::strcmp(from, "script") == 0) return std::make_unique<ReaderConsole>(make_scripted_console());
  return std::make_unique<ReaderConsole>(std::make_unique<LineTerminal>());
}

}  // namespace zeb::pc
