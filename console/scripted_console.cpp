/*
 * Runs a program without a screen or keyboard: words read from standard input become key presses,
 * steps of a fake clock, or dumps of the screen as text. The console reads the next word only when
 * no key is queued and no scripted seconds are left to pass, so keys, waits and dumps take effect
 * in script order. The clock stands still unless the script or a sleep moves it on, which makes
 * runs repeatable. When the input ends while the program still wants a word, the console ends the
 * program with its own exit code.
 */
#include "console/scripted_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "console/choose.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace zeb::pc {
namespace script {
namespace {

struct Named {
  const char* name;
  uint16_t key;
};

// Matched in exact case, and two names may give one key, as Esc and Escape do.
constexpr Named kNames[] = {
    {"Enter", key::kEnter},   {"Esc", key::kEscape},     {"Escape", key::kEscape},
    {"Space", key::kSpace},   {"Backspace", key::kBackspace}, {"BSpace", key::kBackspace},
    {"Tab", key::kTab},       {"F1", key::kF1},          {"F2", key::kF2},
    {"F3", key::kF3},         {"F4", key::kF4},          {"F5", key::kF5},
    {"F6", key::kF6},         {"F7", key::kF7},          {"F8", key::kF8},
    {"F9", key::kF9},         {"F10", key::kF10},        {"Home", key::kHome},
    {"End", key::kEnd},       {"PgUp", key::kPgUp},      {"PgDn", key::kPgDn},
    {"Up", key::kUp},         {"Down", key::kDown},      {"Left", key::kLeft},
    {"Right", key::kRight},   {"Ins", key::kInsert},     {"Del", key::kDelete},
};

// Builds the value digit by digit and writes it to out only on success. In base 16, "3B00" goes 3,
// 59, 944, 15104, which is 0x3B00. An empty string, more than nine characters or a character
// outside the base is refused.
bool parse_number(std::string_view s, int base, uint32_t* out) {
  if (s.empty() || s.size() > 9) return false;
  uint32_t v = 0;
  for (char ch : s) {
    int d;
    if (ch >= '0' && ch <= '9') {
      d = ch - '0';
    } else if (base == 16 && ch >= 'a' && ch <= 'f') {
      d = ch - 'a' + 10;
    } else if (base == 16 && ch >= 'A' && ch <= 'F') {
      d = ch - 'A' + 10;
    } else {
      return false;
    }
    v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  }
  *out = v;
  return true;
}

}  // namespace

// The order of the tests decides what a word means. Quoted text comes first, and a lone character
// is a key before the prefixes are looked at, so "+" is the plus key while "+30s" moves the clock.
// An empty quoted text is a known word with no tokens, which differs from nullopt.
std::optional<std::vector<Token>> parse_word(std::string_view word) {
  std::vector<Token> out;
  if (word.empty()) return std::nullopt;
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
    for (char ch : word.substr(1, word.size() - 2))
      out.push_back({TokenKind::kKey, key::from_ascii(static_cast<unsigned char>(ch)), 0});
    return out;
  }
  if (word.size() == 1) {
    out.push_back({TokenKind::kKey, key::from_ascii(static_cast<unsigned char>(word[0])), 0});
    return out;
  }
  if (word == "dump") {
    out.push_back({TokenKind::kDump, 0, 0});
    return out;
  }
  if (word.front() == '+' && word.back() == 's') {
    uint32_t n = 0;
    // Cuts off the sign and the final "s", so "+30s" leaves "30"; "+s" leaves nothing and is
    // refused.
    if (!parse_number(word.substr(1, word.size() - 2), 10, &n)) return std::nullopt;
    out.push_back({TokenKind::kClock, 0, n});
    return out;
  }
  if (word.substr(0, 4) == "key:") {
    uint32_t v = 0;
    // Key words have 16 bits, and zero is refused because read_key returns 0 when it has no key to
    // give.
    if (!parse_number(word.substr(4), 16, &v) || v > 0xFFFF || v == 0) return std::nullopt;
    out.push_back({TokenKind::kKey, static_cast<uint16_t>(v), 0});
    return out;
  }
  for (const Named& n : kNames) {
    if (word == n.name) {
      out.push_back({TokenKind::kKey, n.key, 0});
      return out;
    }
  }
  return std::nullopt;
}

