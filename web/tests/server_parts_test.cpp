// The server's pure parts: the roster, passwords, the sign-in throttle and
// the request helpers.
#include <gtest/gtest.h>

#include "web/server/http_util.h"
#include "web/server/roster.h"

namespace zeb::web {
namespace {

const std::string kHash = "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2g";

TEST(Roster, ReadsStudentsAndTheTeacherAndSaysWhichLineIsWrong) {
  std::string error;
  auto r = parse_roster("# class 7b\n\nstudent ann " + kHash + " Ann  Lee \r\nteacher mrs-k " + kHash + "\n", &error);
  ASSERT_TRUE(r) << error;
  ASSERT_EQ(r->people.size(), 2u);
  EXPECT_EQ(r->people[0].name, "Ann  Lee");
  EXPECT_FALSE(r->people[0].teacher);
  EXPECT_TRUE(r->find("mrs-k")->teacher);
  EXPECT_EQ(r->find("ben"), nullptr);
  EXPECT_EQ(roster_line(r->people[0]), "student ann " + kHash + " Ann  Lee");

  const std::pair<std::string, std::string> bad[] = {
      {"pupil ann " + kHash, "line 1: starts with neither"},
      {"student ann", "line 1: needs an id"},
      {"\nstudent ../ben " + kHash, "line 2: the id '../ben'"},
      {"student Ann " + kHash, "line 1: the id 'Ann'"},
      {"student ann plaintext", "line 1: the hash"},
      {"student ann " + kHash + "\nteacher ann " + kHash, "line 2: the id 'ann' comes twice"},
  };
  for (const auto& [text, why] : bad) {
    error.clear();
    EXPECT_FALSE(parse_roster(text, &error)) << text;
    EXPECT_EQ(error.substr(0, why.size()), why) << text;
  }
}

TEST(Roster, IdsAreShortPlainNames) {
  for (const char* id : {"ann", "a", "b-2_x", "0a", "abcdefghijklmnopqrstuvwxyz012345"}) EXPECT_TRUE(valid_id(id)) << id;
  for (const char* id : {"", "-a", "_a", "A", "a b", "a/b", "..", "a.b", "abcdefghijklmnopqrstuvwxyz0123456", "é"})
    EXPECT_FALSE(valid_id(id)) << id;
}

TEST(Passwords, SaltedHashesVerifyTheirPasswordOnly) {
  std::string a = hash_password("apple-pie-7");
  std::string b = hash_password("apple-pie-7");
  ASSERT_EQ(a.substr(0, 10), "$argon2id$");
  EXPECT_NE(a, b);
  EXPECT_TRUE(verify_password(a, "apple-pie-7"));
  EXPECT_TRUE(verify_password(b, "apple-pie-7"));
  EXPECT_FALSE(verify_password(a, "apple-pie-8"));
  EXPECT_FALSE(verify_password(a, ""));
  EXPECT_FALSE(verify_password("$argon2id$broken", "apple-pie-7"));
}

TEST(Throttle, TwoFreeFailuresThenDoublingWaitsUpToFiveMinutes) {
  const std::pair<int, int> delays[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 4}, {10, 128}, {11, 256}, {12, 300}, {40, 300}};
  for (auto [failures, seconds] : delays) EXPECT_EQ(Throttle::delay_after(failures).count(), seconds) << failures;

  Throttle t;
  auto now = Throttle::Clock::now();
  for (int i = 0; i < 3; ++i) t.failed("id:ben", now);
  EXPECT_EQ(t.wait("id:ben", now).count(), 1);
  EXPECT_EQ(t.wait("id:ann", now).count(), 0);
  EXPECT_EQ(t.wait("id:ben", now + std::chrono::seconds(1)).count(), 0);
  t.failed("id:ben", now);
  EXPECT_EQ(t.wait("id:ben", now).count(), 2);
  t.succeeded("id:ben");
  EXPECT_EQ(t.wait("id:ben", now).count(), 0);
}

TEST(HttpUtil, FormsQueriesCookiesAndEscapes) {
  EXPECT_EQ(url_decode("a%20b+c%2Fd"), "a b c/d");
  for (const char* broken : {"%", "%2", "%zz", "a%g1"}) EXPECT_FALSE(url_decode(broken)) << broken;
  auto f = parse_form("id=ann&password=p%26w%3D&&id=ben&empty=");
  ASSERT_TRUE(f);
  EXPECT_EQ((*f)["id"], "ann");  // the first one counts
  EXPECT_EQ((*f)["password"], "p&w=");
  EXPECT_EQ((*f)["empty"], "");
  EXPECT_FALSE(parse_form("a=%"));

  EXPECT_EQ(target_path("/ws?x=1"), "/ws");
  EXPECT_EQ(query_value("/?token=abc&x=1", "token"), "abc");
  EXPECT_FALSE(query_value("/", "token"));
  EXPECT_EQ(cookie_value("a=1; zeb_token=xyz; b=2", "zeb_token"), "xyz");
  EXPECT_EQ(cookie_value("zeb_token_old=1;zeb_token=2", "zeb_token"), "2");
  EXPECT_FALSE(cookie_value("a=1", "zeb_token"));
  EXPECT_EQ(html_escape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");

  EXPECT_TRUE(same_secret("abc", "abc"));
  EXPECT_FALSE(same_secret("abc", "abd"));
  EXPECT_FALSE(same_secret("abc", "ab"));
  EXPECT_FALSE(same_secret("", ""));
  std::string t1 = random_token(), t2 = random_token();
  EXPECT_EQ(t1.size(), 64u);
  EXPECT_NE(t1, t2);
}

}  // namespace
}  // namespace zeb::web
