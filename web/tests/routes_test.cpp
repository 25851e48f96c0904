// What the server answers to each request, without a socket: tables of
// requests for one student and for a class, and the sign-in and the
// teacher's page, whose answers take a second step.
#include "web/server/routes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "web/server/http_util.h"

namespace zeb::web {
namespace {

namespace http = boost::beast::http;
namespace fs = std::filesystem;

constexpr char kHost[] = "127.0.0.1:8080";
enum class Origin { kNone, kSame, kOther };

Request request(http::verb method, const std::string& target, const std::string& cookie = "",
                Origin origin = Origin::kNone, const std::string& body = "", bool upgrade = false) {
  Request req{method, target, 11};
  req.set(http::field::host, kHost);
  if (!cookie.empty()) req.set(http::field::cookie, cookie);
  if (origin != Origin::kNone)
    req.set(http::field::origin, origin == Origin::kSame ? std::string("http://") + kHost : "http://elsewhere.example");
  if (upgrade) {
    req.set(http::field::connection, "Upgrade");
    req.set(http::field::upgrade, "websocket");
    req.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
    req.set(http::field::sec_websocket_version, "13");
  }
  if (!body.empty()) {
    req.set(http::field::content_type, "application/x-www-form-urlencoded");
    req.body() = body;
    req.prepare_payload();
  }
  return req;
}

// The response, with a slow answer's two steps run here one after the other.
Response settle(Routed routed) {
  if (auto* slow = std::get_if<Slow>(&routed)) return slow->work()();
  return std::get<Response>(std::move(routed));
}

std::string header(const Response& res, http::field f) { return std::string(res[f]); }

struct Case {
  const char* what;
  http::verb method;
  const char* target;
  const char* cookie;
  Origin origin;
  bool upgrade;
  int status;  // 101: the page's WebSocket
  const char* location_or_body;  // Location for a redirect, else a part of the body
};

void check(Site& site, const Case& c) {
  SCOPED_TRACE(c.what);
  Routed routed = route(request(c.method, c.target, c.cookie, c.origin, "", c.upgrade), "10.0.0.7", site);
  if (c.status == 101) {
    ASSERT_TRUE(std::holds_alternative<Upgrade>(routed));
    EXPECT_EQ(std::get<Upgrade>(routed).who.id, c.location_or_body);
    return;
  }
  Response res = settle(std::move(routed));
  EXPECT_EQ(res.result_int(), c.status);
  if (c.status == 303)
    EXPECT_EQ(header(res, http::field::location), c.location_or_body);
  else
    EXPECT_NE(res.body().find(c.location_or_body), std::string::npos) << res.body();
  EXPECT_EQ(header(res, http::field::cache_control), "no-store");
  EXPECT_EQ(std::string(res["X-Content-Type-Options"]), "nosniff");
}

class Routes : public ::testing::Test {
 protected:
  void SetUp() override {
    char where[] = "/tmp/zeb-routes-XXXXXX";
    ASSERT_NE(mkdtemp(where), nullptr);
    scratch_ = where;
    fs::create_directory(scratch_ / "ann");
    single_.config.course_dir = scratch_.string();
    single_.config.assets_dir = ZEB_TEST_PAGE_DIR;
    single_.token = "t0ken";
    single_.font16 = "sixteen";
    klass_.config.class_dir = scratch_.string();
    klass_.config.assets_dir = ZEB_TEST_PAGE_DIR;
    // The progress tool's place: prints the directory it runs in.
    klass_.config.progress_tool = "/bin/pwd";
    klass_.roster.people = {{"ann", false, hash_password("ann's"), "Ann <Lee>"},
                            {"ben", false, hash_password("ben's"), "Ben"},
                            {"mrs-k", true, hash_password("teach"), ""}};
    klass_.dummy_hash = hash_password("nobody's");
    auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
    klass_.signed_in["s-ann"] = SignedIn{"ann", false, later};
    klass_.signed_in["s-k"] = SignedIn{"mrs-k", true, later};
    klass_.signed_in["s-old"] = SignedIn{"ben", false, std::chrono::steady_clock::now() - std::chrono::seconds(1)};
  }
  void TearDown() override { fs::remove_all(scratch_); }

