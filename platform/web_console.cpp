// The emulated PC's display and keyboard in a web page. The server that
// started the program holds the other end of a packet socket (ZEB_WEB_FD):
// frames of video memory go out when the program waits, key words come in.
// The menu and the programs it starts share that socket as they would share
// one keyboard, so a key is read only when a program asks for one.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <string>

#include "platform/machine.h"
#include "platform/web_frames.h"

namespace zeb::pc {
namespace {

int64_t monotonic_ns() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class WebConsole final : public Console {
 public:
  WebConsole() {
    const char* v = std::getenv("ZEB_WEB_FD");
    fd_ = v && *v ? std::atoi(v) : -1;
    int type = 0;
    socklen_t len = sizeof type;
    if (fd_ < 0 || getsockopt(fd_, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_SEQPACKET) {
      std::fprintf(stderr, "zeb: the web console runs only under the suite's web server\n");
      std::exit(1);
    }
    // Stop signals are held back except while a wait sleeps in ppoll, so
    // none can slip in between the check of its flag and the sleep.
    sigemptyset(&blocked_);
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaddset(&blocked_, sig);
    sigprocmask(SIG_BLOCK, &blocked_, &saved_mask_);
    wait_mask_ = saved_mask_;
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigdelset(&wait_mask_, sig);
    // Clock values look like seconds since midnight; only their steps matter.
    time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    clock_base_ = static_cast<int64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) -
                  monotonic_ns() / 1000000000LL;
  }

  ~WebConsole() override { shutdown(0); }

  int start_mode() override { return 3; }
  bool mono() override { return false; }
  bool graphics_available() override { return true; }

  uint16_t read_key() override {
    present();
    for (;;) {
      act_on_stop();
      if (!keys_.empty()) {
        uint16_t k = keys_.front();
        keys_.pop_front();
        return k;
      }
      wait_message(-1, true);
    }
  }

  bool key_waiting() override {
    present();
    int64_t deadline = (monotonic_ns() / 1000000000LL + 1) * 1000000000LL;
    for (;;) {
      act_on_stop();
      if (!keys_.empty()) return true;
      int64_t now = monotonic_ns();
      if (now >= deadline) return false;
      wait_message(deadline - now, true);
    }
  }

  uint32_t clock_seconds() override {
    return static_cast<uint32_t>(monotonic_ns() / 1000000000LL + clock_base_);
  }

  void sleep_until(uint32_t second) override {
    present();
    int64_t deadline = (static_cast<int64_t>(second) - clock_base_) * 1000000000LL;
    for (;;) {
      act_on_stop();
      int64_t now = monotonic_ns();
      if (now >= deadline) return;
      // One key may be taken meanwhile; later ones stay in the socket.
      wait_message(deadline - now, keys_.empty());
    }
  }

  void present() override {
    if (suspended_ || closed_) return;
    std::string msg = web::frame(machine(), shown_);
    if (msg.empty()) return;
    for (;;) {
      ssize_t n = ::send(fd_, msg.data(), msg.size(), MSG_NOSIGNAL);
      if (n >= 0 || errno != EINTR) break;
    }
    // A failed send means the server went away: the next wait sees it.
  }

  void suspend() override {
    if (suspended_) return;
    present();
    // The child must be reachable by the stop signals the parent forwards.
    sigprocmask(SIG_SETMASK, &wait_mask_, nullptr);
    suspended_ = true;
  }

  void resume() override {
    if (!suspended_) return;
    sigprocmask(SIG_BLOCK, &blocked_, nullptr);
    suspended_ = false;
    shown_.valid = false;  // the child drew its own screens meanwhile
  }

  void shutdown(int /*exit_code*/) override {
    if (closed_) return;
    closed_ = true;
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
  }

 private:
  // Normally the stop path ends the program. It returns only when this wait
  // runs inside the stop hook itself; then the wait goes on as usual.
  void act_on_stop() {
    if (g_stop_signal == 0 || stop_returned_) return;
    handle_stop_if_requested();
    stop_returned_ = true;
  }

  // Sleeps until a message, a signal or the timeout (ns; negative = none)
  // and acts on one message. With `take_keys` false only the clock and the
  // signals wake it.
  void wait_message(int64_t timeout_ns, bool take_keys) {
    struct pollfd pfd {};
    pfd.fd = take_keys ? fd_ : -1;
    pfd.events = POLLIN;
    struct timespec ts {};
    if (timeout_ns >= 0) {
      ts.tv_sec = static_cast<time_t>(timeout_ns / 1000000000LL);
      ts.tv_nsec = static_cast<long>(timeout_ns % 1000000000LL);
    }
    int rc = ppoll(&pfd, 1, timeout_ns >= 0 ? &ts : nullptr, &wait_mask_);
    if (rc <= 0 || pfd.revents == 0) return;
    char buf[64];
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      // The server closed the session: the same orderly way out as SIGHUP.
      g_stop_signal = SIGHUP;
      act_on_stop();
      exit_program(-99);  // inside the stop hook: no key can come any more
    }
    std::string_view msg(buf, static_cast<std::size_t>(n));
    if (auto k = web::page_key(msg)) {
      keys_.push_back(k->character ? key::from_ascii(static_cast<unsigned char>(k->value)) : k->value);
    } else if (msg.size() == 1 && msg[0] == web::kRefresh) {
      shown_.valid = false;
      present();
    }
  }

  int fd_ = -1;
  bool suspended_ = false;
  bool closed_ = false;
  bool stop_returned_ = false;
  int64_t clock_base_ = 0;
  sigset_t blocked_{};
  sigset_t saved_mask_{};
  sigset_t wait_mask_{};
  std::deque<uint16_t> keys_;
  web::Shown shown_;
};

}  // namespace

std::unique_ptr<Console> make_web_console() { return std::make_unique<WebConsole>(); }

}  // namespace zeb::pc
