#include "web/bench/student.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <utility>

namespace zeb::web::bench {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Socket = websocket::stream<tcp::socket, false>;

// The text screen as the page keeps it, from the console's frames.
struct Screen {
  std::string cells = std::string(80 * 25, ' ');
  bool graphics = false;
  void apply(const std::string& m) {
    if (m.empty()) return;
    if (m[0] == 'G') {
      graphics = true;
      return;
    }
    if (m[0] != 'T' || m.size() < 7) return;
    graphics = false;
    std::size_t at = 7;
    while (at + 4 <= m.size()) {
      int start = static_cast<uint8_t>(m[at]) | static_cast<uint8_t>(m[at + 1]) << 8;
      int count = static_cast<uint8_t>(m[at + 2]) | static_cast<uint8_t>(m[at + 3]) << 8;
      at += 4;
      for (int i = 0; i < count && at + 1 < m.size() + 1 && start + i < 2000; ++i, at += 2)
        cells[static_cast<std::size_t>(start + i)] = m[at];
    }
  }
  bool contains(const std::string& s) const {
    if (graphics) return false;
    for (int r = 0; r < 25; ++r)
      if (cells.substr(static_cast<std::size_t>(r * 80), 80).find(s) != std::string::npos) return true;
    return false;
  }
};

struct Step {
  std::string key;   // 'C' + character or 'K' + word
  std::string wait;  // what the screen shows afterwards
};

std::string ch(char c) { return std::string{'C', c}; }
std::string word(uint16_t w) { return std::string{'K', static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }

const std::vector<Step> kSteps = {
    {"", "<SPACE BAR> START"},     {ch(' '), "ZEB SCIENCE MENU"},   {ch('b'), "start the clock"},
    {ch(' '), "QUESTION:  1"},     {ch('b'), "QUESTION:  2"},       {ch('g'), "QUESTION:  3"},
    {ch('c'), "QUESTION:  4"},     {word(0x011B), "STATUS:  Test Mode in progress"},
};

// Reads the session's frames into `screen` until it shows `wait`.
void until_shown(Socket& ws, Screen& screen, beast::flat_buffer& frame, const std::string& wait) {
  while (!screen.contains(wait)) {
    ws.read(frame);
    screen.apply(beast::buffers_to_string(frame.data()));
    frame.consume(frame.size());
  }
}

void wait_for(const std::atomic<bool>& flag) {
  while (!flag) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Signs in as the sign-in form does; the session cookie.
std::string sign_in(tcp::socket& socket, const Shared& sh, const std::string& id) {
  http::request<http::string_body> req{http::verb::post, "/signin", 11};
  req.set(http::field::host, sh.host);
  req.set(http::field::origin, "http://" + sh.host);
  req.set(http::field::content_type, "application/x-www-form-urlencoded");
  req.body() = "id=" + id + "&password=password-" + id;
  req.prepare_payload();
  http::write(socket, req);
  beast::flat_buffer buf;
  http::response<http::string_body> res;
  http::read(socket, buf, res);
  if (res.result() != http::status::see_other) throw std::runtime_error("sign-in: " + std::to_string(res.result_int()));
  std::string cookie(res[http::field::set_cookie]);
  return cookie.substr(0, cookie.find(';'));
}

}  // namespace

const std::string kExpectedAnswers = "223" + std::string(37, '0');

void student(int index, Shared& sh, Result& out) {
  std::string id = "s" + std::to_string(index);
  try {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(asio::ip::make_address(sh.address), sh.port));
    std::string cookie = sign_in(socket, sh, id);

    Socket ws(std::move(socket));
    ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& r) {
      r.set(http::field::cookie, cookie);
      r.set(http::field::origin, "http://" + sh.host);
    }));
    ws.handshake(sh.host, "/ws");
    ws.binary(true);
    Screen screen;
    beast::flat_buffer frame;
    auto run = [&](const std::vector<Step>& steps, bool timed) {
      for (const Step& step : steps) {
        auto sent = Clock::now();
        if (!step.key.empty()) ws.write(asio::buffer(step.key));
        until_shown(ws, screen, frame, step.wait);
        if (timed && !step.key.empty())
          out.latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      }
    };
    run(kSteps, true);
    // Idle at the menu, the page still open, until the measurement is done.
    ++sh.idle_at_menu;
    wait_for(sh.release);
    // Then on a question with the clock running, the test program waking
    // once a second to show it.
    run({{ch('b'), "start the clock"}, {ch(' '), "QUESTION:  4"}}, false);
    ++sh.idle_in_test;
    // The clock's frames wait in the socket meanwhile: a few bytes a second.
    wait_for(sh.release_test);
    run({{word(0x011B), "STATUS:  Test Mode in progress"}}, false);
    ws.close(websocket::close_code::going_away);
    out.ok = true;
  } catch (const std::exception& e) {
    out.error = id + ": " + e.what();
  }
  ++sh.finished;
}

}  // namespace zeb::web::bench
