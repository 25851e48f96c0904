// What the consoles that run on the real clock share (terminal, reading
// and web consoles): the clock, the stop signals held back except while a
// wait sleeps, and that sleep. Only the consoles include this.
#pragma once
#include <signal.h>

#include <cstdint>
#include <deque>
#include <initializer_list>

namespace zeb::pc::live {

int64_t monotonic_ns();

// Clock values look like seconds since local midnight; only their steps
// matter. The base is taken once, when the console starts.
int64_t midnight_clock_base();
uint32_t clock_seconds(int64_t base);
// The monotonic time (ns) at which clock_seconds(base) reaches `second`.
int64_t deadline_ns(uint32_t second, int64_t base);
// The start of the next whole monotonic second: how long a look for a
// waiting key may take.
int64_t next_second_ns();

// Signals held back except while a wait sleeps in ppoll, so that none can
// slip in between the check of its flag and the sleep.
class HeldSignals {
 public:
  // Blocks `signals`, keeping the mask there was.
  void hold(std::initializer_list<int> signals);
  // For a child that must be reachable by the signals the parent forwards.
  void let_through() const { sigprocmask(SIG_SETMASK, &wait_mask_, nullptr); }
  void hold_again() const { sigprocmask(SIG_BLOCK, &blocked_, nullptr); }
  // The mask there was before hold().
  void restore() const { sigprocmask(SIG_SETMASK, &saved_mask_, nullptr); }
  // Sleeps until `fd` (negative: none) has `events`, a held signal comes
  // or `timeout_ns` passes (negative: no limit); ppoll's result, with the
  // events that came in *revents.
  int sleep_on(int fd, short events, int64_t timeout_ns, short* revents) const;

 private:
  sigset_t blocked_{};
  sigset_t saved_mask_{};
  sigset_t wait_mask_{};
};

// Normally the stop path ends the program. It returns only when a wait
// runs inside the stop hook itself; then the waits go on as usual rather
// than spinning on a flag that stays set.
class StopOnce {
 public:
  void act();

 private:
  bool returned_ = false;
};

// The waits of a console whose keys come into a queue while `wait(ns)`
// sleeps at most that long (negative: no limit); a stop signal is acted on
// before each look. `poll()` fetches what came in without sleeping, and
// keys count only while `ready()` (the terminal's window is big enough).
inline void nothing_to_poll() {}
inline bool always_ready() { return true; }

template <class Wait, class Poll = void (*)(), class Ready = bool (*)()>
uint16_t next_key(std::deque<uint16_t>& keys, StopOnce& stop, Wait wait, Poll poll = nothing_to_poll,
                  Ready ready = always_ready) {
  for (;;) {
    stop.act();
    poll();
    if (ready() && !keys.empty()) {
      uint16_t k = keys.front();
      keys.pop_front();
      return k;
    }
    wait(-1);
  }
}

// Whether a key is there, or comes by the next whole second.
template <class Wait, class Poll = void (*)(), class Ready = bool (*)()>
bool key_by_next_second(const std::deque<uint16_t>& keys, StopOnce& stop, Wait wait,
                        Poll poll = nothing_to_poll, Ready ready = always_ready) {
  int64_t deadline = next_second_ns();
  for (;;) {
    stop.act();
    poll();
    if (ready() && !keys.empty()) return true;
    int64_t now = monotonic_ns();
    if (now >= deadline) return false;
    wait(deadline - now);
  }
}

// Until the monotonic time `deadline` (ns); keys that come stay queued.
template <class Wait, class Poll = void (*)()>
void sleep_until_ns(int64_t deadline, StopOnce& stop, Wait wait, Poll poll = nothing_to_poll) {
  for (;;) {
    stop.act();
    poll();
    int64_t now = monotonic_ns();
    if (now >= deadline) return;
    wait(deadline - now);
  }
}

}  // namespace zeb::pc::live