  fs::path scratch_;
  Site single_, klass_;
};

using V = http::verb;
constexpr Origin kNo = Origin::kNone, kSame = Origin::kSame, kOther = Origin::kOther;

TEST_F(Routes, OneStudentNeedsThePrintedToken) {
  const Case cases[] = {
      {"the printed link sets the cookie", V::get, "/?token=t0ken", "", kNo, false, 303, "/"},
      {"a wrong token", V::get, "/?token=t0kem", "", kNo, false, 403, "needs the link"},
      {"no cookie", V::get, "/", "", kNo, false, 403, "needs the link"},
      {"the page", V::get, "/", "zeb_token=t0ken", kNo, false, 200, "<canvas id=\"screen\""},
      {"the key table", V::get, "/keys.js", "zeb_token=t0ken", kNo, false, 200, "function pcKey"},
      {"the style sheet needs no token", V::get, "/style.css", "", kNo, false, 200, "{"},
      {"the icon", V::get, "/favicon.ico", "", kNo, false, 204, ""},
      {"the font", V::get, "/font/16", "zeb_token=t0ken", kNo, false, 200, "sixteen"},
      {"no sign-in for one student", V::get, "/signin", "zeb_token=t0ken", kNo, false, 404, "Not found."},
      {"a post", V::post, "/", "zeb_token=t0ken", kSame, false, 405, "Method not allowed."},
      {"the socket, asked plainly", V::get, "/ws", "zeb_token=t0ken", kSame, false, 400, "WebSocket only."},
      {"the socket from another site", V::get, "/ws", "zeb_token=t0ken", kOther, true, 403, "Wrong origin."},
      {"the socket", V::get, "/ws", "zeb_token=t0ken", kSame, true, 101, ""},
      {"the socket without the token", V::get, "/ws", "", kSame, true, 403, "needs the link"},
  };
  for (const Case& c : cases) check(single_, c);
  Response res = settle(route(request(V::get, "/?token=t0ken"), "10.0.0.7", single_));
  EXPECT_EQ(header(res, http::field::set_cookie), "zeb_token=t0ken; Path=/; HttpOnly; SameSite=Strict");
}

TEST_F(Routes, AClassSignsInAndTheTeacherHasNoSession) {
  const Case cases[] = {
      {"the address sends to the sign-in", V::get, "/", "", kNo, false, 303, "/signin"},
      {"the sign-in page", V::get, "/signin", "", kNo, false, 200, "<form"},
      {"the sign-in by another verb", V::put, "/signin", "", kSame, false, 405, "Method not allowed."},
      {"anything else first", V::get, "/keys.js", "", kNo, false, 401, "Please sign in first."},
      {"an expired sign-in", V::get, "/keys.js", "zeb_session=s-old", kNo, false, 401, "Please sign in first."},
      {"a student's page", V::get, "/", "zeb_session=s-ann", kNo, false, 200, "<canvas id=\"screen\""},
      {"a student's socket", V::get, "/ws", "zeb_session=s-ann", kSame, true, 101, "ann"},
      {"the teacher goes to the table", V::get, "/", "zeb_session=s-k", kNo, false, 303, "/teacher"},
      {"the teacher's socket", V::get, "/ws", "zeb_session=s-k", kSame, true, 403, "The teacher has no session."},
      {"the table is the teacher's", V::get, "/teacher", "zeb_session=s-ann", kNo, false, 403, "For the teacher only."},
      {"signing out by a link", V::get, "/signout", "zeb_session=s-ann", kSame, false, 405, "Method not allowed."},
      {"signing out from elsewhere", V::post, "/signout", "zeb_session=s-ann", kOther, false, 403, "Wrong origin."},
      {"nothing there", V::get, "/nothing", "zeb_session=s-ann", kNo, false, 404, "Not found."},
  };
  for (const Case& c : cases) check(klass_, c);
}

TEST_F(Routes, SignInTakesTheRightPasswordOnlyAndSignOutEndsIt) {
  auto sign_in = [&](const std::string& form, Origin origin = kSame) {
    return settle(route(request(V::post, "/signin", "", origin, form), "10.0.0.7", klass_));
  };
  EXPECT_EQ(sign_in("id=ann&password=ann%27s", kOther).result_int(), 403);
  EXPECT_EQ(sign_in("id=ann&password=%zz").result_int(), 400);
  Response wrong = sign_in("id=ann&password=ben%27s");
  EXPECT_EQ(wrong.result_int(), 401);
  EXPECT_NE(wrong.body().find("Wrong name or password."), std::string::npos);
  EXPECT_EQ(sign_in("id=nobody&password=ann%27s").result_int(), 401);

  Response ok = sign_in("id=ann&password=ann%27s");
  ASSERT_EQ(ok.result_int(), 303);
  EXPECT_EQ(header(ok, http::field::location), "/");
  std::string cookie = header(ok, http::field::set_cookie);
  ASSERT_EQ(cookie.rfind("zeb_session=", 0), 0u) << cookie;
  cookie = cookie.substr(0, cookie.find(';'));
  Routed ws = route(request(V::get, "/ws", cookie, kSame, "", true), "10.0.0.7", klass_);
  ASSERT_TRUE(std::holds_alternative<Upgrade>(ws));
  EXPECT_EQ(std::get<Upgrade>(ws).who.id, "ann");

  Response out = settle(route(request(V::post, "/signout", cookie, kSame), "10.0.0.7", klass_));
  EXPECT_EQ(out.result_int(), 303);
  EXPECT_EQ(header(out, http::field::location), "/signin");
  EXPECT_NE(header(out, http::field::set_cookie).find("Max-Age=0"), std::string::npos);
  EXPECT_EQ(settle(route(request(V::get, "/", cookie), "10.0.0.7", klass_)).result_int(), 303);

  Response teacher = sign_in("id=mrs-k&password=teach");
  EXPECT_EQ(header(teacher, http::field::location), "/teacher");
}

TEST_F(Routes, RepeatedFailuresWaitWhateverTheAddress) {
  for (int i = 0; i < 3; ++i)
    settle(route(request(V::post, "/signin", "", kSame, "id=ben&password=x"), "10.0.0.7", klass_));
  // The right password now waits too, from this address and from another.
  for (const char* peer : {"10.0.0.7", "10.0.0.8"}) {
    Response res = settle(route(request(V::post, "/signin", "", kSame, "id=ben&password=ben%27s"), peer, klass_));
    EXPECT_EQ(res.result_int(), 429) << peer;
    EXPECT_EQ(header(res, http::field::retry_after), "1") << peer;
  }
  // Another student from the same address waits as well.
  Response other = settle(route(request(V::post, "/signin", "", kSame, "id=ann&password=ann%27s"), "10.0.0.7", klass_));
  EXPECT_EQ(other.result_int(), 429);
}

TEST_F(Routes, TheTeachersTableHasARowForEachStudent) {
  Response res = settle(route(request(V::get, "/teacher", "zeb_session=s-k"), "10.0.0.7", klass_));
  ASSERT_EQ(res.result_int(), 200);
  const std::string& body = res.body();
  // The tool ran in ann's directory; ben has none yet.
  EXPECT_NE(body.find("<tr><td>ann</td><td>Ann &lt;Lee&gt;</td><td>" + (scratch_ / "ann").string() + "</td></tr>"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<tr><td>ben</td><td>Ben</td><td colspan=\"7\">no readable score file</td></tr>"),
            std::string::npos)
      << body;
  EXPECT_EQ(body.find("mrs-k"), std::string::npos);
  EXPECT_EQ(body.find("{{rows}}"), std::string::npos);
}

}  // namespace
}  // namespace zeb::web
