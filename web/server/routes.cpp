#include "web/server/routes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/beast/websocket/rfc6455.hpp>
#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/spawn.h"
#include "fonts/psf.h"
#include "web/server/failure.h"
#include "web/server/http_util.h"

namespace zeb::web {
namespace {

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

constexpr auto kCookieLifetime = std::chrono::hours(12);
constexpr char kTokenCookie[] = "zeb_token";
constexpr char kSessionCookie[] = "zeb_session";
constexpr std::string_view kMessageMarker = "{{message}}";
constexpr std::string_view kRowsMarker = "{{rows}}";
constexpr int kProgressCells = 7;  // the teacher's table has these after id and name

std::string_view sv(boost::beast::string_view s) { return {s.data(), s.size()}; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void fill_in(std::string& body, std::string_view marker, const std::string& text) {
  auto at = body.find(marker);
  if (at != std::string::npos) body.replace(at, marker.size(), text);
}

std::optional<SignedIn> who(const Request& req, Site& site) {
  std::string_view header = sv(req[http::field::cookie]);
  if (site.config.class_dir.empty()) {
    auto t = cookie_value(header, kTokenCookie);
    if (t && same_secret(*t, site.token)) return SignedIn{"", false, {}};
    return std::nullopt;
  }
  auto c = cookie_value(header, kSessionCookie);
  if (!c) return std::nullopt;
  auto it = site.signed_in.find(*c);
  if (it == site.signed_in.end()) return std::nullopt;
  if (it->second.expires < Clock::now()) {
    site.signed_in.erase(it);
    return std::nullopt;
  }
  return it->second;
}

bool origin_ok(const Request& req) {
  auto origin = req[http::field::origin];
  auto host = req[http::field::host];
  if (host.empty()) return false;
  return origin == "http://" + std::string(host);
}

Response page(const Request& req, http::status status, std::string body, const char* type) {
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

Response text(const Request& req, http::status status, std::string message) {
  return page(req, status, std::move(message) + "\n", "text/plain; charset=utf-8");
}

Response redirect(const Request& req, const std::string& to, const std::string& cookie = {}) {
  Response res = page(req, http::status::see_other, {}, "text/plain; charset=utf-8");
  res.set(http::field::location, to);
  if (!cookie.empty()) res.set(http::field::set_cookie, cookie);
  return res;
}

Response asset(const Request& req, const Site& site, const std::string& name, const char* type) {
  std::string body = read_file(site.config.assets_dir + "/" + name);
  if (body.empty()) return text(req, http::status::not_found, "Not found.");
  return page(req, http::status::ok, std::move(body), type);
}

Response signin_page(const Request& req, const Site& site, http::status status, const std::string& message) {
  std::string body = read_file(site.config.assets_dir + "/signin.html");
  fill_in(body, kMessageMarker, html_escape(message));
  return page(req, status, std::move(body), "text/html; charset=utf-8");
}

Routed sign_in(const Request& req, std::string_view peer, Site& site) {
  if (!origin_ok(req)) return text(req, http::status::forbidden, "Wrong origin.");
  auto form = parse_form(req.body());
  if (!form) return text(req, http::status::bad_request, "Malformed form.");
  std::string id = (*form)["id"];
  std::string password = (*form)["password"];
  auto now = Clock::now();
  std::string by_id = "id:" + id, by_addr = "addr:" + std::string(peer);
  auto wait = std::max(site.throttle.wait(by_id, now), site.throttle.wait(by_addr, now));
  if (wait.count() > 0) {
    Response res = signin_page(req, site, http::status::too_many_requests,
                               "Too many failed sign-ins. Please wait " + std::to_string(wait.count()) +
                                   " seconds and try again.");
    res.set(http::field::retry_after, std::to_string(wait.count()));
    return res;
  }
  const Person* p = valid_id(id) ? site.roster.find(id) : nullptr;
  // An unknown name costs the same time as a wrong password.
  std::string hash = p ? p->hash : site.dummy_hash;
  bool teacher = p && p->teacher;
  bool known = p != nullptr;
  auto shared_req = std::make_shared<Request>(req);
  Site* s = &site;
  return Slow{[=]() -> std::function<Response()> {
    bool ok = verify_password(hash, password) && known;
    return [=]() {
      if (!ok) {
        s->throttle.failed(by_id, Clock::now());
        s->throttle.failed(by_addr, Clock::now());
        return signin_page(*shared_req, *s, http::status::unauthorized, "Wrong name or password.");
      }
      s->throttle.succeeded(by_id);
      s->throttle.succeeded(by_addr);
      if (s->signed_in.size() > 10000) s->signed_in.clear();
      std::string token = random_token();
      s->signed_in[token] = SignedIn{id, teacher, Clock::now() + kCookieLifetime};
      std::string cookie = std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
      return redirect(*shared_req, teacher ? "/teacher" : "/", cookie);
    };
  }};
}

// What the progress tool prints in a student's directory; nullopt when it
// cannot run there or fails.
std::optional<std::string> progress_of(const std::string& tool, const std::string& dir) {
  int fds[2];
  if (tool.empty() || pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  pc::ChildPlan plan;
  plan.path = tool;
  plan.argv = {tool};
  plan.dir = dir;
  plan.fds = {{0, -1}, {1, fds[1]}, {2, -1}};
  pc::Spawned child = pc::spawn(plan);
  close(fds[1]);
  std::optional<std::string> out;
  if (child.pid > 0) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) out = std::move(text);
  } else if (child.error != ENOENT) {
    // A student without a directory yet is no failure of the server's.
    log_failure(boost::system::error_code(child.error, boost::system::system_category()), "progress tool");
  }
  close(fds[0]);
  return out;
}

Slow teacher_page(const Request& req, const Site& site) {
  std::vector<Person> students;
  for (const Person& p : site.roster.people)
    if (!p.teacher) students.push_back(p);
  auto shared_req = std::make_shared<Request>(req);
  std::string tool = site.config.progress_tool;
  std::string dir = site.config.class_dir;
  std::string assets = site.config.assets_dir;
  return Slow{[=]() -> std::function<Response()> {
    std::string rows;
    for (const Person& p : students) {
      auto out = progress_of(tool, dir + "/" + p.id);
      rows += "<tr><td>" + html_escape(p.id) + "</td><td>" + html_escape(p.name) + "</td>";
      if (!out) {
        rows += "<td colspan=\"7\">no readable score file</td></tr>\n";
        continue;
      }
      // The tool prints tab-separated cells already worded for the table.
      std::size_t at = 0;
      int cells = 0;
      while (at < out->size() && cells < kProgressCells) {
        std::size_t end = out->find_first_of("\t\n", at);
        if (end == std::string::npos) end = out->size();
        rows += "<td>" + html_escape(out->substr(at, end - at)) + "</td>";
        ++cells;
        at = end + 1;
      }
      rows += "</tr>\n";
    }
    return [=]() {
      std::string body = read_file(assets + "/teacher.html");
      fill_in(body, kRowsMarker, rows);
      return page(*shared_req, http::status::ok, std::move(body), "text/html; charset=utf-8");
    };
  }};
}

}  // namespace

std::optional<std::string> load_site(Site& site) {
  psf::ScreenFonts fonts;
  std::string error;
  if (!psf::load_screen_fonts(site.config.fonts_dir, &fonts, &error)) return error;
  auto t16 = psf::cp437_table(fonts.text);
  auto t8 = psf::cp437_table(fonts.captions);
  site.font16.assign(t16.begin(), t16.end());
  site.font8.assign(t8.begin(), t8.end());
  if (site.config.class_dir.empty()) {
    site.token = random_token();
    return std::nullopt;
  }
  std::string path = site.config.class_dir + "/roster";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read the roster " + path;
  auto r = parse_roster(read_file(path), &error);
  if (!r) return path + ": " + error;
  site.roster = std::move(*r);
  site.dummy_hash = hash_password("not the password of anyone");
  return std::nullopt;
}

Routed route(const Request& req, std::string_view peer, Site& site) {
  std::string path(target_path(sv(req.target())));
  bool klass = !site.config.class_dir.empty();
  auto me = who(req, site);
  bool get = req.method() == http::verb::get || req.method() == http::verb::head;

  if (path == "/favicon.ico") return page(req, http::status::no_content, {}, "image/x-icon");
  // What needs no sign-in: the style sheet, and in a class the sign-in.
  if (path == "/style.css" && get) return asset(req, site, "style.css", "text/css; charset=utf-8");
  if (klass && path == "/signin") {
    if (req.method() == http::verb::post) return sign_in(req, peer, site);
    if (get) return signin_page(req, site, http::status::ok, "");
    return text(req, http::status::method_not_allowed, "Method not allowed.");
  }
  if (!klass && path == "/" && get) {
    // The printed link: its token becomes a cookie, and the address bar
    // loses it.
    auto t = query_value(sv(req.target()), "token");
    if (t && same_secret(*t, site.token))
      return redirect(req, "/", std::string(kTokenCookie) + "=" + site.token + "; Path=/; HttpOnly; SameSite=Strict");
  }
  if (!me) {
    if (klass && get && path == "/") return redirect(req, "/signin");
    if (klass) return text(req, http::status::unauthorized, "Please sign in first.");
    return text(req, http::status::forbidden, "This address needs the link that zeb serve printed, with its token.");
  }
  if (path == "/ws") {
    if (!boost::beast::websocket::is_upgrade(req)) return text(req, http::status::bad_request, "WebSocket only.");
    if (!origin_ok(req)) return text(req, http::status::forbidden, "Wrong origin.");
    if (me->teacher) return text(req, http::status::forbidden, "The teacher has no session.");
    return Upgrade{*me};
  }
  if (!get && path != "/signout") return text(req, http::status::method_not_allowed, "Method not allowed.");
  if (path == "/") {
    if (me->teacher) return redirect(req, "/teacher");
    return asset(req, site, "index.html", "text/html; charset=utf-8");
  }
  if (path == "/screen.js" || path == "/keys.js")
    return asset(req, site, path.substr(1), "text/javascript; charset=utf-8");
  if (path == "/font/16") return page(req, http::status::ok, site.font16, "application/octet-stream");
  if (path == "/font/8") return page(req, http::status::ok, site.font8, "application/octet-stream");
  if (klass && path == "/signout") {
    if (req.method() != http::verb::post) return text(req, http::status::method_not_allowed, "Method not allowed.");
    if (!origin_ok(req)) return text(req, http::status::forbidden, "Wrong origin.");
    if (auto c = cookie_value(sv(req[http::field::cookie]), kSessionCookie)) site.signed_in.erase(*c);
    return redirect(req, "/signin", std::string(kSessionCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
  }
  if (klass && path == "/teacher") {
    if (!me->teacher) return text(req, http::status::forbidden, "For the teacher only.");
    return teacher_page(req, site);
  }
  return text(req, http::status::not_found, "Not found.");
}

}  // namespace zeb::web
