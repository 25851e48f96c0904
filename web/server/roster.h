// The class roster: who may sign in, with salted password hashes, and the
// slowing of repeated failed sign-ins.
//
// The roster is a text file the teacher keeps (see docs/web.md): one entry
// a line, fields separated by spaces, '#' starts a comment line.
//   student ID HASH FULL NAME...
//   teacher ID HASH
// ID is 1-32 characters of a-z, 0-9, '_' and '-', starting with a letter or
// digit; it names the student's course directory. HASH is an Argon2id hash
// string as `zeb roster` writes it.
#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::web {

struct Person {
  std::string id;
  bool teacher = false;
  std::string hash;
  std::string name;
};

struct Roster {
  std::vector<Person> people;
  const Person* find(std::string_view id) const;
};

bool valid_id(std::string_view id);

// Parses the roster text; on a bad line returns nullopt and says which in
// *error.
std::optional<Roster> parse_roster(std::string_view text, std::string* error);
std::string roster_line(const Person& p);

// Argon2id through libsodium. hash_password returns "" when the machine
// lacks the memory for it.
std::string hash_password(std::string_view password);
bool verify_password(const std::string& hash, std::string_view password);

// Failed sign-ins per key (an id, a client address): the first two are
// free (typing slips), then each one doubles the wait before the next try
// is heard, from one second up to five minutes.
class Throttle {
 public:
  using Clock = std::chrono::steady_clock;
  // How long the key must still wait; zero when it may try now.
  std::chrono::seconds wait(const std::string& key, Clock::time_point now) const;
  void failed(const std::string& key, Clock::time_point now);
  void succeeded(const std::string& key);
  static std::chrono::seconds delay_after(int failures);

 private:
  struct Entry {
    int failures = 0;
    Clock::time_point until{};
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace zeb::web
