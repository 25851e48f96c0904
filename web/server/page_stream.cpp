#include "web/server/page_stream.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <deque>
#include <string>
#include <utility>

#include "console/web_frames.h"
#include "web/server/child_session.h"
#include "web/server/failure.h"

namespace zeb::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

constexpr std::size_t kQueueMax = 64;  // frames waiting for a slow page

class PageSocket : public Page, public std::enable_shared_from_this<PageSocket> {
 public:
  PageSocket(PageStream ws, std::shared_ptr<ConnectionSlot> slot) : ws_(std::move(ws)), slot_(std::move(slot)) {}
  void start(std::shared_ptr<Session> session);
  void send(std::string message) override;
  void close(websocket::close_code code, std::string reason) override;

 private:
  void read_next();
  void write_next();
  void finish_close();

  PageStream ws_;
  std::shared_ptr<ConnectionSlot> slot_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool writing_ = false;
  bool resync_ = false;
  bool closing_ = false;
  websocket::close_reason close_reason_;
  std::shared_ptr<Session> session_;
};

void PageSocket::start(std::shared_ptr<Session> session) {
  session_ = std::move(session);
  if (!session_) {
    close(websocket::close_code::try_again_later,
          "The server has no room for another session now. Please try again later.");
    return;
  }
  session_->attach(shared_from_this());
  read_next();
}

void PageSocket::read_next() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      // A page that closed, or one we closed, is no failure.
      if (ec != websocket::error::closed && !self->closing_) log_failure(ec, "page read");
      self->session_->detach(self.get());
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
    if (ec) return log_failure(ec, "page write");  // the read side notices and detaches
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
  ws_.async_close(close_reason_, [self = shared_from_this()](beast::error_code ec) {
    log_failure(ec, "page close");
  });
}

}  // namespace

void start_page(PageStream ws, std::shared_ptr<Session> session, std::shared_ptr<ConnectionSlot> slot) {
  std::make_shared<PageSocket>(std::move(ws), std::move(slot))->start(std::move(session));
}

}  // namespace zeb::web
