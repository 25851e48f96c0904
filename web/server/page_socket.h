// The page's WebSocket, from the connection that asked for it.
#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <functional>
#include <memory>

#include "web/server/routes.h"

namespace zeb::web {

class Session;

// Takes over a connection that asked for the WebSocket: answers the
// handshake and attaches the page to `session`, or, without one, tells the
// page that there is no room. `closed` is called once the connection ends.
void open_page(boost::asio::ip::tcp::socket socket, Request req, std::shared_ptr<Session> session,
               std::function<void()> closed);

}  // namespace zeb::web
