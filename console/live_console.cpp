/*
 * Derives a time-of-day clock from monotonic time and lets held signals in during a ppoll sleep.
 * hold must run before sleep_on, which uses the mask it builds.
 */
#include "console/live_console.h"

#include <poll.h>
#include <time.h>

#include <ctime>

#include "platform/machine.h"

namespace zeb::pc::live {

int64_t monotonic_ns() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// At 01:00:00 with the monotonic clock at 1000 s the base is 2600; ten seconds later clock_seconds
// gives 3610, and deadline_ns turns 3610 back into 1010 s. Past midnight the count runs on beyond
// 86400.
int64_t midnight_clock_base() {
  time_t now = std::time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  return static_cast<int64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) -
         monotonic_ns() / 1000000000LL;
}

uint32_t clock_seconds(int64_t base) {
  return static_cast<uint32_t>(monotonic_ns() / 1000000000LL + base);
}

int64_t deadline_ns(uint32_t second, int64_t base) {
  return (static_cast<int64_t>(second) - base) * 1000000000LL;
}

int64_t next_second_ns() { return (monotonic_ns() / 1000000000LL + 1) * 1000000000LL; }

void HeldSignals::hold(std::initializer_list<int> signals) {
  sigemptyset(&blocked_);
  for (int sig : signals) sigaddset(&blocked_, sig);
  sigprocmask(SIG_BLOCK, &blocked_, &saved_mask_);
  wait_mask_ = saved_mask_;
  for (int sig : signals) sigdelset(&wait_mask_, sig);
}

int HeldSignals::sleep_on(int fd, short events, int64_t timeout_ns, short* revents) const {
  struct pollfd pfd {};
  pfd.fd = fd;
  pfd.events = events;
  struct timespec ts {};
  if (timeout_ns >= 0) {
    ts.tv_sec = static_cast<time_t>(timeout_ns / 1000000000LL);
    ts.tv_nsec = static_cast<long>(timeout_ns % 1000000000LL);
  }
  // ppoll swaps the mask and sleeps in one step, so a signal held just before still interrupts the
  // wait. A negative timeout waits without limit.
  int rc = ppoll(&pfd, 1, timeout_ns >= 0 ? &ts : nullptr, &wait_mask_);
  *revents = pfd.revents;
  return rc;
}

void StopOnce::act() {
  if (g_stop_signal == 0 || returned_) return;
  handle_stop_if_requested();
  returned_ = true;
}

}  // namespace zeb::pc::live
