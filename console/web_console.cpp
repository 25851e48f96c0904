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

#include "console/choose.h"
#include "console/live_console.h"
#include "console/web_frames.h"
#include "platform/machine.h"

namespace zeb::pc {
namespace {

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
    signals_.hold({SIGHUP, SIGTERM, SIGINT, SIGQUIT});
    clock_base_ = live::midnight_clock_base();
  }

  ~WebConsole() override { shutdown(0); }

  int start_mode() override { return 3; }
  bool mono() override { return false; }
  bool graphics_available() override { return true; }

  uint16_t read_key() override {
    present();
    return live::next_key(keys_, stop_, [this](int64_t ns) { wait_message(ns, true); });
  }

  bool key_waiting() override {
    present();
    return live::key_by_next_second(keys_, stop_, [this](int64_t ns) { wait_message(ns, true); });
  }

  uint32_t clock_seconds() override {
    return live::clock_seconds(clock_base_);
  }

  void sleep_until(uint32_t second) override {
    present();
    // One key may be taken meanwhile; later ones stay in the socket.
    live::sleep_until_ns(live::deadline_ns(second, clock_base_), stop_,
                         [this](int64_t ns) { wait_message(ns, keys_.empty()); });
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
    signals_.let_through();
    suspended_ = true;
  }

  void resume() override {
    if (!suspended_) return;
    signals_.hold_again();
    suspended_ = false;
    shown_.valid = false;  // the child drew its own screens meanwhile
  }

  // The child talks to the page through the same socket, at the same number.
  void prepare_child(ChildPlan& child) override { child.fds.push_back({fd_, fd_}); }

  void shutdown(int /*exit_code*/) override {
    if (closed_) return;
    closed_ = true;
    signals_.restore();
  }

 private:

  // Sleeps until a message, a signal or the timeout (ns; negative = none)
  // and acts on one message. With `take_keys` false only the clock and the
  // signals wake it.
  void wait_message(int64_t timeout_ns, bool take_keys) {
    short revents = 0;
    int rc = signals_.sleep_on(take_keys ? fd_ : -1, POLLIN, timeout_ns, &revents);
    if (rc <= 0 || revents == 0) return;
    char buf[64];
    ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      // The server closed the session: the same orderly way out as SIGHUP.
      g_stop_signal = SIGHUP;
      stop_.act();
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
  live::StopOnce stop_;
  int64_t clock_base_ = 0;
  live::HeldSignals signals_;
  std::deque<uint16_t> keys_;
  web::Shown shown_;
};

}  // namespace

std::unique_ptr<Console> make_web_console() { return std::make_unique<WebConsole>(); }

}  // namespace zeb::pc
