#include "web/server/server.h"

#include <signal.h>
#include <sys/wait.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "web/server/child_session.h"
#include "web/server/failure.h"
#include "web/server/http_connection.h"
#include "web/server/page_socket.h"
#include "web/server/routes.h"

namespace zeb::web {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// The listening socket, the sessions by person, and the threads for slow
// answers; the routes decide what each request gets.
class Server : public ConnectionHost {
 public:
  explicit Server(const Config& c)
      : acceptor_(io_), signals_(io_, SIGINT, SIGTERM, SIGHUP), children_(io_, SIGCHLD), pool_(2), deadline_(io_) {
    site_.config = c;
  }

  int run();

  Routed route(const Request& req, std::string_view peer) override { return web::route(req, peer, site_); }
  void run_slow(Slow slow, std::function<void(Response)> reply) override;
  void open_page(Request req, tcp::socket socket, const SignedIn& who) override;
  void connection_closed() override { --connections_; }

 private:
  void accept();
  void watch_signals();
  void watch_children();
  void stop();
  void remove(Session* s);

  const Config& config() const { return site_.config; }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  asio::signal_set signals_;
  asio::signal_set children_;
  asio::thread_pool pool_;
  asio::steady_timer deadline_;
  Site site_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;
  int connections_ = 0;
  bool stopping_ = false;
};

int Server::run() {
  if (auto error = load_site(site_)) {
    std::fprintf(stderr, "zeb serve: %s\n", error->c_str());
    return 1;
  }
  error_code ec;
  auto addr = asio::ip::make_address(config().address, ec);
  if (ec) {
    std::fprintf(stderr, "zeb serve: '%s' is not an address\n", config().address.c_str());
    return 2;
  }
  tcp::endpoint ep(addr, config().port);
  acceptor_.open(ep.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(ep, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "zeb serve: cannot listen on %s port %u: %s\n", config().address.c_str(),
                 static_cast<unsigned>(config().port), ec.message().c_str());
    return 1;
  }
  auto local = acceptor_.local_endpoint();
  std::string host = local.address().is_v6() ? "[" + local.address().to_string() + "]" : local.address().to_string();
  std::string url = "http://" + host + ":" + std::to_string(local.port()) + "/";
  if (config().class_dir.empty()) url += "?token=" + site_.token;
  std::printf("%s\n", url.c_str());
  std::fflush(stdout);
  watch_signals();
  watch_children();
  accept();
  io_.run();
  pool_.join();
  return 0;
}

void Server::accept() {
  acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
    if (ec) {
      log_failure(ec, "accept");
      if (!stopping_) accept();
      return;
    }
    if (connections_ >= config().max_connections) {
      error_code ignored;
      socket.close(ignored);
    } else {
      // Frames and keys are small and each one matters now, not in 40 ms.
      error_code nodelay;
      socket.set_option(tcp::no_delay(true), nodelay);
      log_failure(nodelay, "no delay");
      ++connections_;
      serve_http(std::move(socket), *this);
    }
    accept();
  });
}

void Server::watch_signals() {
  signals_.async_wait([this](error_code ec, int) {
    if (ec) return log_failure(ec, "signals");
    stop();
  });
}

void Server::watch_children() {
  children_.async_wait([this](error_code ec, int) {
    if (ec) return log_failure(ec, "child signals");
    // Only the sessions' own children are reaped here.
    std::vector<std::shared_ptr<Session>> ended;
    for (auto& [key, s] : sessions_) {
      int status = 0;
      if (s->pid() > 0 && waitpid(s->pid(), &status, WNOHANG) == s->pid()) ended.push_back(s);
    }
    for (auto& s : ended) s->exited();
    if (stopping_ && sessions_.empty()) io_.stop();
    watch_children();
  });
}

void Server::stop() {
  if (stopping_) return;
  stopping_ = true;
  error_code ignored;
  acceptor_.close(ignored);
  signals_.cancel(ignored);
  if (sessions_.empty()) {
    io_.stop();
    return;
  }
  for (auto& [key, s] : sessions_) s->hang_up();
  deadline_.expires_after(kKillAfter + std::chrono::seconds(2));
  deadline_.async_wait([this](error_code e) {
    if (e) return log_failure(e, "stop timer");
    io_.stop();
  });
}

void Server::remove(Session* s) {
  auto it = sessions_.find(s->key_name());
  if (it != sessions_.end() && it->second.get() == s) sessions_.erase(it);
  if (stopping_ && sessions_.empty()) io_.stop();
}

void Server::run_slow(Slow slow, std::function<void(Response)> reply) {
  asio::post(pool_, [this, slow = std::move(slow), reply = std::move(reply)]() {
    auto finish = slow.work();
    asio::post(io_, [finish = std::move(finish), reply]() { reply(finish()); });
  });
}

void Server::open_page(Request req, tcp::socket socket, const SignedIn& who) {
  auto closed = [this] { connection_closed(); };
  std::shared_ptr<Session> session;
  if (auto it = sessions_.find(who.id); it != sessions_.end()) {
    session = it->second;
  } else {
    if (stopping_) return closed();
    if (static_cast<int>(sessions_.size()) < config().max_sessions) {
      std::string dir = config().class_dir.empty() ? config().course_dir : config().class_dir + "/" + who.id;
      session = std::make_shared<Session>(io_, Session::Limits{config().grace_seconds, config().idle_seconds}, who.id,
                                          dir, [this](Session* s) { remove(s); });
      std::string error;
      if (session->start(&error)) {
        sessions_[who.id] = session;
      } else {
        std::fprintf(stderr, "zeb serve: cannot start a session: %s\n", error.c_str());
        session.reset();
      }
    }
  }
  // Without a session the page is told there is no room.
  web::open_page(std::move(socket), std::move(req), std::move(session), closed);
}

}  // namespace

int serve(const Config& config) {
  signal(SIGPIPE, SIG_IGN);
  Server server(config);
  return server.run();
}

}  // namespace zeb::web
