// What the server answers to each request: a function of the request, the
// peer's address and what the site keeps between requests, with no socket,
// so that a table of cases can test it. The connection carries out what it
// returns.
#pragma once
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "web/server/roster.h"
#include "web/server/server.h"

namespace zeb::web {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

struct SignedIn {
  std::string id;  // "" for the one student of a course directory
  bool teacher = false;
  std::chrono::steady_clock::time_point expires;
};

// What the routes keep between requests.
struct Site {
  Config config;
  std::string token;  // one student: the printed link's token
  std::string font16, font8;
  Roster roster;
  std::map<std::string, SignedIn> signed_in;  // by session cookie
  Throttle throttle;
  std::string dummy_hash;  // an unknown name costs as much as a known one
};

// Reads the fonts and, for a class, the roster, and makes the token; the
// reason when it cannot.
std::optional<std::string> load_site(Site& site);

// An answer that takes long (a password hash, the progress tool for every
// student): `work` runs away from the server's thread and returns the step
// that makes the response, which runs back on it.
struct Slow {
  std::function<std::function<Response()>()> work;
};
// The page's WebSocket: the connection goes over to this person's session.
struct Upgrade {
  SignedIn who;
};
using Routed = std::variant<Response, Slow, Upgrade>;

Routed route(const Request& req, std::string_view peer, Site& site);

}  // namespace zeb::web