std::string dump_text(std::string_view reason) {
  const Machine& m = machine();
  std::string out;
  char head[160];
  if (m.mode == 4) {
    // The reason is a view with no promised terminator, so its length is passed along with it.
    std::snprintf(head, sizeof head, "=== graphics program=%s reason=%.*s mode=4 cursor=%d,%d\n",
                  m.program.c_str(), static_cast<int>(reason.size()), reason.data(), m.cursor_row,
                  m.cursor_col);
    out += head;
    for (int y = 0; y < kPixelHeight; ++y) {
      for (int x = 0; x < kPixelWidth; ++x) out += static_cast<char>('0' + pixel(x, y));
      out += '\n';
    }
    out += "--- labels\n";
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kLabelCols; ++c) {
        unsigned char ch = label_at(r, c);
        // An empty label cell is written as a blank, which keeps the columns of each row in line.
        cp437::append_utf8(out, ch ? cp437::to_unicode(ch) : U' ');
      }
      out += '\n';
    }
    out += "=== end\n";
    return out;
  }
  std::snprintf(head, sizeof head, "=== screen program=%s reason=%.*s mode=%d cursor=%d,%d\n",
                m.program.c_str(), static_cast<int>(reason.size()), reason.data(), m.mode,
                m.cursor_row, m.cursor_col);
  out += head;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) cp437::append_utf8(out, cp437::to_unicode(m.vram[cell_offset(r, c)]));
    out += '\n';
  }
  out += "--- attributes\n";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      // The attribute follows its character in video memory. It is written as two hex digits, high
      // half first: 0x1F gives "1F".
      uint8_t a = m.vram[cell_offset(r, c) + 1];
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  out += "=== end\n";
  return out;
}

}  // namespace script

namespace {

// Base 0 lets a value be decimal, hex with 0x, or octal with a leading 0, so "0x10" is 16. Text
// after the number is ignored; an unset or empty variable, or one with no number at its start,
// gives the fallback.
int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 0);
  if (end == v) return fallback;
  return static_cast<int>(n);
}

class ScriptedConsole;
// The console that script::feed reaches, not owned here. The latest one made takes the place, and
// its destructor clears it only if no later console has taken over.
ScriptedConsole* g_active = nullptr;

class ScriptedConsole final : public Console {
 public:
  ScriptedConsole()
      : start_mode_(env_int("ZEB_VIDEO_MODE", 3)),
        graphics_(env_int("ZEB_GRAPHICS", 1) != 0),
        clock_(static_cast<uint32_t>(env_int("ZEB_CLOCK_START", 36000))) {
    g_active = this;
    machine().printer_status_override = env_int("ZEB_PRINTER_STATUS", -1);
  }
  ~ScriptedConsole() override {
    if (g_active == this) g_active = nullptr;
  }

  // Only keys are queued here: clock steps, dumps and unknown words are dropped without a message.
  // Words part at spaces alone, so a quoted text given here must not contain one.
  void feed(std::string_view words) {
    std::size_t at = 0;
    while (at < words.size()) {
      while (at < words.size() && words[at] == ' ') ++at;
      std::size_t end = words.find(' ', at);
      if (end == std::string_view::npos) end = words.size();
      if (end > at) {
        if (auto tokens = script::parse_word(words.substr(at, end - at))) {
          for (const script::Token& t : *tokens)
            if (t.kind == script::TokenKind::kKey) pending_.push_back(t.key);
        }
      }
      at = end;
    }
  }

  int start_mode() override { return start_mode_; }
  bool mono() override { return start_mode_ == 7; }
  bool graphics_available() override { return graphics_; }

  // Waits for a key by running the script forward, so scripted seconds pass all at once: from
  // 36000, "+30s Enter" returns Enter with the clock at 36030. Returns 0 when a stop signal broke
  // off the read.
  uint16_t read_key() override {
    for (;;) {
      if (!pending_.empty()) {
        uint16_t k = pending_.front();
        pending_.pop_front();
        return k;
      }
      if (seconds_due_ > 0) {
        clock_ += seconds_due_;
        seconds_due_ = 0;
      }
      if (!next_token()) return 0;
    }
  }

  // Lets one scripted second pass for each call that finds no key: with "+3s a" three calls return
  // false and move the clock on by three, and the fourth returns true. The key stays queued for
  // read_key.
  bool key_waiting() override {
    for (;;) {
      if (!pending_.empty()) return true;
      if (seconds_due_ > 0) {
        --seconds_due_;
        ++clock_;
        return false;
      }
      if (!next_token()) return false;
    }
  }

  uint32_t clock_seconds() override { return clock_; }

  // ZEB_DATE (YYYY-MM-DD, 2026-01-05 when unset) at midnight, plus the
  // script's clock read as the seconds of that day and after it.
  int64_t local_seconds() override {
    int year = 2026, month = 1, day = 5;
    // Fields that cannot be read keep their defaults, so "2027-03" means 2027-03-05.
    if (const char* v = std::getenv("ZEB_DATE")) std::sscanf(v, "%d-%d-%d", &year, &month, &day);
    struct tm midnight {};
    midnight.tm_year = year - 1900;
    midnight.tm_mon = month - 1;
    midnight.tm_mday = day;
    // timegm takes the date as UTC, so the machine's time zone has no effect; a clock of 36000
    // gives 10:00 on that day.
    return static_cast<int64_t>(timegm(&midnight)) + clock_;
  }

