#include "web/server/server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/web_frames.h"
#include "fonts/psf.h"
#include "web/server/http_util.h"
#include "web/server/roster.h"

extern char** environ;

namespace zeb::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBodyLimit = 4096;
constexpr std::size_t kHeaderLimit = 8192;
constexpr std::size_t kPageMessageMax = 16;  // keys only
constexpr std::size_t kQueueMax = 64;        // frames waiting for a slow page
constexpr auto kHttpTimeout = std::chrono::seconds(30);
constexpr auto kKillAfter = std::chrono::seconds(10);
constexpr auto kCookieLifetime = std::chrono::hours(12);
constexpr char kTokenCookie[] = "zeb_token";
constexpr char kSessionCookie[] = "zeb_session";

std::string_view sv(beast::string_view s) { return {s.data(), s.size()}; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Server;
class PageSocket;

// One running menu program and the page attached to it, if any.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Server& server, std::string key, std::string dir);
  ~Session();
  bool start(std::string* error);
  void attach(const std::shared_ptr<PageSocket>& page);
  void detach(const PageSocket* page);
  void key(const std::string& message);
  void refresh();
  void hang_up();
  void exited();
  pid_t pid() const { return pid_; }
  const std::string& key_name() const { return key_; }

 private:
  void read_frames();
  void start_grace();
  void reset_idle();

  Server& server_;
  std::string key_;
  std::string dir_;
  pid_t pid_ = -1;
  bool gone_ = false;
  bool hung_up_ = false;
  asio::posix::stream_descriptor socket_;
  asio::steady_timer grace_;
  asio::steady_timer idle_;
  asio::steady_timer kill_;
  std::weak_ptr<PageSocket> page_;
};

// The page's WebSocket.
class PageSocket : public std::enable_shared_from_this<PageSocket> {
 public:
  PageSocket(tcp::socket socket, Server& server) : ws_(std::move(socket)), server_(server) {}
  ~PageSocket();
  void start(Request req, std::shared_ptr<Session> session);
  void send(std::string message);
  // Ends the connection with a reason the page shows.
  void close(websocket::close_code code, std::string reason);

 private:
  void read_next();
  void write_next();
  void finish_close();

  websocket::stream<beast::tcp_stream> ws_;
  Server& server_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool writing_ = false;
  bool resync_ = false;
  bool closing_ = false;
  websocket::close_reason close_reason_;
  std::shared_ptr<Session> session_;
};

struct SignedIn {
  std::string id;
  bool teacher = false;
  Clock::time_point expires;
};

class Server {
 public:
  explicit Server(const Config& c)
      : config_(c),
        acceptor_(io_),
        signals_(io_, SIGINT, SIGTERM, SIGHUP),
        children_(io_, SIGCHLD),
        pool_(2),
        deadline_(io_) {}

  int run();
  asio::io_context& io() { return io_; }
  const Config& config() const { return config_; }
  void remove(Session* s);
  void connection_opened() { ++connections_; }
  void connection_closed() { --connections_; }
  void handle(Request req, tcp::socket& socket, std::function<void(Response)> reply,
              std::function<void(Request)> upgrade);
  void upgrade(Request req, tcp::socket socket);

 private:
  void accept();
  void watch_signals();
  void watch_children();
  void stop();
  bool load_fonts(std::string* error);
  bool load_roster(std::string* error);

  std::optional<SignedIn> who(const Request& req);
  bool origin_ok(const Request& req) const;
  Response page(const Request& req, http::status status, std::string body, const char* type);
  Response text(const Request& req, http::status status, std::string message);
  Response redirect(const Request& req, const std::string& to, const std::string& cookie = {});
  Response asset(const Request& req, const std::string& name, const char* type);
  Response signin_page(const Request& req, http::status status, const std::string& message);
  void sign_in(Request req, std::string address, std::function<void(Response)> reply);
  void teacher_page(Request req, std::function<void(Response)> reply);

  Config config_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  asio::signal_set signals_;
  asio::signal_set children_;
  asio::thread_pool pool_;
  asio::steady_timer deadline_;
  std::string token_;
  std::string font16_, font8_;
  Roster roster_;
  std::map<std::string, SignedIn> signed_in_;
  Throttle throttle_;
  std::string dummy_hash_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;
  int connections_ = 0;
  bool stopping_ = false;
};

// ---- Session ----

