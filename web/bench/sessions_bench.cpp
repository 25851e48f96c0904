// Many students at once through the real server: each signs in, opens the
// WebSocket as the page does, starts the test, answers three questions and
// goes back to the menu. With every session idle at the menu, and again
// with every session back on a question with the test's clock running, the
// server's and the sessions' memory and CPU are read from /proc; at the end
// every score file is checked.
//
//   web_sessions_bench [--sessions N] [--idle-seconds S]
//
// Needs the build's programs and the VGA console fonts; exits 1 when a
// session failed or a score file is not as the keys left it, 77 when the
// fonts are missing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "web/server/roster.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kBuild = ZEB_BUILD_DIR;
const std::string kFonts = "/usr/share/consolefonts";
const std::string kNewScores = "NEW STUDENT\r\n2100\r\n2100\r\n0\r\n99\r\n" + std::string(40, '0');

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
const std::string kExpectedAnswers = "223" + std::string(37, '0');

struct Result {
  bool ok = false;
  std::string error;
  std::vector<double> latencies_ms;  // key to the screen it brings
};

struct Shared {
  tcp::endpoint server;
  std::string host;
  int idle_at_menu = 0;
  int idle_in_test = 0;
  int finished = 0;
  bool release = false;       // the window at the menu is over: back into the test
  bool release_test = false;  // the window on a question is over: leave
};

// Reads the session's frames into `screen` until it shows `wait`.
awaitable<void> until_shown(websocket::stream<beast::tcp_stream>& ws, Screen& screen,
                            beast::flat_buffer& frame, const std::string& wait) {
  while (!screen.contains(wait)) {
    beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(60));
    co_await ws.async_read(frame, use_awaitable);
    screen.apply(beast::buffers_to_string(frame.data()));
    frame.consume(frame.size());
  }
}

awaitable<void> student(int index, Shared& sh, Result& out) {
  auto ex = co_await asio::this_coro::executor;
  std::string id = "s" + std::to_string(index);
  try {
    beast::tcp_stream stream(ex);
    stream.expires_after(std::chrono::seconds(60));
    co_await stream.async_connect(sh.server, use_awaitable);
    http::request<http::string_body> req{http::verb::post, "/signin", 11};
    req.set(http::field::host, sh.host);
    req.set(http::field::origin, "http://" + sh.host);
    req.set(http::field::content_type, "application/x-www-form-urlencoded");
    req.body() = "id=" + id + "&password=password-" + id;
    req.prepare_payload();
    co_await http::async_write(stream, req, use_awaitable);
    beast::flat_buffer buf;
    http::response<http::string_body> res;
    co_await http::async_read(stream, buf, res, use_awaitable);
    if (res.result() != http::status::see_other) throw std::runtime_error("sign-in: " + std::to_string(res.result_int()));
    std::string cookie(res[http::field::set_cookie]);
    cookie = cookie.substr(0, cookie.find(';'));

    stream.expires_never();
    websocket::stream<beast::tcp_stream> ws(std::move(stream));
    ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& r) {
      r.set(http::field::cookie, cookie);
      r.set(http::field::origin, "http://" + sh.host);
    }));
    co_await ws.async_handshake(sh.host, "/ws", use_awaitable);
    ws.binary(true);
    Screen screen;
    beast::flat_buffer frame;
    for (const Step& step : kSteps) {
      auto sent = Clock::now();
      if (!step.key.empty()) co_await ws.async_write(asio::buffer(step.key), use_awaitable);
      co_await until_shown(ws, screen, frame, step.wait);
      if (!step.key.empty())
        out.latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    beast::get_lowest_layer(ws).expires_never();
    ++sh.idle_at_menu;
    // Idle at the menu, the page still open, until the measurement is done.
    asio::steady_timer t(ex);
    while (!sh.release) {
      t.expires_after(std::chrono::milliseconds(50));
      co_await t.async_wait(use_awaitable);
    }
    // Then on a question with the clock running, the test program waking
    // once a second to show it.
    const std::vector<Step> again = {{ch('b'), "start the clock"}, {ch(' '), "QUESTION:  4"}};
    const std::vector<Step> leave = {{word(0x011B), "STATUS:  Test Mode in progress"}};
    for (const Step& step : again) {
      co_await ws.async_write(asio::buffer(step.key), use_awaitable);
      co_await until_shown(ws, screen, frame, step.wait);
    }
    beast::get_lowest_layer(ws).expires_never();
    ++sh.idle_in_test;
    // The clock's frames wait in the socket meanwhile: a few bytes a second.
    while (!sh.release_test) {
      t.expires_after(std::chrono::milliseconds(50));
      co_await t.async_wait(use_awaitable);
    }
    beast::get_lowest_layer(ws).expires_never();
    for (const Step& step : leave) {
      co_await ws.async_write(asio::buffer(step.key), use_awaitable);
      co_await until_shown(ws, screen, frame, step.wait);
    }
    co_await ws.async_close(websocket::close_code::going_away, use_awaitable);
    out.ok = true;
  } catch (const std::exception& e) {
    out.error = id + ": " + e.what();
  }
  ++sh.finished;
}

