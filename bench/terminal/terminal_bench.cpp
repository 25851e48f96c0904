// Figures for the terminal console, printed beside their goals (never
// asserted): CPU used while a program waits in the key-waiting loop, and
// the bytes sent to the terminal for a full first frame and for a change
// of one cell. The demo program runs on a pseudo-terminal of 80x25.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/bench_util.h"

namespace {

using zeb::bench::cpu_ns;
using zeb::bench::read_for;

int64_t now_ms() { return zeb::bench::now_us() / 1000; }

}  // namespace

int main(int argc, char** argv) {
  int wait_seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  struct winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (pid == 0) {
    setenv("TERM", "tmux-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);  // the figures are those of a UTF-8 terminal
    if (chdir(ZEB_DEMO_DIR) != 0) _exit(126);
    execl("./demo", "demo", static_cast<char*>(nullptr));
    _exit(127);
  }

  // The first frame: everything until the output pauses.
  std::string first = read_for(master, 3000, 300);
  std::printf("full first frame: %zu bytes (no goal: a figure to compare)\n", first.size());

  // The clock line changes one digit a second: one cell per tick (skipping
  // ticks where the digit count grows).
  std::string tick;
  for (int i = 0; i < 3; ++i) {
    tick = read_for(master, 1500, 150);
    std::printf("one-cell change (clock tick %d): %zu bytes (goal: under 32)\n", i + 1, tick.size());
  }

  // A lone Escape: time until the demo's screen answers it.
  read_for(master, 1100, 0);  // past the next clock tick
  int64_t sent = now_ms();
  ssize_t e = write(master, "\x1b", 1);
  (void)e;
  struct pollfd p{master, POLLIN, 0};
  int64_t answered = poll(&p, 1, 2000) > 0 ? now_ms() : -1;
  std::printf("lone Escape to screen change: %lld ms (goal: under 50 ms)\n",
              static_cast<long long>(answered - sent));
  read_for(master, 300, 0);

  long long start = cpu_ns(pid);
  int64_t t0 = now_ms();
  // Keep reading so the terminal never blocks the program.
  read_for(master, wait_seconds * 1000, 0);
  long long end = cpu_ns(pid);
  double wall = static_cast<double>(now_ms() - t0) / 1000.0;
  std::printf("CPU while waiting %.1f s in the key-waiting loop: %.6f s (goal: under 0.01 s)\n", wall,
              static_cast<double>(end - start) / 1e9);

  ssize_t w = write(master, "q", 1);
  (void)w;
  read_for(master, 500, 200);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  close(master);
  return 0;
}
