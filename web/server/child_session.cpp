#include "web/server/child_session.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "console/web_frames.h"
#include "platform/spawn.h"
#include "web/server/failure.h"

namespace zeb::web {

namespace websocket = boost::beast::websocket;
using boost::system::error_code;

Session::Session(boost::asio::io_context& io, Limits limits, std::string key, std::string dir,
                 std::function<void(Session*)> ended)
    : limits_(limits),
      key_(std::move(key)),
      dir_(std::move(dir)),
      ended_(std::move(ended)),
      socket_(io),
      grace_(io),
      idle_(io),
      kill_(io) {}

Session::~Session() {
  if (pid_ > 0 && !gone_) kill(-pid_, SIGKILL);
}

bool Session::start(std::string* error) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  std::string menu = dir_ + "/zeb_menu";
  if (access(menu.c_str(), X_OK) != 0) {
    close(sv[0]);
    close(sv[1]);
    *error = "no menu program in " + dir_;
    return false;
  }
  pc::ChildPlan plan;
  plan.path = "./zeb_menu";
  plan.argv = {plan.path};
  plan.dir = dir_;
  plan.env = {{"ZEB_CONSOLE", "web"}, {"ZEB_WEB_FD", "3"}, {"ZEB_DUMP", std::nullopt}};
  // Nothing of the server's but its standard error and the console socket
  // goes to the programs.
  plan.fds = {{0, -1}, {1, -1}, {2, 2}, {3, sv[1]}};
  // Its own process group, so that a hang-up reaches all of it.
  plan.own_group = true;
  pc::Spawned child = pc::spawn(plan);
  close(sv[1]);
  if (child.pid < 0) {
    close(sv[0]);
    *error = std::strerror(child.error);
    return false;
  }
  pid_ = child.pid;
  socket_.assign(sv[0]);
  socket_.non_blocking(true);
  read_frames();
  reset_idle();
  return true;
}

void Session::read_frames() {
  socket_.async_wait(boost::asio::posix::stream_descriptor::wait_read, [self = shared_from_this()](error_code ec) {
    if (ec) return log_failure(ec, "session socket");
    static thread_local std::string buf(65536, '\0');
    for (;;) {
      ssize_t n = ::recv(self->socket_.native_handle(), buf.data(), buf.size(), MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;    // EAGAIN: wait again
      if (n == 0) return;  // every program closed the console
      if (auto page = self->page_.lock()) page->send(std::string(buf.data(), static_cast<std::size_t>(n)));
    }
    self->read_frames();
  });
}

void Session::attach(const std::shared_ptr<Page>& page) {
  if (auto old = page_.lock(); old && old != page)
    old->close(websocket::close_code::policy_error, "The suite was opened in another tab.");
  page_ = page;
  grace_.cancel();
  refresh();
}

void Session::detach(const Page* page) {
  auto now = page_.lock();
  if (now && now.get() != page) return;
  page_.reset();
  if (!gone_) start_grace();
}

void Session::start_grace() {
  grace_.expires_after(std::chrono::seconds(limits_.grace_seconds));
  grace_.async_wait([self = shared_from_this()](error_code ec) {
    if (ec) return log_failure(ec, "grace timer");
    if (self->page_.expired()) self->hang_up();
  });
}

void Session::reset_idle() {
  if (limits_.idle_seconds <= 0) return;
  idle_.expires_after(std::chrono::seconds(limits_.idle_seconds));
  idle_.async_wait([self = shared_from_this()](error_code ec) {
    if (ec) return log_failure(ec, "idle timer");
    if (auto page = self->page_.lock())
      page->close(websocket::close_code::going_away, "The session ended after a long time without a key.");
    self->hang_up();
  });
}

void Session::key(const std::string& message) {
  if (gone_ || hung_up_) return;
  // A full socket (a program that reads no keys for a long time) drops
  // the key, as a full keyboard buffer did.
  ::send(socket_.native_handle(), message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  reset_idle();
}

void Session::refresh() {
  char r = pc::web::kRefresh;
  if (!gone_) ::send(socket_.native_handle(), &r, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void Session::hang_up() {
  if (gone_ || hung_up_) return;
  hung_up_ = true;
  // The menu passes the hang-up on to the program it runs; each saves
  // what it must and ends.
  kill(pid_, SIGHUP);
  kill_.expires_after(kKillAfter);
  kill_.async_wait([self = shared_from_this()](error_code ec) {
    if (ec) return log_failure(ec, "kill timer");
    if (!self->gone_) kill(-self->pid_, SIGKILL);
  });
}

void Session::exited() {
  gone_ = true;
  grace_.cancel();
  idle_.cancel();
  kill_.cancel();
  error_code ignored;
  socket_.close(ignored);
  if (auto page = page_.lock()) page->close(websocket::close_code::normal, "The suite has ended.");
  ended_(this);
}

}  // namespace zeb::web
