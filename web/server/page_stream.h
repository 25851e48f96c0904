// The page's WebSocket once the handshake (page_socket.cpp) is done: the
// session's frames out through a bounded queue, the page's keys in after a
// check of their shape. Apart from the handshake because each half is long
// to compile.
#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <functional>
#include <memory>
#include <utility>

namespace zeb::web {

class Session;

// On the bare socket, as the WebSocket keeps its own timeouts, and without
// the compression code, as the server takes up no offer of it.
using PageStream = boost::beast::websocket::stream<boost::asio::ip::tcp::socket, false>;

// The connection's place in the server's count, given back when the last
// half that holds it lets go.
class ConnectionSlot {
 public:
  explicit ConnectionSlot(std::function<void()> closed) : closed_(std::move(closed)) {}
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
  ~ConnectionSlot() { closed_(); }

 private:
  std::function<void()> closed_;
};

// After the handshake: attaches the page to `session`, or tells it there
// is no room.
void start_page(PageStream ws, std::shared_ptr<Session> session, std::shared_ptr<ConnectionSlot> slot);

}  // namespace zeb::web
