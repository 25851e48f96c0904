// What the benchmark programs share: a monotonic clock, reading a program's
// output from its pseudo-terminal, and the CPU time a process has used.
#pragma once
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace zeb::bench {

inline int64_t now_us() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// What arrives within `ms`, or until `quiet_ms` pass without output once
// something came (0: read for the whole time).
inline std::string read_for(int fd, int ms, int quiet_ms) {
  std::string out;
  int64_t end = now_us() + ms * 1000LL;
  int64_t last = now_us();
  while (now_us() < end) {
    if (quiet_ms > 0 && !out.empty() && now_us() - last >= quiet_ms * 1000LL) break;
    struct pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    last = now_us();
  }
  return out;
}

// Nanoseconds the process has run on a CPU (first field of schedstat).
inline long long cpu_ns(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  in >> ns;
  return ns;
}

}  // namespace zeb::bench
