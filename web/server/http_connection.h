// One HTTP connection: reads requests within the limits, answers each with
// what the routes make of it, and hands the connection over when the page
// asks for its WebSocket.
#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <functional>
#include <string_view>

#include "web/server/routes.h"

namespace zeb::web {

// What a connection asks of the server.
class ConnectionHost {
 public:
  virtual Routed route(const Request& req, std::string_view peer) = 0;
  // Runs a slow answer's work away from the server's thread; `reply` gets
  // the response back on it.
  virtual void run_slow(Slow slow, std::function<void(Response)> reply) = 0;
  // The page's WebSocket, on the connection it came by.
  virtual void open_page(Request req, boost::asio::ip::tcp::socket socket, const SignedIn& who) = 0;
  virtual void connection_closed() = 0;

 protected:
  ~ConnectionHost() = default;
};

// Serves an accepted connection until it closes or is handed over.
void serve_http(boost::asio::ip::tcp::socket socket, ConnectionHost& host);

}  // namespace zeb::web
