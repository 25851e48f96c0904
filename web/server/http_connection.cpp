#include "web/server/http_connection.h"

#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "web/server/failure.h"

namespace zeb::web {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::size_t kBodyLimit = 4096;
constexpr std::size_t kHeaderLimit = 8192;
constexpr auto kHttpTimeout = std::chrono::seconds(30);

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket socket, ConnectionHost& host) : stream_(std::move(socket)), host_(host) {}
  ~HttpConnection() {
    if (!upgraded_) host_.connection_closed();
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
    // The ends of a connection that a browser lets go of.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::connection_reset ||
        ec == asio::error::eof)
      return close();
    if (ec) return write(refusal(ec), true);
    Request req = parser_->release();
    beast::error_code peer_ec;
    auto remote = stream_.socket().remote_endpoint(peer_ec);
    std::string peer = peer_ec ? "?" : remote.address().to_string();
    Routed routed = host_.route(req, peer);
    if (auto* res = std::get_if<Response>(&routed)) return answer(*res);
    if (auto* slow = std::get_if<Slow>(&routed)) {
      host_.run_slow(std::move(*slow), [self = shared_from_this()](Response res) { self->answer(res); });
      return;
    }
    upgraded_ = true;
    stream_.expires_never();
    host_.open_page(std::move(req), stream_.release_socket(), std::get<Upgrade>(routed).who);
  }

  // A request the parser refused: said in as few words as the status.
  static Response refusal(beast::error_code ec) {
    http::status st = http::status::bad_request;
    if (ec == http::error::body_limit) st = http::status::payload_too_large;
    if (ec == http::error::header_limit) st = http::status::request_header_fields_too_large;
    Response res{st, 11};
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.set(http::field::connection, "close");
    res.body() = std::string(http::obsolete_reason(st)) + "\n";
    res.prepare_payload();
    return res;
  }

  void answer(const Response& res) { write(res, res.need_eof()); }

  void write(const Response& res, bool close_after) {
    // The response's bytes, made here by Beast's own serializer: its
    // asynchronous message writer would send the same bytes and double the
    // time this file takes to compile.
    std::ostringstream bytes;
    bytes << res;
    auto out = std::make_shared<std::string>(std::move(bytes).str());
    stream_.expires_after(kHttpTimeout);
    asio::async_write(stream_, asio::buffer(*out), [self = shared_from_this(), out, close_after](beast::error_code ec, std::size_t) {
      if (ec) log_failure(ec, "http write");
      if (ec || close_after) return self->close();
      self->read();
    });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  ConnectionHost& host_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  bool upgraded_ = false;
};

}  // namespace

void serve_http(tcp::socket socket, ConnectionHost& host) {
  std::make_shared<HttpConnection>(std::move(socket), host)->start();
}

}  // namespace zeb::web