Session::Session(Server& server, std::string key, std::string dir)
    : server_(server),
      key_(std::move(key)),
      dir_(std::move(dir)),
      socket_(server.io()),
      grace_(server.io()),
      idle_(server.io()),
      kill_(server.io()) {}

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
  // Built before the fork: the child may only make async-signal-safe calls.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("ZEB_CONSOLE=") || v.starts_with("ZEB_WEB_FD=") || v.starts_with("ZEB_DUMP=")) continue;
    env.emplace_back(v);
  }
  env.emplace_back("ZEB_CONSOLE=web");
  env.emplace_back("ZEB_WEB_FD=3");
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  const char* where = dir_.c_str();
  pid_t pid = fork();
  if (pid < 0) {
    *error = std::strerror(errno);
    close(sv[0]);
    close(sv[1]);
    return false;
  }
  if (pid == 0) {
    // The child: its own process group, so a hang-up reaches all of it.
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGPIPE, SIGCHLD}) sigaction(sig, &sa, nullptr);
    if (sv[1] == 3) {
      fcntl(3, F_SETFD, 0);
    } else if (dup2(sv[1], 3) < 0) {
      _exit(127);
    }
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
    }
    // Nothing of the server's but the console socket goes to the programs.
    for (int fd = 4; fd < 1024; ++fd) close(fd);
    if (chdir(where) != 0) _exit(127);
    char arg0[] = "./zeb_menu";
    char* args[] = {arg0, nullptr};
    execve(arg0, args, envp.data());
    _exit(127);
  }
  setpgid(pid, pid);  // either side may win the race; both ask the same
  close(sv[1]);
  pid_ = pid;
  socket_.assign(sv[0]);
  socket_.non_blocking(true);
  read_frames();
  reset_idle();
  return true;
}

void Session::read_frames() {
  socket_.async_wait(asio::posix::stream_descriptor::wait_read,
                     [self = shared_from_this()](boost::system::error_code ec) {
                       if (ec) return;
                       static thread_local std::string buf(65536, '\0');
                       for (;;) {
                         ssize_t n = ::recv(self->socket_.native_handle(), buf.data(), buf.size(), MSG_DONTWAIT);
                         if (n < 0 && errno == EINTR) continue;
                         if (n < 0) break;  // EAGAIN: wait again
                         if (n == 0) return;  // every program closed the console
                         if (auto page = self->page_.lock())
                           page->send(std::string(buf.data(), static_cast<std::size_t>(n)));
                       }
                       self->read_frames();
                     });
}

void Session::attach(const std::shared_ptr<PageSocket>& page) {
  if (auto old = page_.lock(); old && old != page)
    old->close(websocket::close_code::policy_error, "The suite was opened in another tab.");
  page_ = page;
  grace_.cancel();
  refresh();
}

void Session::detach(const PageSocket* page) {
  auto now = page_.lock();
  if (now && now.get() != page) return;
  page_.reset();
  if (!gone_) start_grace();
}

void Session::start_grace() {
  grace_.expires_after(std::chrono::seconds(server_.config().grace_seconds));
  grace_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
    if (!ec && self->page_.expired()) self->hang_up();
  });
}

void Session::reset_idle() {
  if (server_.config().idle_seconds <= 0) return;
  idle_.expires_after(std::chrono::seconds(server_.config().idle_seconds));
  idle_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
    if (ec) return;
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
  kill_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
    if (!ec && !self->gone_) kill(-self->pid_, SIGKILL);
  });
}

void Session::exited() {
  gone_ = true;
  grace_.cancel();
  idle_.cancel();
  kill_.cancel();
  boost::system::error_code ignored;
  socket_.close(ignored);
  if (auto page = page_.lock()) page->close(websocket::close_code::normal, "The suite has ended.");
  server_.remove(this);
}

// ---- PageSocket ----

PageSocket::~PageSocket() { server_.connection_closed(); }

void PageSocket::start(Request req, std::shared_ptr<Session> session) {
  session_ = std::move(session);
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.read_message_max(kPageMessageMax);
  ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    if (!self->session_) {
      self->close(websocket::close_code::try_again_later,
                  "The server has no room for another session now. Please try again later.");
      return;
    }
    self->session_->attach(self);
    self->read_next();
  });
}

void PageSocket::read_next() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      if (self->session_) self->session_->detach(self.get());
      return;
    }
    std::string msg = beast::buffers_to_string(self->buffer_.data());
    self->buffer_.consume(self->buffer_.size());
    if (!pc::web::page_key(msg)) {
      self->close(websocket::close_code::policy_error, "Not a key.");
      self->session_->detach(self.get());
      return;
    }
    self->session_->key(msg);
    self->read_next();
  });
}

