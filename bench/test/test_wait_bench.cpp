// The figure for test mode's clock loop, printed beside its goal (never
// asserted): CPU seconds zeb_s uses while it waits on a question with the
// clock shown, read from /proc/PID/schedstat. zeb_s runs on the terminal
// console, on a pseudo-terminal of 80x25, in a scratch course directory.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

int64_t now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Reads what the program draws for `ms`; returns the byte count.
std::size_t drain_for(int fd, int ms) {
  std::size_t bytes = 0;
  int64_t end = now_ms() + ms;
  while (now_ms() < end) {
    struct pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    bytes += static_cast<std::size_t>(n);
  }
  return bytes;
}

// Nanoseconds the process has run on a CPU (first field of schedstat).
long long cpu_ns(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  in >> ns;
  return ns;
}

std::string prepare_course() {
  char tmpl[] = "/tmp/zeb-test-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return "";
  fs::path dir = tmpl;
  for (const auto& e : fs::directory_iterator(ZEB_BENCH_COURSE_DIR))
    fs::copy_file(e.path(), dir / e.path().filename());
  fs::copy_file(fs::path(ZEB_BENCH_BIN_DIR) / "zeb_s", dir / "zeb_s");
  std::ofstream(dir / "ss_zeb.dat", std::ios::binary)
      << "BENCH\r\n2100\r\n2100\r\n0\r\n99\r\n" << std::string(40, '0');
  return dir.string();
}

}  // namespace

int main(int argc, char** argv) {
  int wait_seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  if (!fs::exists(fs::path(ZEB_BENCH_COURSE_DIR) / "zeb_s.hlp")) {
    std::printf("the compiled course is missing; nothing measured\n");
    return 0;
  }
  std::string dir = prepare_course();
  if (dir.empty()) {
    std::perror("mkdtemp");
    return 1;
  }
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
    unsetenv("ZEB_CONSOLE");
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl("./zeb_s", "exec", static_cast<char*>(nullptr));
    _exit(127);
  }

  drain_for(master, 1500);  // the opening help page
  ssize_t w = write(master, " ", 1);  // the clock starts; question 1 waits
  (void)w;
  drain_for(master, 1500);

  long long start = cpu_ns(pid);
  int64_t t0 = now_ms();
  std::size_t drawn = drain_for(master, wait_seconds * 1000);
  long long end = cpu_ns(pid);
  double wall = static_cast<double>(now_ms() - t0) / 1000.0;
  std::printf("zeb_s CPU while a question waits %.1f s with the clock shown: %.6f s (goal: under 0.01 s)\n",
              wall, static_cast<double>(end - start) / 1e9);
  std::printf("bytes drawn meanwhile: %zu (the clock changes once a second)\n", drawn);

  w = write(master, "\x1b", 1);
  drain_for(master, 800);
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  close(master);
  std::ifstream scores(fs::path(dir) / "ss_zeb.dat");
  std::string name, time_left;
  std::getline(scores, name);
  std::getline(scores, time_left);
  std::printf("time left written at Escape: %s s\n", time_left.c_str());
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
