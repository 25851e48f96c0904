// One running menu program and the page that shows it, if any: the child
// on the web console's socket, the grace after its page went, the limit on
// time without a key, and the hang-up.
#pragma once
#include <sys/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace zeb::web {

// A hung-up session that has not ended after this long is killed.
inline constexpr auto kKillAfter = std::chrono::seconds(10);

// The page a session shows on, as the session sees it.
class Page {
 public:
  virtual ~Page() = default;
  virtual void send(std::string frame) = 0;
  // Ends the page's connection with a reason the page shows.
  virtual void close(boost::beast::websocket::close_code code, std::string reason) = 0;
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  struct Limits {
    int grace_seconds = 30;  // a dropped page may come back this long
    int idle_seconds = 0;    // no key for this long hangs up (0 = never)
  };
  // `ended` is told once the child has ended.
  Session(boost::asio::io_context& io, Limits limits, std::string key, std::string dir,
          std::function<void(Session*)> ended);
  ~Session();
  // Starts ./zeb_menu in the directory on the web console.
  bool start(std::string* error);
  void attach(const std::shared_ptr<Page>& page);
  void detach(const Page* page);
  // A key message from the page, its shape already checked.
  void key(const std::string& message);
  // Asks the console for the whole screen again.
  void refresh();
  void hang_up();
  // The server reaped the child.
  void exited();
  pid_t pid() const { return pid_; }
  const std::string& key_name() const { return key_; }

 private:
  void read_frames();
  void start_grace();
  void reset_idle();

  Limits limits_;
  std::string key_;
  std::string dir_;
  std::function<void(Session*)> ended_;
  pid_t pid_ = -1;
  bool gone_ = false;
  bool hung_up_ = false;
  boost::asio::posix::stream_descriptor socket_;
  boost::asio::steady_timer grace_;
  boost::asio::steady_timer idle_;
  boost::asio::steady_timer kill_;
  std::weak_ptr<Page> page_;
};

}  // namespace zeb::web