void PageSocket::send(std::string message) {
  if (closing_) return;
  if (queue_.size() >= kQueueMax) {
    // The page cannot keep up: drop the backlog and send one whole screen
    // once it has caught up.
    while (queue_.size() > (writing_ ? 1u : 0u)) queue_.pop_back();
    resync_ = true;
    return;
  }
  queue_.push_back(std::move(message));
  if (!writing_) write_next();
}

void PageSocket::write_next() {
  if (queue_.empty()) {
    writing_ = false;
    if (resync_) {
      resync_ = false;
      session_->refresh();
    }
    return;
  }
  writing_ = true;
  ws_.binary(true);
  ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return;  // the read side notices and detaches
    self->queue_.pop_front();
    if (self->closing_) {
      self->writing_ = false;
      self->finish_close();
      return;
    }
    self->write_next();
  });
}

void PageSocket::close(websocket::close_code code, std::string reason) {
  if (closing_) return;
  closing_ = true;
  close_reason_ = websocket::close_reason(code, reason);
  if (!writing_) finish_close();  // else after the frame in flight
}

void PageSocket::finish_close() {
  ws_.async_close(close_reason_, [self = shared_from_this()](beast::error_code) {});
}

// ---- HTTP connection ----

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket socket, Server& server) : stream_(std::move(socket)), server_(server) {}
  ~HttpConnection() {
    if (!upgraded_) server_.connection_closed();
  }
  void start() { read(); }

 private:
  void read() {
    parser_.emplace();
    parser_->body_limit(kBodyLimit);
    parser_->header_limit(kHeaderLimit);
    stream_.expires_after(kHttpTimeout);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->on_read(ec);
    });
  }

  void on_read(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::connection_reset ||
        ec == asio::error::eof)
      return close();
    if (ec) {
      http::status st = http::status::bad_request;
      if (ec == http::error::body_limit) st = http::status::payload_too_large;
      if (ec == http::error::header_limit) st = http::status::request_header_fields_too_large;
      Response res{st, 11};
      res.set(http::field::content_type, "text/plain; charset=utf-8");
      res.set(http::field::connection, "close");
      res.body() = std::string(http::obsolete_reason(st)) + "\n";
      res.prepare_payload();
      return write(std::move(res), true);
    }
    Request req = parser_->release();
    server_.handle(
        std::move(req), stream_.socket(),
        [self = shared_from_this()](Response res) {
          bool close = res.need_eof();
          self->write(std::move(res), close);
        },
        [self = shared_from_this()](Request up) {
          self->upgraded_ = true;
          self->stream_.expires_never();
          self->server_.upgrade(std::move(up), self->stream_.release_socket());
        });
  }

  void write(Response res, bool close_after) {
    auto shared = std::make_shared<Response>(std::move(res));
    stream_.expires_after(kHttpTimeout);
    http::async_write(stream_, *shared, [self = shared_from_this(), shared, close_after](beast::error_code ec, std::size_t) {
      if (ec || close_after) return self->close();
      self->read();
    });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  Server& server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool upgraded_ = false;
};

// ---- Server ----

bool Server::load_fonts(std::string* error) {
  psf::ScreenFonts fonts;
  if (!psf::load_screen_fonts(config_.fonts_dir, &fonts, error)) return false;
  auto t16 = psf::cp437_table(fonts.text);
  auto t8 = psf::cp437_table(fonts.captions);
  font16_.assign(t16.begin(), t16.end());
  font8_.assign(t8.begin(), t8.end());
  return true;
}

bool Server::load_roster(std::string* error) {
  std::string path = config_.class_dir + "/roster";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read the roster " + path;
    return false;
  }
  std::string text = read_file(path);
  auto r = parse_roster(text, error);
  if (!r) {
    *error = path + ": " + *error;
    return false;
  }
  roster_ = std::move(*r);
  return true;
}

