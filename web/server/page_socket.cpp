#include "web/server/page_socket.h"

#include <utility>

#include "web/server/failure.h"
#include "web/server/page_stream.h"

namespace zeb::web {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {
constexpr std::size_t kPageMessageMax = 16;  // keys only
}  // namespace

void open_page(boost::asio::ip::tcp::socket socket, Request req, std::shared_ptr<Session> session,
               std::function<void()> closed) {
  auto slot = std::make_shared<ConnectionSlot>(std::move(closed));
  auto ws = std::make_shared<PageStream>(std::move(socket));
  ws->set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws->read_message_max(kPageMessageMax);
  auto shared_req = std::make_shared<Request>(std::move(req));
  ws->async_accept(*shared_req, [ws, shared_req, session = std::move(session), slot](beast::error_code ec) mutable {
    if (ec) return log_failure(ec, "page handshake");
    start_page(std::move(*ws), std::move(session), std::move(slot));
  });
}

}  // namespace zeb::web