std::vector<int> children_of(int pid) {
  std::vector<int> out;
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream st(e.path() / "stat");
    std::string line;
    std::getline(st, line);
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid;
    rest >> state >> ppid;
    if (ppid == pid) out.push_back(std::stoi(name));
  }
  return out;
}

long kib_field(int pid, const char* file, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  return 0;
}

// utime + stime in clock ticks.
long cpu_ticks(int pid) {
  std::ifstream st("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(st, line);
  auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15; ++i) {
    rest >> f;
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return utime + stime;
}

std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void copy_course(const fs::path& to) {
  fs::create_directories(to);
  for (const char* from : {"course-data", "bin"})
    for (const auto& e : fs::directory_iterator(fs::path(kBuild) / from))
      fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
  std::ofstream(to / "ss_zeb.dat", std::ios::binary) << kNewScores;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  int sessions = 50;
  int idle_seconds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--sessions") sessions = std::atoi(argv[i + 1]);
    if (a == "--idle-seconds") idle_seconds = std::atoi(argv[i + 1]);
  }
  if (!fs::exists(kFonts + "/Uni2-VGA16.psf.gz")) {
    std::printf("skipped: no VGA console fonts in %s\n", kFonts.c_str());
    return 77;
  }
  fs::path klass = fs::temp_directory_path() / ("zeb-web-bench-" + std::to_string(getpid()));
  fs::create_directories(klass);
  {
    std::ofstream roster(klass / "roster");
    for (int i = 0; i < sessions; ++i) {
      std::string id = "s" + std::to_string(i);
      roster << "student " << id << " " << zeb::web::hash_password("password-" + id) << " Student " << i << "\n";
      copy_course(klass / id);
    }
  }

  int out_pipe[2];
  if (pipe(out_pipe) != 0) return 1;
  pid_t server = fork();
  if (server == 0) {
    dup2(out_pipe[1], 1);
    close(out_pipe[0]);
    std::string tool = kBuild + "/tools/zeb_serve";
    std::string max = std::to_string(sessions + 10);
    execl(tool.c_str(), tool.c_str(), "--class", klass.c_str(), "--listen", "127.0.0.1:0", "--assets",
          (kBuild + "/web/page").c_str(), "--max-sessions", max.c_str(), "--grace", "1", nullptr);
    _exit(127);
  }
  close(out_pipe[1]);
  std::string url;
  char c;
  while (::read(out_pipe[0], &c, 1) == 1 && c != '\n') url += c;
  auto colon = url.rfind(':');
  if (url.rfind("http://127.0.0.1:", 0) != 0 || colon == std::string::npos) {
    std::printf("the server printed no URL\n");
    return 1;
  }
  int port = std::atoi(url.c_str() + colon + 1);

  asio::io_context io;
  Shared sh;
  sh.server = tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
  sh.host = "127.0.0.1:" + std::to_string(port);
  std::vector<Result> results(static_cast<std::size_t>(sessions));
  auto started = Clock::now();
  for (int i = 0; i < sessions; ++i)
    asio::co_spawn(io, student(i, sh, results[static_cast<std::size_t>(i)]), asio::detached);

  double all_at_menu_s = 0;
  long idle_server_kib = 0, idle_sessions_pss_kib = 0, idle_sessions = 0;
  double idle_cpu_percent = 0, test_cpu_percent = 0;
  long test_processes = 0, test_pss_kib = 0;
  // The measurement runs beside the clients, in the same loop.
  asio::co_spawn(io, [&]() -> awaitable<void> {
    asio::steady_timer t(co_await asio::this_coro::executor);
    while (sh.idle_at_menu + sh.finished < sessions) {
      if (Clock::now() - started > std::chrono::seconds(180)) break;
      t.expires_after(std::chrono::milliseconds(20));
      co_await t.async_wait(use_awaitable);
    }
    all_at_menu_s = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<int> menus = children_of(server);
    idle_sessions = static_cast<long>(menus.size());
    idle_server_kib = kib_field(server, "status", "VmRSS:");
    for (int m : menus) idle_sessions_pss_kib += kib_field(m, "smaps_rollup", "Pss:");
    long before = cpu_ticks(server);
    for (int m : menus) before += cpu_ticks(m);
    auto t0 = Clock::now();
    t.expires_after(std::chrono::seconds(idle_seconds));
    co_await t.async_wait(use_awaitable);
    long after = cpu_ticks(server);
    for (int m : menus) after += cpu_ticks(m);
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    idle_cpu_percent = 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / secs;
    sh.release = true;

    while (sh.idle_in_test + sh.finished < sessions) {
      if (Clock::now() - started > std::chrono::seconds(240)) break;
      t.expires_after(std::chrono::milliseconds(20));
      co_await t.async_wait(use_awaitable);
    }
    std::vector<int> all;
    for (int m : children_of(server)) {
      all.push_back(m);
      for (int p : children_of(m)) all.push_back(p);
    }
    test_processes = static_cast<long>(all.size());
    for (int p : all) test_pss_kib += kib_field(p, "smaps_rollup", "Pss:");
    before = cpu_ticks(server);
    for (int p : all) before += cpu_ticks(p);
    t0 = Clock::now();
    t.expires_after(std::chrono::seconds(idle_seconds));
    co_await t.async_wait(use_awaitable);
    after = cpu_ticks(server);
    for (int p : all) after += cpu_ticks(p);
    secs = std::chrono::duration<double>(Clock::now() - t0).count();
    test_cpu_percent = 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / secs;
    sh.release_test = true;
  }, asio::detached);
  io.run();

  // The pages are gone; the server hangs up the sessions and ends.
  kill(server, SIGTERM);
  int status = 0;
  waitpid(server, &status, 0);

  int failures = 0, wrong_files = 0;
  std::vector<double> lat;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (!results[i].ok) {
      ++failures;
      if (failures <= 5) std::printf("failed: %s\n", results[i].error.c_str());
    }
    lat.insert(lat.end(), results[i].latencies_ms.begin(), results[i].latencies_ms.end());
    std::string file = read_file((klass / ("s" + std::to_string(i)) / "ss_zeb.dat").string());
    auto lines_at = file.rfind("\r\n");
    std::string answers = lines_at == std::string::npos ? "" : file.substr(lines_at + 2);
    bool right = answers == kExpectedAnswers && file.find("\r\n1\r\n99\r\n") != std::string::npos;
    if (!right) {
      ++wrong_files;
      if (wrong_files <= 5) std::printf("score file of s%zu: %s\n", i, file.c_str());
    }
  }
  std::printf("sessions                      %d (%d failed)\n", sessions, failures);
  std::printf("all signed in and at the menu %.2f s after the start\n", all_at_menu_s);
  std::printf("key to its screen             median %.1f ms, 95th %.1f ms, max %.1f ms (%zu keys)\n",
              percentile(lat, 0.5), percentile(lat, 0.95), percentile(lat, 1.0), lat.size());
  std::printf("idle sessions measured        %ld menu processes\n", idle_sessions);
  std::printf("server memory (RSS)           %ld KiB\n", idle_server_kib);
  if (idle_sessions > 0)
    std::printf("per idle session (PSS)        %ld KiB\n", idle_sessions_pss_kib / idle_sessions);
  std::printf("CPU, server and idle sessions %.2f %% of one core over %d s\n", idle_cpu_percent, idle_seconds);
  std::printf("on a question, clock running  %ld processes, %ld KiB PSS per session\n", test_processes,
              sessions > 0 ? test_pss_kib / sessions : 0);
  std::printf("CPU, server and sessions      %.2f %% of one core over %d s, every test program waking each second\n",
              test_cpu_percent, idle_seconds);
  std::printf("score files as the keys left  %d of %d\n", sessions - wrong_files, sessions);
  std::printf("server exit                   %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  fs::remove_all(klass);
  return failures == 0 && wrong_files == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