int Server::run() {
  std::string error;
  if (!load_fonts(&error)) {
    std::fprintf(stderr, "zeb serve: %s\n", error.c_str());
    return 1;
  }
  bool klass = !config_.class_dir.empty();
  if (klass && !load_roster(&error)) {
    std::fprintf(stderr, "zeb serve: %s\n", error.c_str());
    return 1;
  }
  if (klass) dummy_hash_ = hash_password("not the password of anyone");
  boost::system::error_code ec;
  auto addr = asio::ip::make_address(config_.address, ec);
  if (ec) {
    std::fprintf(stderr, "zeb serve: '%s' is not an address\n", config_.address.c_str());
    return 2;
  }
  tcp::endpoint ep(addr, config_.port);
  acceptor_.open(ep.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(ep, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "zeb serve: cannot listen on %s port %u: %s\n", config_.address.c_str(),
                 static_cast<unsigned>(config_.port), ec.message().c_str());
    return 1;
  }
  auto local = acceptor_.local_endpoint();
  std::string host = local.address().is_v6() ? "[" + local.address().to_string() + "]" : local.address().to_string();
  std::string url = "http://" + host + ":" + std::to_string(local.port()) + "/";
  if (!klass) {
    token_ = random_token();
    url += "?token=" + token_;
  }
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
  acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
    if (ec) {
      if (!stopping_) accept();
      return;
    }
    if (connections_ >= config_.max_connections) {
      boost::system::error_code ignored;
      socket.close(ignored);
    } else {
      connection_opened();
      std::make_shared<HttpConnection>(std::move(socket), *this)->start();
    }
    accept();
  });
}

void Server::watch_signals() {
  signals_.async_wait([this](boost::system::error_code ec, int) {
    if (ec) return;
    stop();
  });
}

