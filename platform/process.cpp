#include "platform/process.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/machine.h"

namespace zeb::pc {
namespace {

int64_t now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

WaitEnd wait_for_fd(int fd, short events, int timeout_ms, bool stoppable) {
  sigset_t stops, before;
  sigemptyset(&stops);
  for (int sig : kStopSignals) sigaddset(&stops, sig);
  // Held back while the flag is checked; let through only inside ppoll.
  sigprocmask(SIG_BLOCK, &stops, &before);
  sigset_t sleeping = before;
  if (stoppable)
    for (int sig : kStopSignals) sigdelset(&sleeping, sig);
  int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  WaitEnd end = WaitEnd::kError;
  for (;;) {
    if (stoppable && g_stop_signal != 0) {
      end = WaitEnd::kStopped;
      break;
    }
    struct timespec ts {};
    if (deadline >= 0) {
      int64_t left = deadline - now_ms();
      if (left < 0) left = 0;
      ts.tv_sec = static_cast<time_t>(left / 1000);
      ts.tv_nsec = static_cast<long>(left % 1000) * 1000000L;
    }
    struct pollfd p {};
    p.fd = fd;
    p.events = events;
    int rc = ppoll(&p, 1, deadline >= 0 ? &ts : nullptr, &sleeping);
    if (rc > 0) {
      end = WaitEnd::kReady;
      break;
    }
    if (rc == 0) {
      end = WaitEnd::kTimeout;
      break;
    }
    if (errno != EINTR) break;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return end;
}

WaitEnd wait_for_child(pid_t pid, int* status, int timeout_ms, bool stoppable) {
  int scratch = 0;
  if (status == nullptr) status = &scratch;
  // A pidfd becomes readable when the child ends; without one (an old
  // kernel) the wait looks again every 50 ms.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  WaitEnd end = WaitEnd::kError;
  for (;;) {
    pid_t got = waitpid(pid, status, WNOHANG);
    if (got == pid) {
      end = WaitEnd::kReady;
      break;
    }
    if (got < 0 && errno != EINTR) break;
    int slice = -1;
    if (deadline >= 0) {
      int64_t left = deadline - now_ms();
      if (left <= 0) {
        end = WaitEnd::kTimeout;
        break;
      }
      slice = static_cast<int>(left);
    }
    if (pidfd < 0 && (slice < 0 || slice > 50)) slice = 50;
    WaitEnd w = wait_for_fd(pidfd, POLLIN, slice, stoppable);
    if (w == WaitEnd::kStopped || w == WaitEnd::kError) {
      end = w;
      break;
    }
  }
  if (pidfd >= 0) close(pidfd);
  return end;
}

}  // namespace zeb::pc
