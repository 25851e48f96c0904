// The suite's figures in one table, each beside its goal and, where there
// is one, the reference measured in the same run. Nothing is asserted.
//   suite_bench [WAIT_SECONDS]   (default 30: the clock wait of zeb_s)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "script_runner/script_runner.h"

namespace fs = std::filesystem;
using zeb::bench::cpu_ns;
using zeb::bench::now_us;
using zeb::bench::read_for;

namespace {

const char* const kPrograms[] = {"zeb_menu", "zeb_s", "zeb_st", "zeb_sx", "zeb_ss", "qs_set", "intro"};

std::string course(const std::string& scores) {
  char tmpl[] = "/tmp/zeb-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return "";
  fs::path dir = tmpl;
  for (const auto& e : fs::directory_iterator(ZEB_BENCH_COURSE_DIR))
    fs::copy_file(e.path(), dir / e.path().filename());
  for (const char* p : kPrograms) {
    fs::path exe = fs::path(ZEB_BENCH_BIN_DIR) / p;
    if (fs::exists(exe)) fs::create_symlink(exe, dir / p);
  }
  std::ofstream(dir / "ss_zeb.dat", std::ios::binary) << scores;
  return dir.string();
}

std::string scores(int status, const std::string& answers) {
  return "BENCH\r\n2100\r\n2100\r\n" + std::to_string(status) + "\r\n99\r\n" + answers;
}

struct Row {
  std::string figure, measured, goal, reference;
};
std::vector<Row> g_rows;

void row(const std::string& figure, const std::string& measured, const std::string& goal,
         const std::string& reference = "") {
  g_rows.push_back({figure, measured, goal, reference});
}

std::string fmt(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// zeb_s on a pseudo-terminal of 80x25, at question 1 with the clock shown.
struct Terminal {
  pid_t pid = -1;
  int master = -1;
  std::string first_frame;
};

Terminal start_on_terminal(const std::string& dir) {
  Terminal t;
  struct winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  t.pid = forkpty(&t.master, nullptr, nullptr, &ws);
  if (t.pid == 0) {
    setenv("TERM", "tmux-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);  // the figures are those of a UTF-8 terminal
    unsetenv("ZEB_CONSOLE");
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl("./zeb_s", "exec", static_cast<char*>(nullptr));
    _exit(127);
  }
  t.first_frame = read_for(t.master, 3000, 300);
  return t;
}

void stop(Terminal& t) {
  if (t.pid <= 0) return;
  kill(t.pid, SIGTERM);
  read_for(t.master, 500, 200);
  waitpid(t.pid, nullptr, 0);
  close(t.master);
}

// The least a terminal must be sent to turn one screen into the next, the
// floor the console's output is measured against: for each run of changed
// cells in a row, the cursor move to its start (ESC [ row ; col H) and the
// glyphs' UTF-8 bytes, and an attribute setting (ESC [ 3f m, "1;" before a
// bright colour, ";4b" after it for a background that is not black)
// wherever a cell's attribute differs from the one before it; the first run
// of a change always sets its attribute. A visible cursor costs a move to
// its place at the end.
std::size_t raw_need(const zeb::testing::Screen& before, const zeb::testing::Screen& after) {
  std::size_t bytes = 0;
  int last_attr = -1;
  auto sgr = [](int attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    std::size_t n = 4;  // ESC [ 3 f ... m
    if (fg >= 8) n += 2;
    if (bg != 0) n += 3;
    return n;
  };
  for (int r = 0; r < 25; ++r) {
    bool in_run = false;
    for (int c = 0; c < 80; ++c) {
      std::string glyph = after.text(r, c, 1);
      int attr = after.attr(r, c);
      bool changed = glyph != before.text(r, c, 1) || attr != before.attr(r, c);
      if (!changed) {
        in_run = false;
        continue;
      }
      if (!in_run) bytes += 4 + std::to_string(r + 1).size() + std::to_string(c + 1).size();
      in_run = true;
      if (attr != last_attr) bytes += sgr(attr);
      last_attr = attr;
      bytes += glyph.size();
    }
  }
  return bytes;
}

// The raw need of a marker move and of a clock tick of zeb_s at question 1,
// from its screens on the scripted console.
struct RawNeeds {
  std::size_t move = 0, tick = 0;
};

RawNeeds raw_needs() {
  RawNeeds needs;
  zeb::testing::CourseDir scratch(true);  // a new student, as on the terminal
  // A clock start where the next second changes one digit.
  zeb::testing::RunResult r =
      zeb::testing::run(scratch, "zeb_s", "Space +2s dump +1s dump Right dump Esc",
                        {{"ZEB_CLOCK_START", "36000"}});
  if (r.screens.size() < 3) return needs;
  needs.tick = raw_need(r.screens[0], r.screens[1]);
  needs.move = raw_need(r.screens[1], r.screens[2]);
  return needs;
}

std::string against(std::size_t measured, std::size_t need, const char* goal = "at most 1.5") {
  if (need == 0) return "raw need n/a";
  return "raw need " + std::to_string(need) + ", " +
         fmt("%.2f", static_cast<double>(measured) / static_cast<double>(need)) + " times (goal " + goal +
         ")";
}

void terminal_figures(int wait_seconds) {
  std::string dir = course(scores(0, std::string(40, '0')));
  Terminal t = start_on_terminal(dir);
  row("bytes for the full first frame (help page)", std::to_string(t.first_frame.size()), "(figure)");
  ssize_t w = write(t.master, " ", 1);  // the clock starts, question 1 shows
  std::string question = read_for(t.master, 2000, 300);
  row("bytes for the first question screen", std::to_string(question.size()), "(figure)");
  // Each key goes just after a clock tick, so that the tick does not fall
  // into the figure; the smallest of a few is the change alone.
  auto after_tick = [&](const char* keys) {
    read_for(t.master, 1500, 40);
    ssize_t n = write(t.master, keys, std::strlen(keys));
    (void)n;
    return read_for(t.master, 400, 60).size();
  };
  std::size_t move = SIZE_MAX, scroll = SIZE_MAX, tick_bytes = SIZE_MAX;
  for (int i = 0; i < 3; ++i) {
    move = std::min(move, after_tick("\x1b[C"));
    // Down and back Up: every Down is a real scroll.
    scroll = std::min(scroll, after_tick("\x1b[B"));
    after_tick("\x1b[A");
  }
  // One clock tick alone: the output of one second with no key.
  for (int i = 0; i < 3; ++i) {
    read_for(t.master, 1500, 40);
    std::string one = read_for(t.master, 1100, 0);
    if (!one.empty()) tick_bytes = std::min(tick_bytes, one.size());
  }
  RawNeeds needs = raw_needs();
  row("bytes for a marker move (Right)", std::to_string(move), "under 32", against(move, needs.move));
  row("bytes for one clock tick", tick_bytes == SIZE_MAX ? "n/a" : std::to_string(tick_bytes),
      "(figure)", against(tick_bytes == SIZE_MAX ? 0 : tick_bytes, needs.tick));
  row("bytes for a passage scroll (Down)", std::to_string(scroll), "(figure)");
  // From a key to the first byte of the screen's answer: a marker move, and
  // an answer (SKIP), which is saved whole and synced before the next
  // question is drawn. The median of seven, each just after a clock tick.
  auto first_byte_ms = [&](const char* keys) {
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
      read_for(t.master, 1500, 40);
      int64_t t0 = now_us();
      ssize_t n = write(t.master, keys, std::strlen(keys));
      (void)n;
      struct pollfd p{t.master, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) continue;
      ms.push_back(static_cast<double>(now_us() - t0) / 1000.0);
      read_for(t.master, 400, 60);
    }
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? -1.0 : ms[ms.size() / 2];
  };
  const double key_ms = first_byte_ms("\x1b[C");
  const double answer_ms = first_byte_ms("\r");
  row("ms from a marker move (Right) to its first byte", fmt("%.2f", key_ms), "(figure)");
  row("ms from an answer (kept at once) to the next question's first byte", fmt("%.2f", answer_ms),
      "(figure)", key_ms > 0 ? fmt("%.1f times a marker move", answer_ms / key_ms) : "");
  (void)w;
  read_for(t.master, 1200, 0);

  // zeb_s waits; a busy-polling loop of the same length runs beside it.
  pid_t busy = fork();
  if (busy == 0) {
    int64_t end = now_us() + wait_seconds * 1000000LL;
    volatile int64_t sink = 0;
    while (now_us() < end) sink = sink + 1;
    _exit(0);
  }
  pid_t tick = fork();
  if (tick == 0) {
    // The well-behaved loop: wakes once a second to look at the clock.
    int64_t end = now_us() + wait_seconds * 1000000LL;
    while (now_us() < end) {
      struct timespec one{1, 0};
      nanosleep(&one, nullptr);
    }
    _exit(0);
  }
  long long s0 = cpu_ns(t.pid), b0 = cpu_ns(busy), k0 = cpu_ns(tick);
  long long b1 = b0, k1 = k0;
  int64_t t0 = now_us();
  std::size_t clock_bytes = 0;
  while (now_us() - t0 < wait_seconds * 1000000LL) {
    clock_bytes += read_for(t.master, 200, 0).size();
    long long b = cpu_ns(busy), k = cpu_ns(tick);
    if (b > 0) b1 = b;
    if (k > 0) k1 = k;
  }
  long long s1 = cpu_ns(t.pid);
  waitpid(busy, nullptr, 0);
  waitpid(tick, nullptr, 0);
  double waited = static_cast<double>(now_us() - t0) / 1e6;
  double ours = static_cast<double>(s1 - s0) / 1e9;
  double spin = static_cast<double>(b1 - b0) / 1e9;
  double once = static_cast<double>(k1 - k0) / 1e9;
  row("zeb_s CPU s waiting " + fmt("%.0f", waited) + " s, clock shown", fmt("%.4f", ours), "under 0.01",
      "busy loop " + fmt("%.2f", spin) + " s, ratio " + fmt("%.0f", ours > 0 ? spin / ours : 0) +
          " (goal above 3000); 1/s loop " + fmt("%.4f", once) + " s");
  row("bytes drawn by the clock meanwhile", std::to_string(clock_bytes), "(figure)",
      fmt("%.1f bytes a second", static_cast<double>(clock_bytes) / waited));
  stop(t);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A hand-over between the menu and a program, both ways: the bytes the
// terminal is sent from the key that starts zeb_s until its help page
// stands, and from the Escape that ends it until the menu stands again,
// each beside the raw need of the same change made by one program.
void handover_figures() {
  const std::string score_file = scores(0, std::string(40, '0'));
  std::size_t launch_need = 0, return_need = 0;
  {
    zeb::testing::CourseDir scratch(true);
    scratch.write("ss_zeb.dat", score_file);
    zeb::testing::RunResult r =
        zeb::testing::run(scratch, "zeb_menu", "Space dump b dump Space dump Esc dump Esc");
    std::vector<const zeb::testing::Screen*> asked;
    for (const zeb::testing::Screen& screen : r.screens)
      if (screen.reason == "dump") asked.push_back(&screen);
    if (asked.size() == 4) {
      launch_need = raw_need(*asked[0], *asked[1]);
      return_need = raw_need(*asked[2], *asked[3]);
    }
  }
  std::string dir = course(score_file);
  struct winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    setenv("TERM", "tmux-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("ZEB_CONSOLE");
    setenv("ZEB_TEST_SKIP_LOGO_WAIT", "1", 1);  // the menu at the Space
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl("./zeb_menu", "zeb_menu", static_cast<char*>(nullptr));
    _exit(127);
  }
  auto after = [master](const char* keys, int settle_ms) {
    ssize_t n = write(master, keys, std::strlen(keys));
    (void)n;
    return read_for(master, 3000, settle_ms).size();
  };
  read_for(master, 3000, 300);  // the logo
  after(" ", 300);               // the menu
  std::size_t launch = after("b", 300);
  after(" ", 300);  // question 1, the clock running
  // Just after a clock tick, so that the tick stays out of the figure.
  read_for(master, 1500, 40);
  std::size_t back = after("\x1b", 300);
  row("bytes for the hand-over from the menu to zeb_s", std::to_string(launch), "(figure)",
      against(launch, launch_need, "at most 1"));
  row("bytes for the hand-over from zeb_s back to the menu", std::to_string(back), "(figure)",
      against(back, return_need, "at most 1"));
  kill(pid, SIGTERM);
  read_for(master, 500, 200);
  waitpid(pid, nullptr, 0);
  close(master);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Start to the first frame on the scripted console: the script asks for a
// dump at the first key the program waits for and then ends, so the whole
// run bounds the time to the first frame from above.
double first_frame_ms(const std::string& dir, const char* program) {
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    int64_t t0 = now_us();
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      std::ofstream(".script") << "dump";
      std::FILE* in = std::freopen(".script", "r", stdin);
      std::FILE* out = std::freopen("/dev/null", "w", stdout);
      (void)in;
      (void)out;
      setenv("ZEB_CONSOLE", "script", 1);
      setenv("ZEB_DUMP", "/dev/null", 1);
      std::string exe = std::string("./") + program;
      execl(exe.c_str(), "exec", static_cast<char*>(nullptr));
      _exit(127);
    }
    waitpid(pid, nullptr, 0);
    times.push_back(static_cast<double>(now_us() - t0) / 1000.0);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Peak of the heap over the whole run, from valgrind's massif.
long long peak_heap(const std::string& dir, const char* program) {
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) return -1;
  std::string out = dir + "/.massif";
  std::string cmd = "cd '" + dir + "' && echo 'Space Space Enter Esc' > .script && ZEB_CONSOLE=script " +
                    "ZEB_DUMP=/dev/null valgrind -q --tool=massif --massif-out-file='" + out +
                    "' ./" + program + " < .script > /dev/null 2>&1";
  if (std::system(cmd.c_str()) < 0) return -1;
  std::ifstream in(out);
  std::string line;
  long long heap = 0, extra = 0, peak = -1;
  while (std::getline(in, line)) {
    if (line.rfind("mem_heap_B=", 0) == 0) heap = std::atoll(line.c_str() + 11);
    if (line.rfind("mem_heap_extra_B=", 0) == 0) {
      extra = std::atoll(line.c_str() + 17);
      peak = std::max(peak, heap + extra);
    }
  }
  return peak;
}

void program_figures() {
  std::string dir = course(scores(1, std::string(40, '0')));
  for (const char* p : kPrograms) {
    if (!fs::exists(fs::path(dir) / p)) continue;
    row(std::string(p) + ": start to first frame, ms (median of 15)", fmt("%.1f", first_frame_ms(dir, p)),
        "under 20");
  }
  for (const char* p : kPrograms) {
    if (!fs::exists(fs::path(dir) / p)) continue;
    long long peak = peak_heap(dir, p);
    row(std::string(p) + ": peak heap, KiB", peak < 0 ? "n/a" : fmt("%.1f", static_cast<double>(peak) / 1024),
        "under 1024");
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char** argv) {
  int wait_seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  if (!fs::exists(fs::path(ZEB_BENCH_COURSE_DIR) / "zeb_s.hlp")) {
    std::printf("the compiled course is missing; nothing measured\n");
    return 0;
  }
  program_figures();
  terminal_figures(wait_seconds);
  handover_figures();
  std::size_t w0 = 6, w1 = 8, w2 = 4;
  for (const Row& r : g_rows) {
    w0 = std::max(w0, r.figure.size());
    w1 = std::max(w1, r.measured.size());
    w2 = std::max(w2, r.goal.size());
  }
  std::printf("%-*s  %*s  %-*s  %s\n", static_cast<int>(w0), "figure", static_cast<int>(w1), "measured",
              static_cast<int>(w2), "goal", "reference (same run)");
  for (const Row& r : g_rows)
    std::printf("%-*s  %*s  %-*s  %s\n", static_cast<int>(w0), r.figure.c_str(), static_cast<int>(w1),
                r.measured.c_str(), static_cast<int>(w2), r.goal.c_str(), r.reference.c_str());
  return 0;
}
