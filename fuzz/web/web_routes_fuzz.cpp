// Requests as an outsider could send them, through the routes of a class
// and of one student. The input's lines are the method, the target, the
// Cookie, Origin and Upgrade headers and the body. Slow answers are not run
// (each is a password hash); what is checked is what the routes decide.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/server/roster.h"
#include "web/server/routes.h"

namespace {

namespace http = boost::beast::http;
using zeb::web::Site;

Site& site(bool klass) {
  static Site* sites = [] {
    auto* s = new Site[2];
    s[0].token = "t0ken";
    s[1].config.class_dir = "/nonexistent";
    s[1].roster.people = {{"ann", false, "$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g", "Ann"},
                          {"mrs-k", true, "$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g", ""}};
    auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
    s[1].signed_in["s-ann"] = {"ann", false, later};
    s[1].signed_in["s-k"] = {"mrs-k", true, later};
    return s;
  }();
  return sites[klass ? 1 : 0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> lines;
  while (lines.size() < 5) {
    auto nl = in.find('\n');
    lines.emplace_back(in.substr(0, nl));
    if (nl == std::string_view::npos) break;
    in.remove_prefix(nl + 1);
  }
  lines.resize(6);
  lines[5] = std::string(in);
  zeb::web::Request req;
  req.method_string(lines[0].empty() ? "GET" : lines[0]);
  req.version(11);
  try {
    req.target(lines[1]);
    req.set(http::field::host, "h");
    if (!lines[2].empty()) req.set(http::field::cookie, lines[2]);
    if (!lines[3].empty()) req.set(http::field::origin, lines[3]);
    if (!lines[4].empty()) {
      req.set(http::field::connection, "upgrade");
      req.set(http::field::upgrade, lines[4]);
    }
  } catch (...) {
    return 0;  // a header value Beast refuses to hold never reaches the routes
  }
  req.body() = lines[5];
  bool klass = data[0] & 1;
  auto routed = zeb::web::route(req, "10.0.0.7", site(klass));
  if (auto* up = std::get_if<zeb::web::Upgrade>(&routed)) {
    // The socket only for a same-origin upgrade of someone signed in, never the teacher.
    if (req[http::field::origin] != "http://h" || up->who.teacher) __builtin_trap();
    if (klass && up->who.id != "ann") __builtin_trap();
  } else if (auto* res = std::get_if<zeb::web::Response>(&routed)) {
    if (res->result_int() < 100 || res->result_int() > 599 || (*res)[http::field::cache_control] != "no-store")
      __builtin_trap();
  }
  return 0;
}