void Server::watch_children() {
  children_.async_wait([this](boost::system::error_code ec, int) {
    if (ec) return;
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
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  signals_.cancel(ignored);
  if (sessions_.empty()) {
    io_.stop();
    return;
  }
  for (auto& [key, s] : sessions_) s->hang_up();
  deadline_.expires_after(kKillAfter + std::chrono::seconds(2));
  deadline_.async_wait([this](boost::system::error_code e) {
    if (!e) io_.stop();
  });
}

void Server::remove(Session* s) {
  auto it = sessions_.find(s->key_name());
  if (it != sessions_.end() && it->second.get() == s) {
    sessions_.erase(it);
  }
  if (stopping_ && sessions_.empty()) io_.stop();
}

std::optional<SignedIn> Server::who(const Request& req) {
  std::string_view header = sv(req[http::field::cookie]);
  if (config_.class_dir.empty()) {
    auto t = cookie_value(header, kTokenCookie);
    if (t && same_secret(*t, token_)) return SignedIn{"", false, {}};
    return std::nullopt;
  }
  auto c = cookie_value(header, kSessionCookie);
  if (!c) return std::nullopt;
  auto it = signed_in_.find(*c);
  if (it == signed_in_.end()) return std::nullopt;
  if (it->second.expires < Clock::now()) {
    signed_in_.erase(it);
    return std::nullopt;
  }
  return it->second;
}

bool Server::origin_ok(const Request& req) const {
  auto origin = req[http::field::origin];
  auto host = req[http::field::host];
  if (host.empty()) return false;
  return origin == "http://" + std::string(host);
}

Response Server::page(const Request& req, http::status status, std::string body, const char* type) {
  Response res{status, req.version()};
  res.set(http::field::server, "zeb");
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "same-origin");  // "no-referrer" makes form posts say Origin: null
  res.set("Content-Security-Policy",
          "default-src 'self'; connect-src 'self'; img-src 'self' data:; frame-ancestors 'none'; form-action 'self'");
  res.keep_alive(req.keep_alive());
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

Response Server::text(const Request& req, http::status status, std::string message) {
  return page(req, status, std::move(message) + "\n", "text/plain; charset=utf-8");
}

Response Server::redirect(const Request& req, const std::string& to, const std::string& cookie) {
  Response res = page(req, http::status::see_other, {}, "text/plain; charset=utf-8");
  res.set(http::field::location, to);
  if (!cookie.empty()) res.set(http::field::set_cookie, cookie);
  return res;
}

Response Server::asset(const Request& req, const std::string& name, const char* type) {
  std::string body = read_file(config_.assets_dir + "/" + name);
  if (body.empty()) return text(req, http::status::not_found, "Not found.");
  return page(req, http::status::ok, std::move(body), type);
}

Response Server::signin_page(const Request& req, http::status status, const std::string& message) {
  std::string body = read_file(config_.assets_dir + "/signin.html");
  auto at = body.find("{{message}}");
  if (at != std::string::npos) body.replace(at, 11, html_escape(message));
  return page(req, status, std::move(body), "text/html; charset=utf-8");
}

void Server::handle(Request req, tcp::socket& socket, std::function<void(Response)> reply,
                    std::function<void(Request)> upgrade) {
  std::string path(target_path(sv(req.target())));
  bool klass = !config_.class_dir.empty();
  auto me = who(req);
  bool get = req.method() == http::verb::get || req.method() == http::verb::head;

  if (path == "/favicon.ico") return reply(page(req, http::status::no_content, {}, "image/x-icon"));
  // What needs no sign-in: the style sheet, and in a class the sign-in.
  if (path == "/style.css" && get) return reply(asset(req, "style.css", "text/css; charset=utf-8"));
  if (klass && path == "/signin") {
    if (req.method() == http::verb::post) {
      boost::system::error_code ec;
      auto remote = socket.remote_endpoint(ec);
      return sign_in(std::move(req), ec ? "?" : remote.address().to_string(), std::move(reply));
    }
    if (get) return reply(signin_page(req, http::status::ok, ""));
    return reply(text(req, http::status::method_not_allowed, "Method not allowed."));
  }
  if (!klass && path == "/" && get) {
    // The printed link: its token becomes a cookie, and the address bar
    // loses it.
    auto t = query_value(sv(req.target()), "token");
    if (t && same_secret(*t, token_))
      return reply(redirect(req, "/", std::string(kTokenCookie) + "=" + token_ +
                                          "; Path=/; HttpOnly; SameSite=Strict"));
  }
  if (!me) {
    if (klass && get && path == "/") return reply(redirect(req, "/signin"));
    if (klass) return reply(text(req, http::status::unauthorized, "Please sign in first."));
    return reply(text(req, http::status::forbidden,
                      "This address needs the link that zeb serve printed, with its token."));
  }
  if (path == "/ws") {
    if (!websocket::is_upgrade(req)) return reply(text(req, http::status::bad_request, "WebSocket only."));
    if (!origin_ok(req)) return reply(text(req, http::status::forbidden, "Wrong origin."));
    if (me->teacher) return reply(text(req, http::status::forbidden, "The teacher has no session."));
    return upgrade(std::move(req));
  }
  if (!get && path != "/signout") return reply(text(req, http::status::method_not_allowed, "Method not allowed."));
  if (path == "/") {
    if (me->teacher) return reply(redirect(req, "/teacher"));
    return reply(asset(req, "index.html", "text/html; charset=utf-8"));
  }
  if (path == "/screen.js" || path == "/keys.js") return reply(asset(req, path.substr(1), "text/javascript; charset=utf-8"));
  if (path == "/font/16") return reply(page(req, http::status::ok, font16_, "application/octet-stream"));
  if (path == "/font/8") return reply(page(req, http::status::ok, font8_, "application/octet-stream"));
  if (klass && path == "/signout") {
    if (req.method() != http::verb::post) return reply(text(req, http::status::method_not_allowed, "Method not allowed."));
    if (!origin_ok(req)) return reply(text(req, http::status::forbidden, "Wrong origin."));
    if (auto c = cookie_value(sv(req[http::field::cookie]), kSessionCookie)) signed_in_.erase(*c);
    return reply(redirect(req, "/signin", std::string(kSessionCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0"));
  }
  if (klass && path == "/teacher") {
    if (!me->teacher) return reply(text(req, http::status::forbidden, "For the teacher only."));
    return teacher_page(std::move(req), std::move(reply));
  }
  reply(text(req, http::status::not_found, "Not found."));
}

void Server::upgrade(Request req, tcp::socket socket) {
  auto me = who(req);
  auto page = std::make_shared<PageSocket>(std::move(socket), *this);
  if (!me) return;  // cannot happen: checked before the upgrade
  std::string key = me->id;
  auto it = sessions_.find(key);
  std::shared_ptr<Session> session;
  if (it != sessions_.end()) {
    session = it->second;
  } else {
    if (stopping_) return;
    if (static_cast<int>(sessions_.size()) >= config_.max_sessions) {
      page->start(std::move(req), nullptr);
      return;
    }
    std::string dir = config_.class_dir.empty() ? config_.course_dir : config_.class_dir + "/" + key;
    session = std::make_shared<Session>(*this, key, dir);
    std::string error;
    if (!session->start(&error)) {
      std::fprintf(stderr, "zeb serve: cannot start a session: %s\n", error.c_str());
      page->start(std::move(req), nullptr);
      return;
    }
    sessions_[key] = session;
  }
  page->start(std::move(req), session);
}

void Server::sign_in(Request req, std::string address, std::function<void(Response)> reply) {
  if (!origin_ok(req)) return reply(text(req, http::status::forbidden, "Wrong origin."));
  auto form = parse_form(req.body());
  if (!form) return reply(text(req, http::status::bad_request, "Malformed form."));
  std::string id = (*form)["id"];
  std::string password = (*form)["password"];
  auto now = Clock::now();
  std::string by_id = "id:" + id, by_addr = "addr:" + address;
  auto wait = std::max(throttle_.wait(by_id, now), throttle_.wait(by_addr, now));
  if (wait.count() > 0) {
    Response res = signin_page(req, http::status::too_many_requests,
                               "Too many failed sign-ins. Please wait " + std::to_string(wait.count()) +
                                   " seconds and try again.");
    res.set(http::field::retry_after, std::to_string(wait.count()));
    return reply(std::move(res));
  }
  const Person* p = valid_id(id) ? roster_.find(id) : nullptr;
  // An unknown name costs the same time as a wrong password.
  std::string hash = p ? p->hash : dummy_hash_;
  bool teacher = p && p->teacher;
  auto shared_req = std::make_shared<Request>(std::move(req));
  asio::post(pool_, [this, hash, password, shared_req, reply, by_id, by_addr, id, teacher, known = p != nullptr]() {
    bool ok = verify_password(hash, password) && known;
    asio::post(io_, [this, ok, shared_req, reply, by_id, by_addr, id, teacher]() {
      if (!ok) {
        throttle_.failed(by_id, Clock::now());
        throttle_.failed(by_addr, Clock::now());
        return reply(signin_page(*shared_req, http::status::unauthorized, "Wrong name or password."));
      }
      throttle_.succeeded(by_id);
      throttle_.succeeded(by_addr);
      if (signed_in_.size() > 10000) signed_in_.clear();
      std::string token = random_token();
      signed_in_[token] = SignedIn{id, teacher, Clock::now() + kCookieLifetime};
      std::string cookie = std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
      reply(redirect(*shared_req, teacher ? "/teacher" : "/", cookie));
    });
  });
}

void Server::teacher_page(Request req, std::function<void(Response)> reply) {
  std::vector<Person> students;
  for (const Person& p : roster_.people)
    if (!p.teacher) students.push_back(p);
  auto shared_req = std::make_shared<Request>(std::move(req));
  std::string tool = config_.progress_tool;
  std::string dir = config_.class_dir;
  asio::post(pool_, [this, students, shared_req, reply, tool, dir]() {
    std::string rows;
    for (const Person& p : students) {
      std::string out;
      bool ok = false;
      int fds[2];
      if (!tool.empty() && pipe2(fds, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        std::string where = dir + "/" + p.id;
        posix_spawn_file_actions_addchdir_np(&fa, where.c_str());
        char* args[] = {const_cast<char*>(tool.c_str()), nullptr};
        pid_t pid = 0;
        int rc = posix_spawn(&pid, tool.c_str(), &fa, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc == 0) {
          char buf[4096];
          ssize_t n;
          while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
          int status = 0;
          while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
          }
          ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        close(fds[0]);
      }
      rows += "<tr><td>" + html_escape(p.id) + "</td><td>" + html_escape(p.name) + "</td>";
      if (!ok) {
        rows += "<td colspan=\"7\">no readable score file</td></tr>\n";
        continue;
      }
      // The tool prints tab-separated cells already worded for the table.
      std::size_t at = 0;
      int cells = 0;
      while (at < out.size() && cells < 7) {
        std::size_t end = out.find_first_of("\t\n", at);
        if (end == std::string::npos) end = out.size();
        rows += "<td>" + html_escape(out.substr(at, end - at)) + "</td>";
        ++cells;
        at = end + 1;
      }
      rows += "</tr>\n";
    }
    asio::post(io_, [this, rows, shared_req, reply]() {
      std::string body = read_file(config_.assets_dir + "/teacher.html");
      auto at = body.find("{{rows}}");
      if (at != std::string::npos) body.replace(at, 8, rows);
      reply(page(*shared_req, http::status::ok, std::move(body), "text/html; charset=utf-8"));
    });
  });
}

}  // namespace

int serve(const Config& config) {
  signal(SIGPIPE, SIG_IGN);
  Server server(config);
  return server.run();
}

}  // namespace zeb::web