  void sleep_until(uint32_t second) override {
    // Jumps without really waiting, and never sets the clock back.
    if (second > clock_) clock_ = second;
  }

  void present() override {}
  void suspend() override {}
  void resume() override {}

  void shutdown(int exit_code) override {
    // Only the first call writes the final dump.
    if (shut_) return;
    shut_ = true;
    char reason[32];
    std::snprintf(reason, sizeof reason, "exit:%d", exit_code);
    write_dump(ended_by_script_ ? "script-end" : reason);
  }

 private:
  // Reads one word of the script and queues what it means. False when a
  // signal interrupted the read.
  bool next_token() {
    std::string word;
    if (!read_word(&word)) return false;
    auto tokens = script::parse_word(word);
    if (!tokens) {
      // An unknown word is reported and skipped; returning true lets the callers go on with the
      // next one.
      std::fprintf(stderr, "script: unknown word '%s'\n", word.c_str());
      return true;
    }
    for (const script::Token& t : *tokens) {
      switch (t.kind) {
        case script::TokenKind::kKey: pending_.push_back(t.key); break;
        case script::TokenKind::kClock: seconds_due_ += t.seconds; break;
        case script::TokenKind::kDump: write_dump("dump"); break;
      }
    }
    return true;
  }

  // One byte at a time, so that the programs the menu starts read on
  // from where it stopped, as they would share one keyboard.
  int get_byte() {
    unsigned char ch;
    for (;;) {
      ssize_t n = ::read(0, &ch, 1);
      if (n == 1) return ch;
      if (n < 0 && errno == EINTR) {
        // A signal that asks for no stop just restarts the read. The results below zero cannot be
        // mistaken for a byte: -2 is a stop, -1 the end of input or a read error.
        if (g_stop_signal != 0) return -2;
        continue;
      }
      return -1;
    }
  }

  bool read_word(std::string* word) {
    int ch;
    for (;;) {
      ch = get_byte();
      if (ch == -2) return false;
      if (ch == -1) script_ended();
      // A comment starts only where a word could, so "a#b" is one word and the key itself is
      // written "#" in quotes.
      if (ch == '#') {
        while ((ch = get_byte()) != '\n') {
          if (ch == -2) return false;
          if (ch == -1) script_ended();
        }
        continue;
      }
      if (ch != ' ' && ch != '\n' && ch != '\t' && ch != '\r') break;
    }
    bool quoted = ch == '"';
    word->push_back(static_cast<char>(ch));
    for (;;) {
      ch = get_byte();
      if (ch == -2) return false;
      // The end of input also ends a word; the next call then finds the script finished.
      if (ch == -1) return true;
      if (quoted) {
        word->push_back(static_cast<char>(ch));
        // The closing quote ends the word without a blank after it, and blanks or line ends inside
        // the quotes are kept as characters.
        if (ch == '"') return true;
        continue;
      }
      if (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r') return true;
      word->push_back(static_cast<char>(ch));
    }
  }

  [[noreturn]] void script_ended() {
    // Must be set before the exit begins, since shutdown reads it to name the dump "script-end"
    // rather than by exit code.
    ended_by_script_ = true;
    exit_program(script::kScriptEndExit);
  }

  void write_dump(std::string_view reason) {
    std::string text = script::dump_text(reason);
    const char* path = std::getenv("ZEB_DUMP");
    int fd = 2;
    // Appending keeps earlier dumps, so several dumps, or several programs, can share one file.
    // Without ZEB_DUMP the text goes to standard error.
    if (path && *path) fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < text.size()) {
      // A write may take only part of the text, so the loop goes on from where it stopped and
      // gives up on an error.
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (fd != 2) ::close(fd);
  }

  int start_mode_;
  bool graphics_;
  uint32_t clock_;
  // Seconds the script has asked for that have not passed yet; read_key spends them together,
  // key_waiting one by one.
  uint32_t seconds_due_ = 0;
  std::deque<uint16_t> pending_;
  bool shut_ = false;
  bool ended_by_script_ = false;
};

}  // namespace

void script::feed(std::string_view words) {
  if (g_active) g_active->feed(words);
}

std::unique_ptr<Console> make_scripted_console() { return std::make_unique<ScriptedConsole>(); }

}  // namespace zeb::pc
